// Readers of numbering, dates and years. yearIn answers with the internal
// SpellingMatch, so it is declared here rather than in the public header.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/value_helpers.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite::convert {

// The year of the text (label and text both the four digits) outside the
// excluded byte span; a negative excludedStart excludes nothing. A range of
// years gives its first year, otherwise the last year wins. Frame sizes such as
// 1920x1080 are not years.
SpellingMatch yearIn(std::string_view text, std::int32_t excludedStart, std::int32_t excludedEnd);

}  // namespace quorvanite::convert
