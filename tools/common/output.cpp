/*
 * Hands a whole string to standard output through direct write calls and empties it once all of it
 * has gone.
 */
#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvanite::tools {

void writeStandardOutput(std::string& out) {
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + written, out.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
        }
        // A write may take only part: after 4 of 10 bytes the next starts at offset 4.
        written += static_cast<std::size_t>(n);
    }
    out.clear();
}

}  // namespace quorvanite::tools
