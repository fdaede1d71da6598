// Where the tool finds its model directory when none is given.
#pragma once

#include <string>

namespace quorvanite::cli {

// The given directory when not empty, else QUORVANITE_MODEL_DIR when set and
// not empty, else the installed model directory beside the tool (then the
// one of the configured installation prefix) when it holds a network, else
// the repository's models/default when the tool runs from its build tree.
// Throws std::runtime_error naming the places tried when none applies.
std::string findModelDirectory(const std::string& given);

}  // namespace quorvanite::cli
