// Normalisers that read numbering, dates, titles and release groups from the
// text of one span. All are pure functions of their text: they never throw for
// any input and give their empty result (zero, false, an empty string or a span
// of -1, -1) for text they do not recognise, for empty text and for text that
// is not valid UTF-8.
#ifndef QUORVANITE_CONVERT_HPP
#define QUORVANITE_CONVERT_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorvanite/export.h"
#include "quorvanite/release_info.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

// Numbers of a season, episode or part marker. `last` ends a strictly rising
// run of numbers (0 when there is none) and `count` is the run's length.
struct MarkerNumbers {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t count = 0;
    bool found = false;
};

// A marker that may also state the season (0 when it does not).
struct EpisodeMarker {
    std::int32_t season = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t count = 0;
    bool found = false;
};

// A calendar date found in a text: the date, written "YYYY-MM-DD", the whole
// text of the match and its byte span. No date: all zero, empty, -1, -1.
struct DateReading {
    ReleaseDate date;
    std::string iso;
    std::string text;
    std::int32_t start = -1;
    std::int32_t end = -1;
};

// Digits ("1-3", "1 2 3"), an ordinal word ("Second") or a trailing Roman
// numeral ("Season IV").
QUORVANITE_API MarkerNumbers markerNumbersIn(std::string_view text);

// "2x05", "S01E05", "3 of 10", else the marker numbers with no season.
QUORVANITE_API EpisodeMarker episodeMarkerIn(std::string_view text);

// Season and episode from the digits of a combined marker: "S01E05",
// "S01E01-S01E05", "105".
QUORVANITE_API EpisodeMarker seasonEpisodeMarkerIn(std::string_view text);

// A real day of the Gregorian calendar with a positive year.
QUORVANITE_API bool validDate(std::int32_t year, std::int32_t month, std::int32_t day);

// The date read from `match` (its whole text and span), or the empty reading
// when the date is not valid.
QUORVANITE_API DateReading dateReading(const text::Match& match, std::int32_t year, std::int32_t month,
                                       std::int32_t day);

// The first valid date written year first ("2021.03.04"), with a separated
// two-digit year ("21.03.04") or compact ("210304").
QUORVANITE_API DateReading dateIn(std::string_view text);

// A title-like text cleaned: dots and underscores as spaces, a title written
// twice kept once, trailing separators removed, the Latin part of a mixed-script
// title preferred.
QUORVANITE_API std::string titleText(std::string_view text);

// The Latin words of a title that mixes a foreign script with Latin words;
// any other text simplified and otherwise unchanged.
QUORVANITE_API std::string preferLatinTitle(std::string_view text);

// A release-group text without enclosing brackets, leading hyphens or a file
// extension; empty when nothing or only digits remain.
QUORVANITE_API std::string groupText(std::string_view text);

// Technical words and bare season or episode markers that are never a group.
QUORVANITE_API bool isNeverAGroup(std::string_view text);

namespace generated {
// Lower-case words that are never a release group, in ascending byte order.
QUORVANITE_API extern const std::array<std::string_view, 131> rejectedGroups;
}  // namespace generated

}  // namespace quorvanite::convert

#endif  // QUORVANITE_CONVERT_HPP
