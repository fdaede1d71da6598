// Putting together one record from the parses of a file name and its folders.
#pragma once

#include <cstdint>
#include <string_view>

#include "quorvanite/release_info.hpp"

namespace quorvanite {

// Moves every span of a part's parse by the part's offset in the path.
void shiftSpans(ParseResult& result, std::int32_t offset);

// Titles that name the same thing: equal, or one holds the other, once case
// and everything but letters and digits are set aside.
bool sameTitle(std::string_view a, std::string_view b);

// A record that holds a title and nothing a release name adds to one: no
// year, numbering, quality, source, codec or group.
bool onlyATitle(const ReleaseInfo& record);

// A record that reads as a release name: a group, a resolution or a source.
bool readsAsRelease(const ReleaseInfo& record);

// Drops the values that a name too thin to trust may have given (title, year,
// group, quality, codecs, platform and, unless kept, the numbering), with
// their origins.
void forgetNamedValues(ReleaseInfo& record, bool keepNumbering);

// Replaces the title and the release group with the folder's, where the
// folder has them. A title the record loses becomes its episode title when
// `keepAsEpisodeTitle` is set and it has none.
void takeTitleAndGroup(ReleaseInfo& record, const ReleaseInfo& folder, bool keepAsEpisodeTitle);

// A title read from a lower-cased file name takes the spelling of the same
// title in a folder that keeps its capitals ("the office" -> "The Office US").
void preferFolderSpelling(ReleaseInfo& record, const ReleaseInfo& folder);

// Copies every value the record lacks from the folder's record, with the
// folder's origins. The file's episode-level values are never replaced.
void fillMissing(ReleaseInfo& record, const ReleaseInfo& folder);

// The season of a season folder, when the record has none; the origin covers
// the folder's name. A bare episode number becomes the episode of that season.
void fillSeason(ReleaseInfo& record, std::int32_t season, std::string_view folder, std::int32_t offset);

}  // namespace quorvanite
