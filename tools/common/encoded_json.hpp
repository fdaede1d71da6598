// Appends one encoded name as a single-line JSON object to an output buffer.
#pragma once

#include <optional>
#include <string>

#include "analysis/encoded_name.hpp"
#include "preprocessing/token_bags.hpp"

namespace quorvanite::tools {

void appendEncodedJson(std::string& out, const model::EncodedName& encoded,
                       const model::preprocessing::ExpandedBags* bags);
void appendRefusedJson(std::string& out);

}  // namespace quorvanite::tools
