// `quorvanite parse` and `quorvanite analyze`: names from the arguments or
// from standard input, one JSON line per name, in input order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvanite::cli {

struct ParseOptions {
    std::string modelDirectory;
    std::vector<std::string> names;  // read standard input when empty
    std::optional<int> threads;      // worker threads when given; 0 is automatic
    bool origins = false;
    bool guessit = false;   // guessit's keys and spellings instead of the record's
    bool paths = false;     // each name is a file path (Parser::parsePath)
    bool analysis = false;  // write the analysis instead of the record
};

// Throws std::runtime_error with the library's message when the model
// directory cannot be loaded.
void runParse(const ParseOptions& options);

}  // namespace quorvanite::cli
