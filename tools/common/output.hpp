// Writing to standard output without the C streams' buffering in between.
#pragma once

#include <string>

namespace quorvanite::tools {

// Writes all of `out` to standard output and clears it; throws when the
// output cannot be written.
void writeStandardOutput(std::string& out);

}  // namespace quorvanite::tools
