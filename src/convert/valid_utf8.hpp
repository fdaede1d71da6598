// Whether a text is well-formed UTF-8, by the same rules the regular
// expressions apply to their subjects.
#pragma once

#include <string_view>

namespace quorvanite::convert {

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) noexcept;

}  // namespace quorvanite::convert
