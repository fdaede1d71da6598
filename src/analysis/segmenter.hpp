// The segmentation network: labels the tokens of an encoded release name with
// span boundaries and span types, and the whole name with one distribution
// per global field. Built once from a weight artifact, then shared read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/encoded_name.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model {

class Weights;

enum class Precision : std::uint8_t {
    int8 = 0,     // int8 kernels with fast nonlinearities
    float32 = 1,  // every product in floats, exact nonlinearities
};

struct Prediction {
    std::vector<float> boundaries;            // per token: probability that a span begins there
    std::vector<std::vector<float>> types;    // per token: distribution over span types
    std::vector<std::vector<float>> globals;  // per global field: distribution over its classes
    const char* kernelPath = "";              // static text of the kernel dispatch
    bool kernelDemoted = false;
    float characterMicros = 0.0f;
    float tokenMicros = 0.0f;
    float runMicros = 0.0f;
};

// A decoded span over code-point indices [start, end).
struct PredictedSpan {
    std::int32_t type = 0;  // index into spanTypes(), never 0
    std::int32_t start = 0;
    std::int32_t end = 0;
    float confidence = 0.0f;  // mean probability of `type` over the span's tokens
};

// Where the calling thread's inference time went.
struct ProfileCounters {
    double convolutionSeconds = 0.0;
    double matrixSeconds = 0.0;
    double attentionSeconds = 0.0;
    std::int64_t attentionHeads = 0;
    double runSeconds = 0.0;
    std::int64_t runs = 0;
};

QUORVANITE_API ProfileCounters profileCounters();
QUORVANITE_API void resetProfileCounters();

class QUORVANITE_API Segmenter {
  public:
    struct GlobalField {
        std::string name;
        std::vector<std::string> classes;
    };
    struct Prepared;  // segmenter_model.hpp

    // Builds and checks the network; throws std::runtime_error on any
    // violation of the artifact contract. The weights may be released after.
    explicit Segmenter(const Weights& weights, Precision precision = Precision::int8);

    const std::vector<std::string>& spanTypes() const;
    const std::vector<GlobalField>& globalFields() const;
    std::int32_t charChannels() const;
    std::int32_t tokenChannels() const;
    Precision precision() const;

    Prediction run(const EncodedName& encoded) const;
    // The same into a prediction kept from an earlier name, whose buffers are
    // reused: a caller that keeps one stops allocating once names stop growing.
    void run(const EncodedName& encoded, Prediction& prediction) const;
    static std::vector<PredictedSpan> spans(const EncodedName& encoded, const Prediction& prediction);
    // The same into `spans`, which is cleared first and keeps its capacity.
    static void spans(const EncodedName& encoded, const Prediction& prediction,
                      std::vector<PredictedSpan>& spans);

    const Prepared& prepared() const { return *prepared_; }

  private:
    void characterStage(const EncodedName& encoded, std::vector<float>& characterFeatures) const;
    void pool(const EncodedName& encoded, const std::vector<float>& characterFeatures,
              std::vector<float>& tokenFeatures) const;
    void tokenStage(const EncodedName& encoded, const std::vector<float>& tokenFeatures,
                    std::vector<float>& summary, std::vector<float>& tokens) const;

    std::shared_ptr<const Prepared> prepared_;
};

}  // namespace quorvanite::model
