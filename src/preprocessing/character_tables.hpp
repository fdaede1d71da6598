// The character map: per-script tables from a code point to a packed 64-bit
// reading word, loaded from character_map.bin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

struct QUORVANITE_API ReadingTable {
    std::vector<std::uint32_t> keys;    // non-decreasing
    std::vector<std::uint64_t> values;  // index-aligned with keys

    // The value of the first entry whose key equals `codePoint`.
    std::optional<std::uint64_t> find(std::uint32_t codePoint) const;
    std::uint64_t bytes() const;
};

class QUORVANITE_API CharacterTables {
  public:
    ReadingTable hanGeneric;
    ReadingTable hanJapanese;
    ReadingTable kanaJapanese;
    ReadingTable hangul;
    ReadingTable cyrillic;
    ReadingTable latinModified;

    CharacterTables() = default;
    CharacterTables(CharacterTables&&) noexcept = default;
    CharacterTables& operator=(CharacterTables&&) noexcept = default;
    CharacterTables(const CharacterTables&) = delete;
    CharacterTables& operator=(const CharacterTables&) = delete;

    static CharacterTables load(const std::filesystem::path& path);
    std::uint64_t bytes() const;
};

}  // namespace quorvanite::model::preprocessing
