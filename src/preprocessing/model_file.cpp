#include "preprocessing/model_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvanite::model::preprocessing {

namespace {

// Closes the descriptor however the read ends.
class OpenFile {
  public:
    explicit OpenFile(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// Buffers from this size on get a mapping of their own, backed by huge pages
// where the system allows them, and filled in by the kernel in one call: a
// buffer of megabytes otherwise takes a page fault per 4 KiB as the file is
// read into it, which under some hypervisors was most of a parser's start.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{1} << 21;

}  // namespace

void BufferRelease::operator()(std::uint8_t* data) const {
    if (mappedBytes == 0)
        delete[] data;
    else
        ::munmap(data, mappedBytes);
}

FileBytes::Buffer FileBytes::allocate(std::size_t capacity) {
    if (capacity >= kMappedFrom) {
        // Start on a huge-page boundary (a reservation one huge page longer,
        // trimmed), so that every whole 2 MiB of the buffer can be one page.
        const std::size_t length = (capacity + kPage - 1) / kPage * kPage;
        const std::size_t reserved = length + kHugePage;
        void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            auto* start = static_cast<std::uint8_t*>(mapped);
            const auto address = reinterpret_cast<std::uintptr_t>(start);
            const std::size_t lead = (kHugePage - address % kHugePage) % kHugePage;
            if (lead > 0) ::munmap(start, lead);
            ::munmap(start + lead + length, reserved - lead - length);
            start += lead;
            // Both are hints: without them the pages come one fault at a time.
#ifdef MADV_HUGEPAGE
            ::madvise(start, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
            ::madvise(start, length, MADV_POPULATE_WRITE);
#endif
            return Buffer(start, BufferRelease{length});
        }
    }
    return Buffer(new std::uint8_t[capacity]);
}

FileReadStatus readWholeFile(const std::filesystem::path& path, FileBytes& out) {
    out = FileBytes{};
    const OpenFile file(path);
    if (file.descriptor() < 0) return FileReadStatus::cannotOpen;

    // Sized once from the file's length (one byte more, to see the end
    // without growing); a file that reports no length, or grows meanwhile,
    // is read on in chunks.
    struct stat status {};
    const bool sized =
        ::fstat(file.descriptor(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t capacity = sized ? static_cast<std::size_t>(status.st_size) + 1 : kChunk;
    out.data_ = FileBytes::allocate(capacity);
    while (true) {
        if (out.size_ == capacity) {
            capacity += std::max(capacity, kChunk);
            FileBytes::Buffer grown = FileBytes::allocate(capacity);
            std::memcpy(grown.get(), out.data_.get(), out.size_);
            out.data_ = std::move(grown);
        }
        const ssize_t got = ::read(file.descriptor(), out.data_.get() + out.size_, capacity - out.size_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FileReadStatus::readError;
        if (got == 0) return FileReadStatus::ok;
        out.size_ += static_cast<std::size_t>(got);
    }
}

bool ByteCursor::holds(std::uint64_t count, std::uint64_t recordSize) const {
    if (failed_) return false;
    const std::uint64_t remaining = data_.size() - position_;
    return recordSize == 0 || count <= remaining / recordSize;
}

}  // namespace quorvanite::model::preprocessing
