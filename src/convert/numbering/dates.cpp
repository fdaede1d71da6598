// Calendar dates and years read from span texts.
#include <array>
#include <cstdio>
#include <string_view>

#include "convert/numbering/numbering.hpp"
#include "convert/valid_utf8.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

namespace {

// Turns digits in a text into a checked calendar date or a year, together with the byte span they
// came from. dateIn tries its readers from the least ambiguous form to the most, and each numeric
// reader passes its candidates through dateReading, which returns an empty reading for an
// impossible day. A year of 0 in that reading is the signal to try the next candidate or the next
// reader. yearIn works apart from this chain, with its own patterns and a span to leave out. Both
// entry points answer empty for invalid UTF-8 before a pattern runs.
constexpr std::array<std::int32_t, 12> kDaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(std::int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t twoDigits(const text::Match& match, int group) {
    return integer(match.captured(group));
}

// Year first, four digits: 2021.03.04, 20210304. Overlapping candidates are
// tried, so in 1920-2021-03-04 the refused 1920-20-21 gives way to 2021-03-04.
DateReading yearFirstDateIn(std::string_view text) {
    // The digit guards on both sides refuse a longer number, so 202103041 holds no date. Each
    // separator is optional by itself, which also lets 2021-0304 through.
    static const text::Regex yearFirst("(?<!\\d)((?:19|20)\\d{2})[ ._-]?(\\d{2})[ ._-]?(\\d{2})(?!\\d)",
                                       false);
    if (mostDigitsIn(text) < 8) return {};
    std::size_t position = 0;
    for (;;) {
        const text::Match match = yearFirst.match(text, position);
        if (!match.matched) return {};
        DateReading reading =
            dateReading(match, integer(match.captured(1)), twoDigits(match, 2), twoDigits(match, 3));
        if (reading.date.year != 0) return reading;
        position = match.capturedStart(1) + 1;
        if (position >= text.size()) return {};
    }
}

// A two-digit year between separators: 21.03.04. Years 06 to 30 only, so that
// a day first (31.03.04) is not read as a year.
DateReading separatedShortYearDateIn(std::string_view text) {
    static const text::Regex separated("(?<!\\d)(\\d{2})[ ._-](\\d{2})[ ._-](\\d{2})(?!\\d)", false);
    if (mostDigitsIn(text) < 6) return {};
    std::size_t position = 0;
    for (;;) {
        const text::Match match = separated.match(text, position);
        if (!match.matched) return {};
        const std::int32_t shortYear = twoDigits(match, 1);
        if (shortYear >= 6 && shortYear <= 30) {
            DateReading reading =
                dateReading(match, 2000 + shortYear, twoDigits(match, 2), twoDigits(match, 3));
            if (reading.date.year != 0) return reading;
        }
        position = match.capturedEnd(0);
    }
}

// Six digits, two per part: 210304, 850612.
DateReading compactDateIn(std::string_view text) {
    static const text::Regex compact("(?<!\\d)(\\d{2})(\\d{2})(\\d{2})(?!\\d)", false);
    if (mostDigitsIn(text) < 6) return {};
    std::size_t position = 0;
    for (;;) {
        const text::Match match = compact.match(text, position);
        if (!match.matched) return {};
        const std::int32_t shortYear = twoDigits(match, 1);
        // Pivot at 80: 79 becomes 2079 and 80 becomes 1980, so 850612 is 1985-06-12. The 06 to 30
        // limit of the separated form does not apply here, and 310304 reads as 2031-03-04.
        const std::int32_t year = shortYear < 80 ? 2000 + shortYear : 1900 + shortYear;
        DateReading reading = dateReading(match, year, twoDigits(match, 2), twoDigits(match, 3));
        if (reading.date.year != 0) return reading;
        position = match.capturedStart(1) + 1;
        if (position >= text.size()) return {};
    }
}

// A year is excluded only when it lies wholly inside the span; one that merely overlaps an edge
// still counts. With the span 5 to 15, a year at 5 to 9 is dropped and one at 3 to 7 is kept. The
// offsets are widened to a signed type so that the comparison with the signed bounds stays signed.
bool outsideExcluded(const text::Match& match, std::int32_t excludedStart, std::int32_t excludedEnd) {
    if (excludedStart < 0) return true;
    const auto start = static_cast<std::int64_t>(match.capturedStart(1));
    const auto end = static_cast<std::int64_t>(match.capturedEnd(1));
    return start < excludedStart || end > excludedEnd;
}

// The span is that of group 1, so for a range it covers the first year and not the whole range.
SpellingMatch yearOf(const text::Match& match) {
    SpellingMatch year;
    year.text = std::string(match.captured(1));
    year.label = year.text;
    year.start = static_cast<std::int32_t>(match.capturedStart(1));
    year.end = static_cast<std::int32_t>(match.capturedEnd(1));
    return year;
}

}  // namespace

// The month is checked before it indexes the table. February gets 29 days in 2000 and 2024 but 28
// in 1900.
bool validDate(std::int32_t year, std::int32_t month, std::int32_t day) {
    if (month < 1 || month > 12 || year <= 0 || day <= 0) return false;
    std::int32_t days = kDaysPerMonth[static_cast<std::size_t>(month - 1)];
    if (month == 2 && isLeapYear(year)) days = 29;
    return day <= days;
}

// Text and span come from the whole match, separators included, while iso is rebuilt from the
// numbers: 21.03.04 gives 2021-03-04.
DateReading dateReading(const text::Match& match, std::int32_t year, std::int32_t month, std::int32_t day) {
    // The record keeps the year in 16 bits, where 0 means "no date".
    if (!validDate(year, month, day) || (year & 0xFFFF) == 0 || !match.matched) return {};
    DateReading reading;
    reading.date.year = static_cast<std::int16_t>(year);
    reading.date.month = static_cast<std::uint8_t>(month);
    reading.date.day = static_cast<std::uint8_t>(day);
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    reading.iso = iso;
    reading.text = std::string(match.captured(0));
    reading.start = static_cast<std::int32_t>(match.capturedStart(0));
    reading.end = static_cast<std::int32_t>(match.capturedEnd(0));
    return reading;
}

DateReading dateIn(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    // A later reader runs only when the earlier ones found nothing, so the form outranks the
    // position: "21.03.04 20190506" gives 2019-05-06.
    DateReading reading = yearFirstDateIn(text);
    if (reading.date.year == 0) reading = separatedShortYearDateIn(text);
    if (reading.date.year == 0) reading = compactDateIn(text);
    if (reading.date.year == 0) reading = writtenDateIn(text);
    return reading;
}

SpellingMatch yearIn(std::string_view text, std::int32_t excludedStart, std::int32_t excludedEnd) {
    if (!isValidUtf8(text)) return {};
    // A range of years gives its first year: 1999-2004, 1999 to 2004.
    static const text::Regex range(
        "(?<![\\dxX])((?:189|19\\d|20\\d)\\d)[ ._]*"
        "(?:-|\\x{2013}|\\x{2014}|/|~|to|thru|through|bis|und|and|e|y|a)"
        "[ ._]*(?:189|19\\d|20\\d)\\d(?!\\d)",
        true);
    // A lone year, not part of a frame size such as 1920x1080.
    static const text::Regex single("(?<![\\dxX])((?:189|19\\d|20\\d)\\d)(?![\\d]|\\s*[xX]\\s*\\d{3,4})",
                                    false);
    // A range holds two years, a year four digits.
    const std::size_t digits = mostDigitsIn(text);
    const text::Match first = digits >= 8 ? range.match(text) : text::Match{};
    // Only the first year is held against the excluded span. If 1999 is excluded in 1999-2004, the
    // scan below still finds 2004.
    if (first.matched && outsideExcluded(first, excludedStart, excludedEnd)) return yearOf(first);
    // The last year wins: a title year comes before the release year.
    SpellingMatch last;
    std::size_t position = 0;
    while (mostDigitsIn(text.substr(position)) >= 4) {
        const text::Match match = single.match(text, position);
        if (!match.matched) break;
        // Each accepted year overwrites the one before, and an excluded year leaves it standing.
        // The result stays empty when no year is accepted.
        if (outsideExcluded(match, excludedStart, excludedEnd)) last = yearOf(match);
        position = match.capturedEnd(0);
    }
    return last;
}

}  // namespace quorvanite::convert
