// Readers of numbering, dates and years. yearIn answers with the internal
// SpellingMatch, so it is declared here rather than in the public header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/value_helpers.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite::convert {

// The year of the text (label and text both the four digits) outside the
// excluded byte span; a negative excludedStart excludes nothing. A range of
// years gives its first year, otherwise the last year wins. Frame sizes such as
// 1920x1080 are not years.
SpellingMatch yearIn(std::string_view text, std::int32_t excludedStart, std::int32_t excludedEnd);

// A season and an episode each written with a word, in either order of word
// and number ("Staffel 2 Folge 5", "2 сезон 5 серия", "시즌2 3화"), with the
// byte spans of the season's and the episode's word and number. Nothing when
// either is missing.
struct WordedSeasonEpisode {
    EpisodeMarker marker;
    std::int32_t seasonStart = -1;
    std::int32_t seasonEnd = -1;
    std::int32_t episodeStart = -1;
    std::int32_t episodeEnd = -1;
};
std::optional<WordedSeasonEpisode> wordedSeasonEpisodeIn(std::string_view text);
// Where the first season written with a word starts ("2 сезон", "第2期",
// "Season 2"), or npos.
std::size_t wordedSeasonStart(std::string_view text);

// A date written with a month name ("5 January 2019", "March 4 2025") or
// numerically before a four-digit year ("14.03.2024" day first, "10-30-2010"
// month first); the empty reading when there is none.
DateReading writtenDateIn(std::string_view text);

// Whether a written date could end with a year that follows this text: the
// text ends, separators aside, with a digit, a month name, an ordinal ending
// or "de". A cheap test that spares the date patterns most titles.
bool mayEndWithADate(std::string_view textBeforeYear);

}  // namespace quorvanite::convert
