// UTF-8 and character-class helpers shared by every text-handling part of the
// library. All are pure, keep no state and may be called from any thread; only
// the string transformations allocate, and only their result.
//
// Whitespace here always means the six ASCII bytes 0x09 to 0x0D and 0x20.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quorvanite/export.h"

namespace quorvanite::text {

// Decodes the character starting at byte `position` and moves `position` past it.
// A bad lead byte, a truncated sequence or a missing continuation byte gives
// U+FFFD and advances one byte, so decoding resumes at the next byte. Overlong
// forms, surrogates and values up to 0x1FFFFF are returned as assembled.
// `position` should be below text.size(); at or past the end the result is
// U+FFFD (one byte is skipped, nothing is read).
QUORVANITE_API char32_t decodeAt(std::string_view text, std::size_t& position);

// Appends the UTF-8 form of `codePoint` (1 to 4 bytes, no validation: it
// re-encodes exactly what decodeAt can return).
QUORVANITE_API void appendUtf8(std::string& out, char32_t codePoint);

constexpr bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

constexpr bool isAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// ASCII letters, Latin-1 letters (not the multiplication and division signs)
// and Latin Extended-A and -B.
constexpr bool isLatinLetter(char32_t c) {
    if (c < 0xC0) return isAsciiLetter(c);
    if (c <= 0xFF) return c != 0xD7 && c != 0xF7;
    return c <= 0x24F;
}

// Greek, Cyrillic, Hebrew, Arabic, Devanagari, Thai, Hangul, kana, CJK and the
// full- and half-width forms (fixed blocks).
QUORVANITE_API bool isForeignScript(char32_t c);

// A Latin letter, a foreign-script character, or one of U+3000 and U+FF01 to
// U+FF20 (so full-width punctuation and digits count as letters here).
QUORVANITE_API bool isLetter(char32_t c);

// Unicode 15.1 general category Nd.
QUORVANITE_API bool isDecimalDigit(char32_t c);

// Unicode 15.1 general categories Lu, Ll, Lt, Lm, Lo, Nl and No.
QUORVANITE_API bool isRunLetterCategory(char32_t c);

// Copies in which only ASCII letters change case; every other byte is kept.
QUORVANITE_API std::string asciiUpper(std::string_view text);
QUORVANITE_API std::string asciiLower(std::string_view text);

// A view into `text` without leading and trailing whitespace.
QUORVANITE_API std::string_view trimmed(std::string_view text);

// Trimmed, with every inner run of whitespace replaced by one space.
QUORVANITE_API std::string simplified(std::string_view text);

// A comparison key: decoded with decodeAt (so invalid bytes become U+FFFD),
// with A-Z and U+00C0 to U+00DE (except U+00D7) lower-cased, re-encoded.
QUORVANITE_API std::string foldKey(std::string_view text);

}  // namespace quorvanite::text
