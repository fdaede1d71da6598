// parse-probe: parses release names (one per line on standard input) with
// the library's Parser and writes one JSON line per name, keyed by the field
// vocabulary (title, year, season, episode, quality, release_source, codec,
// audio, audio_language, release_group, ...), plus the analysis's spans and
// verdicts. training/evaluate.py scores these lines.
//
//   parse-probe --model DIR < names.txt
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/parser.hpp"
#include "record_line.hpp"

using record_line::describe;
using namespace quorvanite;

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--model") {
        std::fputs("usage: parse-probe --model DIR < names\n", stderr);
        return 2;
    }
    try {
        Parser parser(argv[2]);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string text = describe(parser.parse(line));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "parse-probe: %s\n", error.what());
        return 1;
    }
    return 0;
}
