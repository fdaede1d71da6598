// quorvanite-encode: encodes release names (one per line on standard input)
// with a model directory and writes one JSON object per name, in input
// order, showing exactly the input the library gives its network.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "encode_lines.hpp"

namespace {

using quorvanite::tools::EncodeOptions;

void printUsage() {
    std::fputs("usage: quorvanite-encode --model DIR [--bags] < names.txt\n", stderr);
}

std::optional<EncodeOptions> parseOptions(int argc, char** argv) {
    EncodeOptions options;
    options.program = "quorvanite-encode";
    bool haveModel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--model" && i + 1 < argc) {
            options.modelDirectory = argv[++i];
            haveModel = true;
        } else if (argument == "--bags") {
            options.bags = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveModel) return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return 1;
    }
    try {
        quorvanite::tools::encodeLines(*options, STDIN_FILENO);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvanite-encode: %s\n", error.what());
        return 1;
    }
}
