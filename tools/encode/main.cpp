// quorvanite-encode: encodes release names (one per line on standard input)
// with a model directory and writes one JSON object per name, in input
// order, showing exactly the input the library gives its network.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json_writer.hpp"
#include "line_reader.hpp"
#include "model/encoder.hpp"

namespace {

using quorvanite::model::EncoderModels;
using quorvanite::model::SegmenterEncoder;

constexpr std::size_t kFlushBytes = 1 << 20;

struct Options {
    std::filesystem::path modelDirectory;
    bool bags = false;
};

void printUsage() {
    std::fputs("usage: quorvanite-encode --model DIR [--bags] < names.txt\n", stderr);
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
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

// The library itself needs both transliteration files; the tool also runs
// on a directory without them (readings alone), so that partial models can
// be inspected while they are being made.
std::filesystem::path optionalModelFile(const std::filesystem::path& directory, const char* name) {
    auto path = directory / name;
    if (std::filesystem::exists(path)) return path;
    std::fprintf(stderr, "quorvanite-encode: %s not found, using readings alone\n", path.c_str());
    return {};
}

void writeAll(std::string& out) {
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + written, out.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    out.clear();
}

int run(const Options& options) {
    const auto& dir = options.modelDirectory;
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("model directory " + dir.string() + " not found");
    SegmenterEncoder encoder(EncoderModels{dir / "character_map.bin", dir / "chinese_japanese.bin",
                                           optionalModelFile(dir, "transliteration_japanese.bin"),
                                           optionalModelFile(dir, "transliteration_chinese.bin")});
    std::string out;
    out.reserve(2 * kFlushBytes);
    quorvanite::model::preprocessing::ExpandedBags expanded;
    quorvanite::tools::LineReader reader(STDIN_FILENO, [&out] { writeAll(out); });
    std::string_view line;
    std::size_t lineNumber = 0;
    while (reader.next(line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            const auto encoded = encoder.encode(line, options.bags ? &expanded : nullptr);
            if (encoded) {
                quorvanite::tools::appendEncodedJson(out, *encoded, options.bags ? &expanded : nullptr);
            } else {
                quorvanite::tools::appendRefusedJson(out);
            }
        } catch (const std::runtime_error& error) {
            // A name the tokenisation cannot hold is answered like a refused
            // one, so the output stays aligned with the input.
            std::fprintf(stderr, "quorvanite-encode: line %zu: %s\n", lineNumber, error.what());
            quorvanite::tools::appendRefusedJson(out);
        }
        if (out.size() >= kFlushBytes) writeAll(out);
    }
    writeAll(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return 1;
    }
    try {
        return run(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvanite-encode: %s\n", error.what());
        return 1;
    }
}
