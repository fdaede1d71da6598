// Token bags: the network's per-character input, a few token numbers that
// spell the character in a shared Latin alphabet and mark its script, case
// and kind.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

// The token numbering, the network's input vocabulary (141 numbers).
namespace tokens {
constexpr std::uint16_t firstAscii = 2;      // U+0020 (space)
constexpr std::uint16_t lastAscii = 96;      // U+007E
constexpr std::uint16_t asciiOffset = 30;    // ASCII token = code point - 30
constexpr std::uint16_t firstLetter = 67;    // a
constexpr std::uint16_t lastLetter = 92;     // z
constexpr std::uint16_t readingOffset = 66;  // reading letter code c gives c + 66
constexpr std::uint16_t chineseReading = 123;
constexpr std::uint16_t japaneseReading = 124;
constexpr std::uint16_t hangul = 125;
constexpr std::uint16_t cyrillic = 126;
constexpr std::uint16_t modifiedLatin = 127;
constexpr std::uint16_t modifiedLatinLigature = 128;
constexpr std::uint16_t otherCharacter = 129;
constexpr std::uint16_t arabicIndicDigit = 130;
constexpr std::uint16_t combiningMark = 131;
constexpr std::uint16_t symbol = 132;
constexpr std::uint16_t punctuation = 133;
constexpr std::uint16_t otherSpace = 134;
constexpr std::uint16_t control = 135;
constexpr std::uint16_t uppercase = 136;
constexpr std::uint16_t unknown = 137;
constexpr std::uint16_t begin = 138;
constexpr std::uint16_t end = 139;
constexpr std::uint16_t firstPiece = 140;
constexpr std::uint16_t count = 141;

constexpr bool isLetter(std::uint16_t token) {
    return token >= firstLetter && token <= lastLetter;
}
}  // namespace tokens

// Per-character token classes counted in Counters::classCounts.
enum class TokenClass : std::uint8_t {
    ascii = 0,
    modifiedLatin = 1,
    cyrillic = 2,
    hangul = 3,
    chinese = 4,
    japanese = 5,
    other = 6,
    unknown = 7,
};

struct QUORVANITE_API TokenBag {
    static constexpr std::size_t kCapacity = 16;
    // Slots past `count` have no meaning (they are zeroed only so that copies
    // of a bag are fully defined).
    std::array<std::uint16_t, kCapacity> tokens{};
    std::uint8_t count = 0;

    // Throws "token bag overflow" when the bag is full.
    void push(std::uint16_t token);
    const std::uint16_t* begin() const { return tokens.data(); }
    const std::uint16_t* end() const { return tokens.data() + count; }
};

struct ExpandedBags {
    std::vector<TokenBag> bags;
    std::vector<std::uint32_t> sources;  // the input bag each output bag came from
};

struct ProcessedName {
    std::vector<TokenBag> bags;
    bool ok = false;
};

struct ProcessedBatch {
    std::vector<TokenBag> bags;          // every name's bags back to back
    std::vector<std::uint64_t> offsets;  // name k's bags are offsets[k] .. offsets[k + 1]
    std::vector<std::uint8_t> ok;        // 1 accepted, 0 refused
};

}  // namespace quorvanite::model::preprocessing
