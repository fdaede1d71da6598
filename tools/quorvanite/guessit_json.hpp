// The `--format guessit` object of `quorvanite parse`: guessit's keys and
// spellings for one parsed name, from the table the Python package's
// quorvanite.compat reads too (generated/guessit_table.hpp).
#pragma once

#include <nlohmann/json.hpp>

#include "quorvanite/release_info.hpp"

namespace quorvanite::cli {

// Keys with no value are left out; a key with several values holds a list.
// The record's verdicts, origins and confidences are not part of it.
nlohmann::ordered_json guessitJson(const ReleaseInfo& record);

}  // namespace quorvanite::cli
