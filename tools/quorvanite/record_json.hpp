// The JSON lines the tool writes for one parsed name. The keys are stable:
// other tools read them (see README.md). Bytes that are not UTF-8 become
// U+FFFD, the same way in every string, so the output always parses.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "quorvanite/release_info.hpp"

namespace quorvanite::cli {

// The name, every non-empty field of the record and the verdicts with their
// confidences; with `origins`, the origin records too. One line, appended.
void appendRecordJson(std::string& out, std::string_view name, const ParseResult& result, bool origins);

// The name, the spans with their types, byte offsets, texts and confidences,
// and the verdicts as the network gave them. One line, appended.
void appendAnalysisJson(std::string& out, std::string_view name, const ParseResult& result);

// One line of a JSON value built with nlohmann.
void appendJsonLine(std::string& out, const nlohmann::ordered_json& value);

}  // namespace quorvanite::cli
