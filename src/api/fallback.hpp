// What a parse reports for a name the network could not analyse: a title and
// a year read straight from the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quorvanite/release_info.hpp"

namespace quorvanite {

// The decimal integer at the start of the text: an optional '-' followed by
// at least one digit; what follows the digits is ignored. Empty when there is
// no such integer or it does not fit 32 bits.
std::optional<std::int32_t> leadingInteger(std::string_view text);

// Sets name, fallback, title, year (when one is found) and hasTitle.
void applyFallback(ReleaseInfo& info, std::string_view input);

}  // namespace quorvanite
