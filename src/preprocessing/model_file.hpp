// Reading the preprocessing model files: the whole file into memory, then
// little-endian fields from a cursor that behaves like a binary stream (a
// short read consumes the rest and every later read fails too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

namespace quorvanite::model::preprocessing {

enum class FileReadStatus : std::uint8_t { ok, cannotOpen, readError };

// Frees a file buffer from the heap, or unmaps one that was mapped on its
// own (`mappedBytes` long).
struct BufferRelease {
    std::size_t mappedBytes = 0;
    void operator()(std::uint8_t* data) const;
};

// A file's bytes in one buffer that is never zeroed first: the model files
// are megabytes, and filling them twice was a large part of a parser's start.
class FileBytes {
  public:
    FileBytes() = default;
    // A moved-from object holds no bytes.
    FileBytes(FileBytes&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    FileBytes& operator=(FileBytes&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

  private:
    friend FileReadStatus readWholeFile(const std::filesystem::path& path, FileBytes& out);

    using Buffer = std::unique_ptr<std::uint8_t[], BufferRelease>;
    static Buffer allocate(std::size_t capacity);

    Buffer data_;
    std::size_t size_ = 0;
};

// Reads every byte of the file into `out`. On a read error `out` keeps the
// bytes read before it.
FileReadStatus readWholeFile(const std::filesystem::path& path, FileBytes& out);

class ByteCursor {
  public:
    explicit ByteCursor(std::span<const std::uint8_t> data) : data_(data) {}

    bool read(std::uint8_t& value) { return readLittleEndian(value); }
    bool read(std::uint16_t& value) { return readLittleEndian(value); }
    bool read(std::uint32_t& value) { return readLittleEndian(value); }
    bool read(std::uint64_t& value) { return readLittleEndian(value); }

    // Gives the next `count` bytes in place. A short read gives an empty span
    // and fails the cursor; check failed() when `count` may be 0.
    // Inline: the loaders read megabytes a few bytes at a time.
    std::span<const std::uint8_t> take(std::size_t count) {
        if (failed_) return {};
        if (count > data_.size() - position_) {
            position_ = data_.size();
            failed_ = true;
            return {};
        }
        const auto bytes = data_.subspan(position_, count);
        position_ += count;
        return bytes;
    }

    // Whether `count` records of `recordSize` bytes are all still present;
    // lets loaders refuse absurd counts before reserving memory for them.
    bool holds(std::uint64_t count, std::uint64_t recordSize) const;

    bool failed() const { return failed_; }
    std::size_t position() const { return position_; }

  private:
    template <typename T>
    bool readLittleEndian(T& value) {
        const auto bytes = take(sizeof(T));
        if (bytes.empty()) return false;
        T result = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            result |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
        value = result;
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace quorvanite::model::preprocessing
