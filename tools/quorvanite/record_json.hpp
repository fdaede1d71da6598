// The JSON objects the tool writes for one parsed name. The keys are stable:
// other tools read them (see README.md).
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "quorvanite/release_info.hpp"

namespace quorvanite::cli {

using Json = nlohmann::ordered_json;

// The name, every non-empty field of the record and the verdicts with their
// confidences; with `origins`, the origin records too.
Json recordJson(std::string_view name, const ParseResult& result, bool origins);

// The name, the spans with their types, byte offsets, texts and confidences,
// and the verdicts as the network gave them.
Json analysisJson(std::string_view name, const ParseResult& result);

// One line of JSON. Bytes that are not UTF-8 become U+FFFD, the same way in
// every string, so the output always parses.
void appendJsonLine(std::string& out, const Json& value);

}  // namespace quorvanite::cli
