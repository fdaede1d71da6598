// Season, episode and part numbers read from marker texts.
#include "convert/numbering/numbering.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/valid_utf8.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

struct NumberWord {
    std::string_view word;
    std::int32_t value;
};

constexpr std::array<NumberWord, 10> kOrdinals = {{
    {"FIRST", 1},
    {"SECOND", 2},
    {"THIRD", 3},
    {"FOURTH", 4},
    {"FIFTH", 5},
    {"SIXTH", 6},
    {"SEVENTH", 7},
    {"EIGHTH", 8},
    {"NINTH", 9},
    {"TENTH", 10},
}};

constexpr std::array<NumberWord, 9> kRomanNumerals = {{
    {"I", 1},
    {"II", 2},
    {"III", 3},
    {"IV", 4},
    {"V", 5},
    {"VI", 6},
    {"VII", 7},
    {"VIII", 8},
    {"IX", 9},
}};

bool holdsAsciiDigit(std::string_view text) {
    for (char c : text) {
        if (c >= '0' && c <= '9') return true;
    }
    return false;
}

std::string asciiDigitsOf(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

MarkerNumbers single(std::int32_t value) {
    return {value, 0, 1, true};
}

// Value of a CJK numeral digit or a full-width digit, or -1.
std::int32_t cjkDigitValue(char32_t c) {
    if (c >= U'\uff10' && c <= U'\uff19') return static_cast<std::int32_t>(c - U'\uff10');
    switch (c) {
        case U'\u3007': case U'\u96f6': return 0;
        case U'\u4e00': return 1;
        case U'\u4e8c': case U'\u4e24': case U'\u5169': return 2;
        case U'\u4e09': return 3;
        case U'\u56db': return 4;
        case U'\u4e94': return 5;
        case U'\u516d': return 6;
        case U'\u4e03': return 7;
        case U'\u516b': return 8;
        case U'\u4e5d': return 9;
        default: return -1;
    }
}

std::int32_t cjkUnitValue(char32_t c) {
    switch (c) {
        case U'\u5341': return 10;
        case U'\u767e': return 100;
        case U'\u5343': return 1000;
        default: return 0;
    }
}

// The first number written with CJK numerals (第二季, 第十二話, 二〇二四) or
// full-width digits (第２期), as Chinese and Japanese markers write them;
// values 1 to 9999. Without it such markers would give no number at all.
MarkerNumbers cjkNumberIn(std::string_view text) {
    std::int32_t total = 0;
    std::int32_t current = 0;
    bool inRun = false;
    bool unitSeen = false;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = text::decodeAt(text, position);
        if (position <= start) break;
        const std::int32_t digit = cjkDigitValue(c);
        const std::int32_t unit = cjkUnitValue(c);
        if (digit < 0 && unit == 0) {
            if (inRun) break;
            continue;
        }
        inRun = true;
        if (digit >= 0) {
            // Before any unit, digits read place by place (二〇二四 is 2024).
            current = unitSeen ? digit : current * 10 + digit;
            if (current > 9999) return {};
        } else {
            unitSeen = true;
            total += (current == 0 ? 1 : current) * unit;
            current = 0;
        }
    }
    const std::int32_t value = total + current;
    if (!inRun || value <= 0 || value > 9999) return {};
    return single(value);
}

// A text without digits: an ordinal word anywhere, else a Roman numeral that
// ends the text as a word of its own.
MarkerNumbers wordNumberIn(std::string_view text) {
    const std::string upper = text::asciiUpper(text);
    for (const NumberWord& ordinal : kOrdinals) {
        if (upper.find(ordinal.word) != std::string::npos) return single(ordinal.value);
    }
    static const text::Regex trailingRoman("(?:^|[^A-Z])(X{0,1}(?:IX|IV|V?I{0,3}))$", false);
    const text::Match match = trailingRoman.match(upper);
    const std::string_view numeral = match.captured(1);
    if (numeral.empty()) return cjkNumberIn(text);
    for (const NumberWord& roman : kRomanNumerals) {
        if (numeral == roman.word) return single(roman.value);
    }
    return {};
}

// Every number of the text; the first, and the strictly rising run it starts.
MarkerNumbers digitNumbersIn(std::string_view text) {
    static const text::Regex number("(\\d{1,4})", false);
    std::vector<std::int32_t> numbers;
    std::size_t position = 0;
    for (;;) {
        const text::Match match = number.match(text, position);
        if (!match.matched) break;
        numbers.push_back(integer(match.captured(1)));
        position = match.capturedEnd(0);
    }
    if (numbers.empty()) return {};
    std::size_t run = 1;
    while (run < numbers.size() && numbers[run] > numbers[run - 1]) ++run;
    MarkerNumbers result;
    result.first = numbers.front();
    result.count = static_cast<std::int32_t>(run);
    result.last = run >= 2 ? numbers[run - 1] : 0;
    result.found = true;
    return result;
}

EpisodeMarker withoutSeason(const MarkerNumbers& numbers) {
    return {0, numbers.first, numbers.last, numbers.count, numbers.found};
}

EpisodeMarker seasonAndEpisode(std::int32_t season, std::int32_t episode) {
    return {season, episode, 0, 1, true};
}

// A marker written with its letters (S01E02, S1E2E3, S01E01-E05, S01E01-S01E05,
// 1x02-1x03): the season is the number before the first E or x, the episodes
// every later number not restating the season. Reading the letters keeps short
// forms such as S1E2 (season 1, episode 2) and S01E01-E03 (one season, three
// episodes) apart from a bare run of digits.
std::optional<EpisodeMarker> letteredSeasonEpisode(std::string_view text) {
    // Five episode digits for the long-running daily shows (S42 E10591).
    static const text::Regex head("^(?:s|season[ ._-]*)?(\\d{1,4})[ ._-]*(?:e|ep|x|\u00d7)[ ._-]*(\\d{1,5})", true);
    static const text::Regex tail(
        "^[ ._-]*(?:-|~|&|\\+|,|to)?[ ._-]*(?:(?:s|season[ ._-]*)(\\d{1,4})[ ._-]*)?"
        "(?:e|ep|x|\u00d7)?[ ._-]*(\\d{1,5})",
        true);
    const text::Match first = head.match(text);
    if (!first.matched) return std::nullopt;
    const std::int32_t season = integer(first.captured(1));
    std::vector<std::int32_t> episodes{integer(first.captured(2))};
    std::size_t position = first.capturedEnd(0);
    while (position < text.size()) {
        const text::Match next = tail.match(text.substr(position));
        if (!next.matched || next.capturedEnd(0) == 0) break;
        // A further episode needs a connector or a letter: "S01E01 1080" stops at 1080.
        const std::string_view lead = text.substr(position, next.capturedStart(2));
        if (lead.find_first_not_of(" ._") == std::string_view::npos) break;
        // A range into another season keeps its first episode.
        if (!next.captured(1).empty() && integer(next.captured(1)) != season) break;
        episodes.push_back(integer(next.captured(2)));
        position += next.capturedEnd(0);
    }
    const std::int32_t a = episodes.front();
    const std::int32_t b = episodes.back();
    if (episodes.size() >= 2 && a < b) return EpisodeMarker{season, a, b, b - a + 1, true};
    return seasonAndEpisode(season, a);
}

}  // namespace

MarkerNumbers markerNumbersIn(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    return holdsAsciiDigit(text) ? digitNumbersIn(text) : wordNumberIn(text);
}

EpisodeMarker episodeMarkerIn(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    // The episode may keep its letter after the cross ("01XE08").
    static const text::Regex crossed("^(?:ep(?:isode)?[ ._-]?)?(\\d{1,2})[ ._-]?[x\u00d7][ ._-]?e?(\\d{1,4})$",
                                     true);
    // Four season digits read a year used as a season (S2019E05).
    static const text::Regex lettered("^[st](\\d{1,4})[ ._-]?x?[ ._-]?e(\\d{1,4})$", true);
    // "3 of 10", also in Russian, Spanish, Italian, German, Polish, French and
    // Serbo-Croatian ("3iz6"), after a disc or part word ("Cd2 Of 3").
    static const text::Regex outOf(
        "^(?:cd|disc|part|pt|ep)?[ ._-]?(\\d{1,4})[ ._-]?(?:of|\u0438\u0437|de|di|von|z|sur|iz)[ ._-]?(\\d{1,4})$",
        true);
    // A whole text of a lettered marker with its season and a run of episodes
    // (S01E02-E03, S01E01E02, S42 E10591); other text after it is not read so.
    static const text::Regex letteredRun(
        "^s\\d{1,4}[ ._-]*ep?[ ._-]*\\d{1,5}"
        "(?:[ ._-]*(?:-|~|&|\\+|,|to)?[ ._-]*(?:s\\d{1,4}[ ._-]*)?(?:ep?)?[ ._-]*\\d{1,5})*$",
        true);
    // A numbered episode of a season, "EP #1.2": season 1, episode 2.
    static const text::Regex hashSeasonEpisode("^ep(?:isode)?[ ._]*#(\\d{1,2})\\.(\\d{1,3})$", true);
    // Five episode digits of a long-running daily show (E10591, Ep10688 - Ep10692).
    static const text::Regex longEpisode("^ep?[ ._-]?(\\d{5})(?:[ ._]*-[ ._]*ep?[ ._-]?(\\d{5}))?$", true);
    // A part counted in a word: "Part.Two", "Pt One".
    static const text::Regex partWord("^(?:part|pt)[ ._-]*(one|two|three|four|five|six|seven|eight|nine|ten)$",
                                      true);
    static constexpr std::array<std::string_view, 10> kCardinals = {"ONE", "TWO",   "THREE", "FOUR", "FIVE",
                                                                    "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
    if (const auto worded = wordedSeasonEpisodeIn(text)) return worded->marker;
    // Each form runs only on a text holding a byte it needs (most markers are
    // bare numbers): the p of a part word, the x of a crossed marker, the e
    // of a lettered one, the hash, the connective of a count "of" something,
    // and five digits of a long episode.
    const bool episodeLetter = mayHoldAnyOf(text, "eE");
    const std::size_t digits = mostDigitsIn(text);
    if (const text::Match part = mayHoldAnyOf(text, "pP") ? partWord.match(text) : text::Match{};
        part.matched) {
        const std::string word = text::asciiUpper(part.captured(1));
        for (std::size_t i = 0; i < kCardinals.size(); ++i) {
            if (word == kCardinals[i]) return seasonAndEpisode(0, static_cast<std::int32_t>(i + 1));
        }
    }
    text::Match match = mayHoldAnyOf(text, "xX") ? crossed.match(text) : text::Match{};
    if (!match.matched && episodeLetter) match = lettered.match(text);
    if (!match.matched && mayHoldAnyOf(text, "#")) match = hashSeasonEpisode.match(text);
    if (match.matched) return seasonAndEpisode(integer(match.captured(1)), integer(match.captured(2)));
    if (episodeLetter && letteredRun.matches(text)) {
        if (const auto run = letteredSeasonEpisode(text)) return *run;
    }
    match = digits >= 2 && mayHoldAnyOf(text, "oOdDvVzZsSiI") ? outOf.match(text) : text::Match{};
    if (match.matched) return seasonAndEpisode(0, integer(match.captured(1)));
    match = digits >= 5 && episodeLetter ? longEpisode.match(text) : text::Match{};
    if (match.matched) {
        const std::int32_t first = integer(match.captured(1));
        const std::int32_t last = match.captured(2).empty() ? 0 : integer(match.captured(2));
        if (last > first) return {0, first, last, last - first + 1, true};
        return seasonAndEpisode(0, first);
    }
    return withoutSeason(markerNumbersIn(text));
}

EpisodeMarker seasonEpisodeMarkerIn(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    if (const auto worded = wordedSeasonEpisodeIn(text)) return worded->marker;
    if (const auto lettered = letteredSeasonEpisode(text)) return *lettered;
    const std::string digits = asciiDigitsOf(text);
    const std::size_t length = digits.size();
    if (length <= 2) return withoutSeason(markerNumbersIn(text));
    const std::string_view d = digits;
    if (length >= 6 && length % 2 == 0) {
        // The same season stated twice, as in S01E01-S01E05: two halves that
        // start alike and end in two episode digits each.
        const std::size_t half = length / 2;
        const std::size_t seasonDigits = half - 2;
        if (d.substr(0, seasonDigits) == d.substr(half, seasonDigits)) {
            const std::int32_t season = integer(d.substr(0, seasonDigits));
            const std::int32_t a = integer(d.substr(half - 2, 2));
            const std::int32_t b = integer(d.substr(length - 2, 2));
            if (a < b) return {season, a, b, b - a + 1, true};
            return seasonAndEpisode(season, a);
        }
    }
    return seasonAndEpisode(integer(d.substr(0, length - 2)), integer(d.substr(length - 2)));
}

}  // namespace quorvanite::convert
