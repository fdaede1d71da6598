// Dates written with a month name ("5 January 2019", "Tuesday March 4 2025",
// "3rd Feb 2020", "16-Feb-17"), numeric dates that end with the year
// ("14.03.2024", "10-30-2010", "11/21/17") and a year first with the day
// before the month ("2012.16.02"). They are read only where the year-first and
// two-digit-year forms found nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/numbering/numbering.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

namespace {

// Month names in English, German, French, Spanish, Italian and Portuguese,
// full forms before their abbreviations.
constexpr std::array<std::string_view, 12> kMonthNames = {{
    "january|januar|janvier|janeiro|enero|gennaio|jan",
    "february|februar|f[e\u00e9]vrier|fevereiro|febrero|febbraio|feb",
    "march|m[a\u00e4]rz|mars|mar[c\u00e7]o|marzo|mar",
    "april|avril|abril|aprile|apr",
    "may|mai|mayo|maggio|maio",
    "june|juni|juin|junio|junho|giugno|jun",
    "july|juli|juillet|julio|julho|luglio|jul",
    "august|ao[u\u00fb]t|agosto|aug",
    "september|septembre|septiembre|setembro|settembre|sept|sep",
    "october|oktober|octobre|octubre|outubro|ottobre|oct|okt",
    "november|novembre|noviembre|novembro|nov",
    "december|dezember|d[e\u00e9]cembre|diciembre|dezembro|dicembre|dec|dez",
}};

std::string monthAlternation() {
    std::string all;
    for (const std::string_view names : kMonthNames) {
        if (!all.empty()) all += '|';
        all += names;
    }
    return all;
}

// 1 to 12 for a month name, 0 for anything else.
std::int32_t monthNumber(std::string_view name) {
    static const std::vector<text::Regex> months = [] {
        std::vector<text::Regex> built;
        for (const std::string_view names : kMonthNames)
            built.emplace_back("^(?:" + std::string(names) + ")$", true);
        return built;
    }();
    for (std::size_t m = 0; m < months.size(); ++m) {
        if (months[m].matches(name)) return static_cast<std::int32_t>(m + 1);
    }
    return 0;
}

constexpr std::string_view kDaySuffix = "(?:st|nd|rd|th|er|\\.|\u00ba)?";
constexpr std::string_view kGap = "[ ._,\\-]*";
constexpr std::string_view kYear = "((?:19|20)\\d{2})(?!\\d)";
// With a month name, a two-digit year is a year too: "16-Feb-17".
constexpr std::string_view kShortOrLongYear = "((?:19|20)\\d{2}|\\d{2})(?!\\d)";

// Month names hold letters; with another byte anything may be a letter.
bool mayHoldLetter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) return true;
    }
    return false;
}

std::int32_t fullYear(std::string_view digits) {
    const std::int32_t year = integer(digits);
    if (digits.size() != 2) return year;
    return year < 80 ? 2000 + year : 1900 + year;
}

// Day, month name, year: "5 January 2019", "3rd Feb 2020", "14. März 2024".
DateReading dayMonthYearIn(std::string_view text) {
    static const text::Regex dayFirst("(?<![\\d\\p{L}])(\\d{1,2})" + std::string(kDaySuffix) +
                                          std::string(kGap) + "(?:of[ ._]+|de[ ._]+)?(" + monthAlternation() +
                                          ")(?!\\p{L})\\.?" + std::string(kGap) + "(?:de[ ._]+)?" +
                                          std::string(kShortOrLongYear),
                                      true);
    if (mostDigitsIn(text) < 3 || !mayHoldLetter(text)) return {};
    const text::Match match = dayFirst.match(text);
    if (!match.matched) return {};
    return dateReading(match, fullYear(match.captured(3)), monthNumber(match.captured(2)),
                       integer(match.captured(1)));
}

// Month name, day, year: "March 4 2025", "Feb 3rd, 2020".
DateReading monthDayYearIn(std::string_view text) {
    static const text::Regex monthFirst("(?<!\\p{L})(" + monthAlternation() + ")(?!\\p{L})\\.?" +
                                            std::string(kGap) + "(\\d{1,2})(?:st|nd|rd|th)?(?!\\d)" +
                                            std::string(kGap) + std::string(kYear),
                                        true);
    if (mostDigitsIn(text) < 5 || !mayHoldLetter(text)) return {};
    const text::Match match = monthFirst.match(text);
    if (!match.matched) return {};
    return dateReading(match, integer(match.captured(3)), monthNumber(match.captured(1)),
                       integer(match.captured(2)));
}

// Day and month before a four-digit year. Dots are the European order, day
// first ("14.03.2024"); dashes and slashes the American one, month first
// ("10-30-2010"). When the preferred order gives no real day the other is tried.
// A number and a dot before the day make it a version number ("1.2.3.2024").
DateReading numericYearLastIn(std::string_view text) {
    static const text::Regex yearLast(
        "(?<!\\d)(?<!\\d\\.)(\\d{1,2})([./\\-])(\\d{1,2})\\2((?:19|20)\\d{2})(?!\\d)", false);
    // Two-digit years only with dashes or slashes: "10-19-12", "11/21/17".
    static const text::Regex shortYearLast(
        "(?<!\\d)(?<!\\d[./\\-])(\\d{1,2})([/\\-])(\\d{1,2})\\2(\\d{2})(?![\\d/\\-])", false);
    // Both forms repeat a dot, slash or dash.
    if (mostDigitsIn(text) < 4 || !mayHoldAnyOf(text, "./-")) return {};
    text::Match match = yearLast.match(text);
    if (!match.matched) match = shortYearLast.match(text);
    if (!match.matched) return {};
    const std::int32_t a = integer(match.captured(1));
    const std::int32_t b = integer(match.captured(3));
    const std::int32_t year = fullYear(match.captured(4));
    const bool dayFirst = match.captured(2) == ".";
    DateReading reading = dayFirst ? dateReading(match, year, b, a) : dateReading(match, year, a, b);
    if (reading.date.year == 0)
        reading = dayFirst ? dateReading(match, year, a, b) : dateReading(match, year, b, a);
    return reading;
}

// A four-digit year first with the day before the month, when the month
// cannot come first: "2012.16.02".
DateReading yearDayMonthIn(std::string_view text) {
    static const text::Regex yearFirst("(?<!\\d)((?:19|20)\\d{2})([._\\-])(\\d{2})\\2(\\d{2})(?!\\d)", false);
    if (mostDigitsIn(text) < 8) return {};
    const text::Match match = yearFirst.match(text);
    if (!match.matched || integer(match.captured(3)) <= 12) return {};
    return dateReading(match, integer(match.captured(1)), integer(match.captured(4)),
                       integer(match.captured(3)));
}

}  // namespace

bool mayEndWithADate(std::string_view textBeforeYear) {
    std::size_t end = textBeforeYear.find_last_not_of(" ._,-/");
    if (end == std::string_view::npos) return false;
    const char last = textBeforeYear[end];
    if (last >= '0' && last <= '9') return true;
    // The word before the year: letters, and any byte of a multi-byte letter.
    std::size_t start = end + 1;
    while (start > 0) {
        const auto c = static_cast<unsigned char>(textBeforeYear[start - 1]);
        if (!((c | 0x20) >= 'a' && (c | 0x20) <= 'z') && c < 0x80) break;
        --start;
    }
    const std::string_view word = textBeforeYear.substr(start, end + 1 - start);
    static const text::Regex dateWord("^(?:st|nd|rd|th|de|" + monthAlternation() + ")$", true);
    return !word.empty() && dateWord.matches(word);
}

DateReading writtenDateIn(std::string_view text) {
    DateReading reading = dayMonthYearIn(text);
    if (reading.date.year == 0) reading = monthDayYearIn(text);
    if (reading.date.year == 0) reading = numericYearLastIn(text);
    if (reading.date.year == 0) reading = yearDayMonthIn(text);
    return reading;
}

}  // namespace quorvanite::convert
