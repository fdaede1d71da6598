/*
 * Converts between UTF-8 and code points, classifies code points by range tables, and normalises
 * strings for case and whitespace. The functions share no mutable state. Malformed UTF-8 does not
 * stop decoding: it yields a replacement character and decoding goes on at the next byte. foldKey
 * is the one string function here that works on code points, through decodeAt and appendUtf8; the
 * others work on bytes and change or drop only ASCII ones, which leaves multi-byte sequences
 * intact.
 */
#include "quorvanite/text/unicode.hpp"

#include <array>
#include <cstdint>

#include "text/generated/unicode_ranges.hpp"

namespace quorvanite::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Scripts that are not written in Latin letters, in ascending order.
constexpr std::array<CodePointRange, 22> kForeign = {{
    {0x0370, 0x03FF},    // Greek and Coptic
    {0x0400, 0x04FF},    // Cyrillic
    {0x0500, 0x052F},    // Cyrillic Supplement
    {0x0590, 0x05FF},    // Hebrew
    {0x0600, 0x06FF},    // Arabic
    {0x0750, 0x077F},    // Arabic Supplement
    {0x0900, 0x097F},    // Devanagari
    {0x0E00, 0x0E7F},    // Thai
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x3000, 0x303F},    // CJK Symbols and Punctuation
    {0x3040, 0x309F},    // Hiragana
    {0x30A0, 0x30FF},    // Katakana
    {0x3130, 0x318F},    // Hangul Compatibility Jamo
    {0x31F0, 0x31FF},    // Katakana Phonetic Extensions
    {0x3400, 0x4DBF},    // CJK Unified Ideographs Extension A
    {0x4E00, 0x9FFF},    // CJK Unified Ideographs
    {0xA960, 0xA97F},    // Hangul Jamo Extended-A
    {0xAC00, 0xD7FF},    // Hangul Syllables and Hangul Jamo Extended-B
    {0xF900, 0xFAFF},    // CJK Compatibility Ideographs
    {0xFF01, 0xFF60},    // full-width forms
    {0xFF61, 0xFF9F},    // half-width forms
    {0x20000, 0x2A6DF},  // CJK Unified Ideographs Extension B
}};

// Space and the controls from tab to carriage return. Bytes of multi-byte characters do not match,
// whether char is signed or not.
constexpr bool isWhitespace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Binary search over inclusive ranges, which must be ascending and must not overlap. The part
// still to search is [low, high).
template <std::size_t N>
bool inRanges(const std::array<CodePointRange, N>& ranges, char32_t c) {
    std::size_t low = 0;
    std::size_t high = N;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (c < ranges[middle].first) {
            high = middle;
        } else if (c <= ranges[middle].last) {
            return true;
        } else {
            low = middle + 1;
        }
    }
    return false;
}

}  // namespace

// Decodes one code point and moves position past it. Position advances on every path, even at the
// end of the text, so a loop over it terminates. E2 82 AC builds up 0x2, 0x82, then 0x20AC.
char32_t decodeAt(std::string_view text, std::size_t& position) {
    if (position >= text.size()) {
        ++position;
        return kReplacement;
    }
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length;
    char32_t codePoint;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        // A continuation byte with no lead, or a byte from F8 up.
        ++position;
        return kReplacement;
    }
    // A sequence cut off by the end of the text gives one replacement per byte: a final E2 82
    // yields two.
    if (text.size() - position < length) {
        ++position;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if (!isContinuation(next)) {
            // Skips the lead alone, so that the byte that broke the sequence is decoded afresh: E2
            // 41 42 gives U+FFFD, then A and B.
            ++position;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    position += length;
    return codePoint;
}

// Picks the length from the size of the code point. 0xE9 takes two bytes: 0xC0 | 3 = C3 and 0x80 |
// 0x29 = A9.
void appendUtf8(std::string& out, char32_t codePoint) {
    const auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    if (codePoint <= 0x7F) {
        out.push_back(byte(codePoint));
    } else if (codePoint <= 0x7FF) {
        out.push_back(byte(0xC0 | (codePoint >> 6)));
        out.push_back(byte(0x80 | (codePoint & 0x3F)));
    } else if (codePoint <= 0xFFFF) {
        out.push_back(byte(0xE0 | (codePoint >> 12)));
        out.push_back(byte(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(byte(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(byte(0xF0 | (codePoint >> 18)));
        out.push_back(byte(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(byte(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(byte(0x80 | (codePoint & 0x3F)));
    }
}

bool isForeignScript(char32_t c) {
    for (const CodePointRange& block : kForeign) {
        // Relies on the ascending order of kForeign: 0x0530 is past Cyrillic Supplement and below
        // Hebrew, so no later block can hold it. Code points below Greek leave at the first block.
        if (c < block.first) return false;
        if (c <= block.last) return true;
    }
    return false;
}

// Wider than the Unicode letter category: whole foreign blocks count, including the ideographic
// space and the full-width digits.
bool isLetter(char32_t c) {
    return isLatinLetter(c) || (c >= 0xFF01 && c <= 0xFF20) || c == 0x3000 || isForeignScript(c);
}

// ASCII is answered without searching the generated table.
bool isDecimalDigit(char32_t c) {
    return c <= 0x7F ? isAsciiDigit(c) : inRanges(kDecimalDigitRanges, c);
}

bool isRunLetterCategory(char32_t c) {
    return c <= 0x7F ? isAsciiLetter(c) : inRanges(kRunLetterRanges, c);
}

// Changes ASCII letters only, so the length in bytes stays the same.
std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return out;
}

// The result is a view into the caller's text and must not outlive it. Text that is all whitespace
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isWhitespace(text[begin])) ++begin;
    while (end > begin && isWhitespace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string simplified(std::string_view text) {
    const std::string_view core = trimmed(text);
    std::string out;
    out.reserve(core.size());
    // A run of whitespace is held back until the next other character, then written as one space:
    // a, tab, newline, b becomes "a b".
    bool inWhitespace = false;
    for (const char c : core) {
        if (isWhitespace(c)) {
            inWhitespace = true;
            continue;
        }
        // The core starts and ends with non-whitespace, so a pending run is always inner.
        if (inWhitespace) out.push_back(' ');
        inWhitespace = false;
        out.push_back(c);
    }
    return out;
}

// Lower-cases ASCII and Latin-1 capitals and leaves other valid characters as they are. Each
// malformed byte turns into the three bytes of U+FFFD, so the result can outgrow the reserved
// size.
std::string foldKey(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t c = decodeAt(text, position);
        // Both ranges lie 0x20 below their small letters, as 0xC9 to 0xE9. 0xD7 is the
        // multiplication sign, which would otherwise become the division sign 0xF7.
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace quorvanite::text
