// Small text helpers shared by the mapping's rules.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/analysis.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

// Digits of a broadcast air date written yymmdd ("221206 Show ep08", "E01.230809").
constexpr std::size_t kAirDateDigits = 6;

// The regex matches anywhere in the text.
bool matches(std::string_view text, const text::Regex& regex);

// Optional "-" and decimal digits up to the first non-digit; 0 for no digits
// or a value outside the signed 32-bit range.
std::int32_t integer(std::string_view text);

// A span beginning at nextBegin follows one that ended at previousEnd with at
// most three separators (space, "-", ".", "_") between them.
bool adjacentAfter(std::string_view name, std::int32_t previousEnd, std::int32_t nextBegin);

// Every byte of the text is ASCII. Cheap checks before a regex hold only for
// such texts: matching without case reads some other letters as ASCII ones
// (the long s as "s", the Kelvin sign as "k").
bool isAsciiText(std::string_view text);

// One of the lower-case ASCII needles occurs in the text, ASCII letters
// compared without case; one pass over the text.
bool containsAsciiWithoutCase(std::string_view text, std::initializer_list<std::string_view> lowerNeedles);

// The folded needle occurs in the folded haystack; an empty needle always does.
bool containsInsensitive(std::string_view haystack, std::string_view needle);

// The Russian trackers' season tag, "ТВ-3" or "TV-3" (season 3).
bool isTrackerSeasonTag(std::string_view text);

// A space, dot or underscore: what separates the words of a name.
inline bool isWordGap(char c) {
    return c == ' ' || c == '.' || c == '_';
}

// The text holds a Cyrillic letter.
bool holdsCyrillicText(std::string_view text);

// The text holds a Chinese, Japanese or Korean character (CJK ideographs,
// kana, Hangul, full-width forms).
bool holdsEastAsianText(std::string_view text);

// The items in order, the separator before each item while the text built so
// far is not empty.
std::string join(const std::vector<std::string>& items, std::string_view separator);

// Appends the value unless an item has the same folded key.
void appendUnique(std::vector<std::string>& items, std::string_view value);

// "1080p", "720P", "480i": a frame height with its scan letter.
bool isFrameSizeWord(std::string_view text);

// The span is the whole content of a bracket: "[PL]", "(ITA)".
bool fillsItsBracket(std::string_view name, const SegmentedSpan& span);

}  // namespace quorvanite::model
