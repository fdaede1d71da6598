// Loads arbitrary bytes as segmenter.bin, builds the int8 network from them
// as a parser does (weights, network, schema check) and, when that succeeds,
// runs the network over a few names: a network that passes construction
// must never read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "fuzz_support.hpp"
#include "analysis/encoder.hpp"
#include "analysis/schema_check.hpp"
#include "analysis/segmenter.hpp"
#include "network/weights.hpp"

namespace {

using namespace quorvanite::model;

// The names are encoded on the first call and kept for the life of the process, so each input
// meets the same encodings and only the network under test changes.
const std::vector<EncodedName>& encodedNames() {
    static const std::vector<EncodedName> names = [] {
        using quorvanite::fuzz::modelFile;
        SegmenterEncoder encoder({modelFile("character_map.bin"), modelFile("chinese_japanese.bin"),
                                  modelFile("transliteration_japanese.bin"),
                                  modelFile("transliteration_chinese.bin")});
        std::vector<EncodedName> out;
        for (const char* name : {"The.Show.S01E02.1080p.WEB-DL.x264-GROUP",
                                 "[字幕组] 进击的巨人 第01话 [1080P]", "a", "Фильм (2020) Ω", "!!!"}) {
            // A name without an encoding is dropped, so the list can hold fewer than the five
            // names above.
            if (std::optional<EncodedName> encoded = encoder.encode(name)) out.push_back(std::move(*encoded));
        }
        return out;
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    encodedNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::fuzz::require;
    // Declared outside the try so that the network outlives it. The runs below are not covered by
    // the catch: bytes may be refused while loading, but an exception from an accepted network
    // escapes.
    std::optional<Segmenter> segmenter;
    try {
        const Weights weights = Weights::load(quorvanite::fuzz::scratchFile(data, size).string());
        segmenter.emplace(weights, Precision::int8);
        checkSpanTypes(segmenter->spanTypes());
        checkGlobalFields(segmenter->globalFields());
    } catch (const std::exception&) {
        return 0;
    }
    for (const EncodedName& encoded : encodedNames()) {
        const Prediction prediction = segmenter->run(encoded);
        require(prediction.globals.size() == segmenter->globalFields().size());
        std::int32_t previousEnd = 0;
        for (const PredictedSpan& span : Segmenter::spans(encoded, prediction)) {
            // Type 0 must never come out as a span. With five span types, 1 to 4 pass.
            require(span.type > 0 && static_cast<std::size_t>(span.type) < segmenter->spanTypes().size());
            // Spans may touch but not overlap or be empty: after 0 to 3, a span 3 to 5 passes,
            // while 2 to 5 and 3 to 3 fail.
            require(span.start >= previousEnd && span.start < span.end);
            previousEnd = span.end;
        }
    }
    return 0;
}
