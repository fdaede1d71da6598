// Encodes release names read line by line and writes one JSON object per
// name, in input order: the shared body of `quorvanite encode` and
// quorvanite-encode.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorvanite::tools {

struct EncodeOptions {
    std::filesystem::path modelDirectory;
    bool bags = false;         // add each character's expanded token bag
    std::string_view program;  // prefixes the messages on standard error
};

// Reads `inputFd` to its end and writes to standard output. Throws when the
// model directory cannot be loaded or the output cannot be written.
void encodeLines(const EncodeOptions& options, int inputFd);

}  // namespace quorvanite::tools
