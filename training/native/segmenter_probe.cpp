// segmenter-probe: runs release names (one per line on standard input)
// through the library's encoder and network and writes, per name, one JSON
// line with the network's input and its raw outputs, so that the training
// scripts can compare the library with the PyTorch model on identical input.
//
//   segmenter-probe --model DIR --weights FILE [--float32] < names.txt
//
// Built by training/parity.py against the static library.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "model/encoder.hpp"
#include "model/segmenter.hpp"
#include "model/weights.hpp"

namespace {

using namespace quorvanite::model;

template <typename T>
void appendArray(std::string& out, const char* key, const std::vector<T>& values) {
    out += ",\"";
    out += key;
    out += "\":[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out += ',';
        out += std::to_string(values[i]);
    }
    out += ']';
}

void appendFloats(std::string& out, const std::vector<float>& values) {
    out += '[';
    char buffer[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out += ',';
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(values[i]));
        out += buffer;
    }
    out += ']';
}

void appendNamed(std::string& out, const char* key, const std::vector<std::vector<float>>& rows) {
    out += ",\"";
    out += key;
    out += "\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) out += ',';
        appendFloats(out, rows[i]);
    }
    out += ']';
}

std::string describe(const EncodedName& e, const Prediction& p, const std::vector<PredictedSpan>& spans) {
    std::string out = "{\"ok\":true";
    appendArray(out, "character_ids", e.characterIds);
    appendArray(out, "script_ids", e.scriptIds);
    appendArray(out, "case_ids", e.caseIds);
    appendArray(out, "token_of_character", e.tokenOfCharacter);
    appendArray(out, "token_anchors", e.tokenAnchors);
    out += ",\"token_ranges\":[";
    for (std::size_t i = 0; i < e.tokenRanges.size(); ++i) {
        if (i != 0) out += ',';
        out += '[' + std::to_string(e.tokenRanges[i].start) + ',' + std::to_string(e.tokenRanges[i].end) + ']';
    }
    out += "],\"boundaries\":";
    appendFloats(out, p.boundaries);
    appendNamed(out, "types", p.types);
    appendNamed(out, "globals", p.globals);
    out += ",\"spans\":[";
    char buffer[96];
    for (std::size_t i = 0; i < spans.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s[%d,%d,%d,%.6g]", i ? "," : "", spans[i].type, spans[i].start,
                      spans[i].end, static_cast<double>(spans[i].confidence));
        out += buffer;
    }
    out += "],\"kernel\":\"";
    out += p.kernelPath;
    out += "\"}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path modelDirectory, weightsPath;
    Precision precision = Precision::int8;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--model" && i + 1 < argc) {
            modelDirectory = argv[++i];
        } else if (argument == "--weights" && i + 1 < argc) {
            weightsPath = argv[++i];
        } else if (argument == "--float32") {
            precision = Precision::float32;
        } else {
            std::fputs("usage: segmenter-probe --model DIR --weights FILE [--float32] < names\n", stderr);
            return 2;
        }
    }
    try {
        const auto& dir = modelDirectory;
        SegmenterEncoder encoder(EncoderModels{dir / "character_map.bin", dir / "chinese_japanese.bin",
                                               dir / "transliteration_japanese.bin",
                                               dir / "transliteration_chinese.bin"});
        const Segmenter segmenter(Weights::load(weightsPath.string()), precision);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto encoded = encoder.encode(line);
            if (!encoded) {
                std::fputs("{\"ok\":false}\n", stdout);
                continue;
            }
            const Prediction prediction = segmenter.run(*encoded);
            const std::string text = describe(*encoded, prediction, Segmenter::spans(*encoded, prediction));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "segmenter-probe: %s\n", error.what());
        return 1;
    }
    return 0;
}
