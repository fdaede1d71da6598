// Language codes named by the text of a language-bearing span.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/export.h"

namespace quorvanite::convert {

// Three-letter ISO 639 codes ("eng", "zho", "yue", ...) that the token names,
// each once, in the order of the language table (not of the text); empty when
// it names none. Subtitle and dub decorations (GerDub, SUBITA, ENGx2) and
// run-together or camel-case names (EngJpn) are looked through when the token
// as a whole names nothing.
QUORVANITE_API std::vector<std::string> languageCodesOfToken(std::string_view token);

}  // namespace quorvanite::convert
