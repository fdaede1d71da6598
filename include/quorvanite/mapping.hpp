// Turning the segmenter's analysis of a name into the release record.
#ifndef QUORVANITE_MAPPING_HPP
#define QUORVANITE_MAPPING_HPP

#include <string_view>

#include "quorvanite/analysis.hpp"
#include "quorvanite/export.h"
#include "quorvanite/release_info.hpp"

namespace quorvanite::model {

// Maps every span of `analysis` onto the record and settles the whole-name
// values. `name` must be the text that was analysed: span offsets index it.
// An analysis that was never segmented gives a record with only `name` set.
QUORVANITE_API ReleaseInfo releaseInfoFromAnalysis(std::string_view name, const Analysis& analysis);

}  // namespace quorvanite::model

#endif  // QUORVANITE_MAPPING_HPP
