// Code-point classes shared by the Chinese/Japanese detector, routing and the
// token bags. Kept inline: they run for every character of every name.
#pragma once

#include <cstdint>

namespace quorvanite::model::preprocessing {

constexpr bool isHan(std::uint32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

constexpr bool isHiragana(std::uint32_t c) {
    return c >= 0x3040 && c <= 0x309F;
}

constexpr bool isKatakana(std::uint32_t c) {
    return (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}

constexpr bool isKana(std::uint32_t c) {
    return isHiragana(c) || isKatakana(c);
}

// Characters that read as ASCII: ASCII itself, the full-width forms of
// U+0021..U+007E and the ideographic space.
constexpr bool readsAsAscii(std::uint32_t c) {
    return c < 0x80 || (c >= 0xFF01 && c <= 0xFF5E) || c == 0x3000;
}

constexpr bool isHangul(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

constexpr bool isCyrillic(std::uint32_t c) {
    return c >= 0x0400 && c <= 0x052F;
}

// The Latin blocks whose letters carry diacritics or other modifications.
constexpr bool isModifiedLatinBlock(std::uint32_t c) {
    return (c >= 0x00C0 && c <= 0x024F) || (c >= 0x1D00 && c <= 0x1D7F) || (c >= 0x1E00 && c <= 0x1EFF) ||
           (c >= 0x2C60 && c <= 0x2C7F) || (c >= 0xA720 && c <= 0xA7FF);
}

// The multiplication and division signs sit inside the Latin-1 letter block
// but are not letters.
constexpr bool isLatinOperator(std::uint32_t c) {
    return c == 0x00D7 || c == 0x00F7;
}

constexpr bool isUppercaseLetter(std::uint32_t c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) || c == 0x0401 ||
           (c >= 0x0410 && c <= 0x042F);
}

}  // namespace quorvanite::model::preprocessing
