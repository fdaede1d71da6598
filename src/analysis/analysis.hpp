// Turning the network's per-token output for one name into the Analysis the
// mapping reads: byte offsets instead of code-point indices, winning classes
// instead of distributions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/encoded_name.hpp"
#include "analysis/segmenter.hpp"
#include "quorvanite/analysis.hpp"

namespace quorvanite::model {

// The byte offset of every character start, then the byte length. A byte that
// does not begin a well-formed UTF-8 sequence is a character of its own, the
// same rule the encoder decodes by, so code-point indices map one to one.
std::vector<std::int32_t> characterOffsets(std::string_view name);

// What the segmenter needs to read a prediction: the schema and the calling
// thread's profile counters around the run.
struct AnalysisInputs {
    const std::vector<std::string>* spanTypes = nullptr;
    // schema::spanType of each of spanTypes, looked up once for the network;
    // null looks each span's type up.
    const std::vector<SpanType>* spanKinds = nullptr;
    const std::vector<Segmenter::GlobalField>* globalFields = nullptr;
    ProfileCounters before;
    ProfileCounters after;
    // Where the decoded spans go on their way; kept by the caller so that its
    // capacity outlives the name. Null decodes into a buffer of its own.
    std::vector<PredictedSpan>* decodedSpans = nullptr;
};

// The segmented analysis of `name`, which `encoded` and `prediction` came from.
Analysis assembleAnalysis(std::string_view name, const EncodedName& encoded, const Prediction& prediction,
                          const AnalysisInputs& inputs);

}  // namespace quorvanite::model
