/*
 * Loads a file into memory in chunks and hands its bytes out in order through a cursor that, once
 * asked for too much, stays failed.
 */
#include "model/preprocessing/model_file.hpp"

#include <fstream>

namespace quorvanite::model::preprocessing {

FileReadStatus readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return FileReadStatus::cannotOpen;
    constexpr std::size_t kChunk = 1 << 16;
    while (true) {
        const std::size_t before = out.size();
        out.resize(before + kChunk);
        file.read(reinterpret_cast<char*>(out.data() + before), static_cast<std::streamsize>(kChunk));
        // Trims the chunk to what arrived: 70000 bytes come as 65536 and then 4464.
        out.resize(before + static_cast<std::size_t>(file.gcount()));
        if (file.bad()) return FileReadStatus::readError;
        if (!file) break;
    }
    return FileReadStatus::ok;
}

std::span<const std::uint8_t> ByteCursor::take(std::size_t count) {
    if (failed_) return {};
    // Compares with what is left instead of adding to the position, because a huge count would
    // wrap the sum.
    if (count > data_.size() - position_) {
        position_ = data_.size();
        failed_ = true;
        return {};
    }
    const auto bytes = data_.subspan(position_, count);
    position_ += count;
    return bytes;
}

bool ByteCursor::holds(std::uint64_t count, std::uint64_t recordSize) const {
    if (failed_) return false;
    const std::uint64_t remaining = data_.size() - position_;
    return recordSize == 0 || count <= remaining / recordSize;
}

}  // namespace quorvanite::model::preprocessing
