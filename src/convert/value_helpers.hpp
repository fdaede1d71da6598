// Small helpers shared by the field-value normalisers: a lenient integer reader,
// two erasers, and spelling tables (ordered patterns with canonical labels,
// searched for the first row that matches). Internal to the library.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

// An optional "-" then decimal digits, read up to the first non-digit byte.
// 0 when there is no digit after the optional sign or the value does not fit
// in 32 bits ("12ab" is 12, "x12" and "+1" are 0).
std::int32_t integer(std::string_view text);

// Removes, in place, every byte of `text` that occurs anywhere in `characters`.
void eraseCharacters(std::string& text, std::string_view characters);

// The text with every match of `regex` removed, matches taken left to right.
// An empty match removes nothing; the next search then starts one character
// further on.
std::string eraseMatches(std::string_view text, const text::Regex& regex);

// One row of a spelling table as written in the source.
struct Spelling {
    const char* pattern;
    const char* label;
};

struct CompiledSpelling {
    text::Regex regex;
    std::string label;
};

struct SpellingMatch {
    std::string label;        // empty when nothing matched
    std::string text;         // capture group 1
    std::int32_t start = -1;  // byte span of capture group 1, end exclusive
    std::int32_t end = -1;
};

// Compiles the rows caseless, in row order. Meant for a function-local static
// so that each table is built once, on first use, under the static guard.
std::vector<CompiledSpelling> compileSpellings(std::span<const Spelling> rows);

// The first row, in table order, whose pattern occurs anywhere in the text.
// Group 1 gives the text and span; a row whose group 1 did not take part
// still wins, with an empty text and span -1, -1.
SpellingMatch firstMatch(std::string_view text, std::span<const CompiledSpelling> spellings);

// Plain byte tests shared by the converters.
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (contains(text, part)) return true;
    }
    return false;
}

inline bool isAny(std::string_view text, std::initializer_list<std::string_view> values) {
    for (std::string_view value : values) {
        if (text == value) return true;
    }
    return false;
}

// Every byte of the text is an ASCII digit (true for an empty text): the
// fixed-width numbers a rule reads itself, such as a yymmdd date.
// The text equals one of the lower-case values, ASCII letters compared
// without case; other bytes must match exactly.
inline bool isAnyWithoutCase(std::string_view text, std::initializer_list<std::string_view> lowerValues) {
    for (const std::string_view value : lowerValues) {
        if (value.size() != text.size()) continue;
        std::size_t i = 0;
        while (i < text.size() &&
               (text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i]) == value[i])
            ++i;
        if (i == text.size()) return true;
    }
    return false;
}

inline bool allAsciiDigits(std::string_view text) {
    for (const char c : text)
        if (!text::isAsciiDigit(static_cast<unsigned char>(c))) return false;
    return true;
}

inline bool beginsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) return true;
    }
    return false;
}

// Byte pre-checks, so that an expression runs only on a text it might match.
// A text holding any byte past ASCII always passes: with Unicode properties
// \d, \s and caseless letters also match characters beyond ASCII.
bool holdsNonAscii(std::string_view text);

// Whether the text holds one of `bytes` (a few).
inline bool mayHoldAnyOf(std::string_view text, std::string_view bytes) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0x80) != 0) return true;
        for (const char b : bytes)
            if (c == b) return true;
    }
    return false;
}

// How many digits an expression could find in the text: its ASCII digits,
// or no bound at all for a text holding another byte (\d also matches the
// digits of other scripts).
std::size_t mostDigitsIn(std::string_view text);

// Whether the text ends with one of `bytes`, or has one just before a final
// newline: where the match of an expression that ends in "$" ends.
bool mayEndWithAnyOf(std::string_view text, std::string_view bytes);

}  // namespace quorvanite::convert
