#include "encode_lines.hpp"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "encoded_json.hpp"
#include "line_reader.hpp"
#include "analysis/encoder.hpp"
#include "output.hpp"

namespace quorvanite::tools {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

// The library itself needs both transliteration files; the tool also runs
// on a directory without them (readings alone), so that partial models can
// be inspected while they are being made.
std::filesystem::path optionalModelFile(const EncodeOptions& options, const char* name) {
    auto path = options.modelDirectory / name;
    if (std::filesystem::exists(path)) return path;
    std::fprintf(stderr, "%.*s: %s not found, using readings alone\n",
                 static_cast<int>(options.program.size()), options.program.data(), path.c_str());
    return {};
}

}  // namespace

void encodeLines(const EncodeOptions& options, int inputFd) {
    const auto& dir = options.modelDirectory;
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("model directory " + dir.string() + " not found");
    model::SegmenterEncoder encoder(
        model::EncoderModels{dir / "character_map.bin", dir / "chinese_japanese.bin",
                             optionalModelFile(options, "transliteration_japanese.bin"),
                             optionalModelFile(options, "transliteration_chinese.bin")});
    std::string out;
    out.reserve(2 * kFlushBytes);
    model::preprocessing::ExpandedBags expanded;
    LineReader reader(inputFd, [&out] { writeStandardOutput(out); });
    std::string_view line;
    std::size_t lineNumber = 0;
    while (reader.next(line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            const auto encoded = encoder.encode(line, options.bags ? &expanded : nullptr);
            if (encoded) {
                appendEncodedJson(out, *encoded, options.bags ? &expanded : nullptr);
            } else {
                appendRefusedJson(out);
            }
        } catch (const std::runtime_error& error) {
            // A name the tokenisation cannot hold is answered like a refused
            // one, so the output stays aligned with the input.
            std::fprintf(stderr, "%.*s: line %zu: %s\n", static_cast<int>(options.program.size()),
                         options.program.data(), lineNumber, error.what());
            appendRefusedJson(out);
        }
        if (out.size() >= kFlushBytes) writeStandardOutput(out);
    }
    writeStandardOutput(out);
}

}  // namespace quorvanite::tools
