// certainty-probe: parses release names (one per line on standard input) and
// writes parse-probe's JSON line for each, plus what the certainty estimate
// reads: "features" (in the order of "feature_names" on the first line),
// "certainty" and each origin's field and confidence. fit_certainty.py fits
// the calibrator on these lines.
//
//   certainty-probe --model DIR < names.txt
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "certainty/features.hpp"
#include "quorvanite/parser.hpp"
#include "record_line.hpp"

using namespace quorvanite;

namespace {

std::string number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

std::string line(const ParseResult& result) {
    std::string text = record_line::describe(result);
    text.resize(text.size() - 2);  // the closing "}\n"
    const certainty::Features features = certainty::featuresOf(result.analysis, result.info);
    text += ",\"features\":[";
    for (std::size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + number(features[i]);
    text += "],\"certainty\":" + number(result.info.certainty) + ",\"origins\":[";
    for (std::size_t i = 0; i < result.info.origins.size(); ++i) {
        const FieldOrigin& origin = result.info.origins[i];
        text += (i ? ",[" : "[") + std::to_string(static_cast<int>(origin.field)) + ',' +
                number(origin.confidence) + ']';
    }
    return text + "]}\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--model") {
        std::fputs("usage: certainty-probe --model DIR < names\n", stderr);
        return 2;
    }
    try {
        Parser parser(argv[2]);
        std::string names = "{\"feature_names\":[";
        for (std::size_t i = 0; i < certainty::kFeatureCount; ++i)
            names += std::string(i ? "," : "") + '"' + certainty::kFeatureNames[i] + '"';
        names += "]}\n";
        std::fwrite(names.data(), 1, names.size(), stdout);
        std::string input;
        while (std::getline(std::cin, input)) {
            if (!input.empty() && input.back() == '\r') input.pop_back();
            const std::string text = line(parser.parse(input));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "certainty-probe: %s\n", error.what());
        return 1;
    }
    return 0;
}
