// Names that arrive URL-encoded ("Show%20Name%20S01E02") or form-encoded
// ("Show+Name+S01E02"): the text the network should read, and the way back
// from its byte offsets to the text as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/release_info.hpp"

namespace quorvanite {

struct DecodedName {
    std::string text;
    // givenOffset[i] is the byte of the given text that decoded byte i came
    // from; one more entry maps the end of the decoded text to the given end.
    std::vector<std::int32_t> givenOffset;
};

// Empty when the name reads as it stands. A name without whitespace that holds
// %XX escapes is percent-decoded when the result is valid UTF-8 without NUL;
// a name whose word separators are "+" only (no whitespace or underscores, and
// more "+" than ".") reads them as spaces. Both may apply, "+" first, so an
// escaped "%2B" stays a plus.
std::optional<DecodedName> decodedName(std::string_view given);

// Moves every span of the result from the decoded text back onto the given
// text: origin offsets and texts, analysis spans, and the record's name.
void pointIntoGiven(ParseResult& result, const DecodedName& decoded, std::string_view given);

}  // namespace quorvanite
