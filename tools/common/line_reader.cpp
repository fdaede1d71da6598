#include "line_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quorvanite::tools {

LineReader::LineReader(int fd, std::function<void()> beforeBlocking)
    : fd_(fd), beforeBlocking_(std::move(beforeBlocking)), buffer_(1 << 16) {}

bool LineReader::next(std::string_view& line) {
    while (true) {
        const char* first = buffer_.data() + begin_;
        const void* newline = std::memchr(first, '\n', end_ - begin_);
        if (newline != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - first);
            line = std::string_view(first, length);
            begin_ += length + 1;
            return true;
        }
        if (eof_) {
            if (begin_ == end_) return false;
            line = std::string_view(first, end_ - begin_);
            begin_ = end_;
            return true;
        }
        if (!fill()) eof_ = true;
    }
}

bool LineReader::fill() {
    // Keep the unfinished line, at the front, and make room after it.
    if (begin_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    // Only a read that may wait needs the output answered first; input that
    // is already there (a file, a full pipe) is read on.
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) beforeBlocking_();
    while (true) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
    }
}

}  // namespace quorvanite::tools
