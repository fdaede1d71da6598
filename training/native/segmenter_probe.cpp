// segmenter-probe: runs release names (one per line on standard input)
// through the library's encoder and network and writes, per name, one JSON
// line with the network's input and its raw outputs, so that the training
// scripts can compare the library with the PyTorch model on identical input.
//
//   segmenter-probe --model DIR --weights FILE [--float32] [--bench] < names.txt
//
// With --bench it prints instead how many names per second one thread
// encodes and runs through the network (the names are cycled for at least
// two seconds after one warm-up pass), by the wall clock and by the thread's
// own CPU time (the fairer number on a busy machine).
// Built by training/parity.py against the static library.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/encoder.hpp"
#include "analysis/segmenter.hpp"
#include "network/weights.hpp"

namespace {

using namespace quorvanite::model;

// Feeds names through the encoder and the network and prints either the raw numbers or a speed
// measurement. In the normal mode each input line gives one output line: the encoded arrays, the
// network's scores, the spans derived from them and the kernel path used. In bench mode the names
// are read into memory first, so that input does not count, and then run in repeated passes. The
// append helpers write a leading comma with their key, so they can only follow an earlier member
// of the object.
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
        // Nine significant digits are enough to read a float back to the same value, so a
        // comparison loses nothing to the text form.
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(values[i]));
        out += buffer;
    }
    out += ']';
}

// Writes a list of lists; the rows may differ in length, as each is printed by its own size.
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

// Puts the encoder's arrays, the scores and the spans into one object. The "ok" member comes
// first, which gives the helpers something to put their comma after, and tells this line from the
// one written for a name that could not be encoded.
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
        // Three ints of at most 11 characters each, a six-digit float and the punctuation fit well
        // within 96 bytes. The confidence is rounded here, unlike the raw scores above.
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
    bool bench = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --model falls through to the usage message and exit code 2.
        if (argument == "--model" && i + 1 < argc) {
            modelDirectory = argv[++i];
        } else if (argument == "--weights" && i + 1 < argc) {
            weightsPath = argv[++i];
        } else if (argument == "--bench") {
            bench = true;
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
        if (bench) {
            std::vector<std::string> names;
            while (std::getline(std::cin, line)) names.push_back(line);
            // With no names the averages below would divide by zero.
            if (names.empty()) return 0;
            std::size_t tokens = 0;
            for (const auto& name : names) {
                // This pass warms up the code and counts tokens, one boundary score each. A name
                // that does not encode adds no tokens but still counts in the average's divisor.
                if (auto encoded = encoder.encode(name)) tokens += segmenter.run(*encoded).boundaries.size();
            }
            const auto cpuNow = [] {
                timespec now{};
                // CPU time of this thread alone, so time spent waiting for a processor is left
                // out, as is work done on other threads.
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
                return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
            };
            // Clears what the warm-up pass added, so the shares cover the timed passes only.
            resetProfileCounters();
            const double cpuStart = cpuNow();
            const auto start = std::chrono::steady_clock::now();
            std::size_t done = 0;
            double seconds = 0.0;
            // Time is checked after a whole pass, so each name weighs the same. With 300 names at
            // 0.9 s a pass, three passes run and the rate is 900 / 2.7, about 333 names per
            // second.
            while (seconds < 2.0) {
                for (const auto& name : names) {
                    if (auto encoded = encoder.encode(name)) segmenter.run(*encoded);
                }
                done += names.size();
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            const double cpuSeconds = cpuNow() - cpuStart;
            // Taken before the encode-only loop, so the shares describe the same passes as the
            // rates.
            const ProfileCounters profile = profileCounters();
            // Encoding alone, to tell the preprocessing's share from the network's.
            const double encodeStart = cpuNow();
            std::size_t encodedCount = 0;
            // Timed by CPU time rather than the wall clock, and again in whole passes, so it can
            // be set beside the names per CPU second.
            while (cpuNow() - encodeStart < 1.0) {
                for (const auto& name : names) encoder.encode(name);
                encodedCount += names.size();
            }
            const double encodeSeconds = cpuNow() - encodeStart;
            // Each share is a part's seconds over the network's run seconds; whatever the three
            // parts leave out makes the sum fall short of 1.
            std::printf("{\"names\":%zu,\"tokens_per_name\":%.2f,\"names_per_second\":%.1f,"
                        "\"names_per_cpu_second\":%.1f,\"encodes_per_cpu_second\":%.1f,"
                        "\"wall_share\":{\"convolution\":%.3f,\"matrix\":%.3f,\"attention\":%.3f}}\n",
                        names.size(), static_cast<double>(tokens) / static_cast<double>(names.size()),
                        static_cast<double>(done) / seconds, static_cast<double>(done) / cpuSeconds,
                        static_cast<double>(encodedCount) / encodeSeconds,
                        profile.convolutionSeconds / profile.runSeconds, profile.matrixSeconds / profile.runSeconds,
                        profile.attentionSeconds / profile.runSeconds);
            return 0;
        }
        while (std::getline(std::cin, line)) {
            // Input with Windows line ends keeps its carriage return after getline; left in, it
            // would be encoded as part of the name.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto encoded = encoder.encode(line);
            if (!encoded) {
                // A name that cannot be encoded still gets a line, so output line n keeps
                // answering input line n.
                std::fputs("{\"ok\":false}\n", stdout);
                continue;
            }
            const Prediction prediction = segmenter.run(*encoded);
            const std::string text = describe(*encoded, prediction, Segmenter::spans(*encoded, prediction));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } catch (const std::exception& error) {
        // An exception ends the whole run with code 1; lines already written stay on standard
        // output, so a reader should check the exit code.
        std::fprintf(stderr, "segmenter-probe: %s\n", error.what());
        return 1;
    }
    return 0;
}
