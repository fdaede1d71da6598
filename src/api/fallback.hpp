// What a parse reports for a name the network could not analyse: a title and
// a year read straight from the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quorvanite/release_info.hpp"

namespace quorvanite {

// The decimal integer at the start of the text: an optional '-' followed by
// at least one digit; what follows the digits is ignored. Empty when there is
// no such integer or it does not fit 32 bits.
std::optional<std::int32_t> leadingInteger(std::string_view text);

// The fallback reads at most this many bytes of a name, as many as the network
// accepts, so that an endless name costs no more than the longest accepted.
inline constexpr std::size_t kFallbackBytes = 16384;

// The first kFallbackBytes bytes of `input`, ending before a character the
// edge would cut; all of a shorter input.
std::string_view fallbackText(std::string_view input);

// Sets name (the whole input), fallback, title and year (read from
// fallbackText(input), when one is found) and hasTitle.
void applyFallback(ReleaseInfo& info, std::string_view input);

}  // namespace quorvanite
