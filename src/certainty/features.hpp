// The cheap facts about one parse that the certainty estimate weighs: how
// decided the network was, how sure the mapping was of what it read, and
// what kind of name it was.
#pragma once

#include <array>
#include <cstddef>

#include "quorvanite/analysis.hpp"
#include "quorvanite/release_info.hpp"

namespace quorvanite::certainty {

// The order is the calibrator file's weights'. A file fitted on a list of
// another length is refused at load; one of the same length is not, so
// adding, removing or moving a feature always means refitting.
inline constexpr std::array kFeatureNames = {
    "span_confidence_min",
    "span_confidence_mean",
    "boundary_margin",
    "undecided_boundaries",
    "type_margin_min",
    "type_margin_mean",
    "unlabelled_share",
    "content_margin",
    "numbering_margin",
    "pack_margin",
    "special_margin",
    "anime_margin",
    "origin_confidence_min",
    "origin_confidence_mean",
    "title_confidence",
    "unresolved_origins",
    "not_segmented",
    "fallback",
    "no_title",
    "year_in_title",
    "digits_in_title",
    "title_words",
    "conflicting_values",
    "stated_core_fields",
    "languages",
    "has_season",
    "has_episode",
    "has_year",
    "has_group",
    "numbering_against_verdict",
    "east_asian",
    "cyrillic",
    "non_ascii_share",
    "bracketed",
    "length_log",
    "tokens_log",
    "title_boundary_margin",
    "title_type_margin",
    "group_boundary_margin",
    "group_type_margin",
    "title_pieces",
    "uncovered_share",
    "year_with_numbering",
    "source_web",
    "languages_with_subtitles",
    "dash_separators",
    "digit_after_title",
};
inline constexpr std::size_t kFeatureCount = kFeatureNames.size();

using Features = std::array<float, kFeatureCount>;

Features featuresOf(const Analysis& analysis, const ReleaseInfo& info);

}  // namespace quorvanite::certainty
