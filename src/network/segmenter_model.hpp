// The prepared form of the segmentation network: every weight rearranged,
// packed or dequantised once at construction, in the layout inference runs on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/kernels.hpp"
#include "analysis/segmenter.hpp"
#include "network/weights.hpp"

namespace quorvanite::model {

// One linear layer.
struct Matrix {
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    kernels::PackedMatrix packed;  // int8 weights for the kernels; empty for float weights
    kernels::LaneMatrix lanes;     // the packed weights and bias in lane layout; empty likewise
    std::vector<float> weights;    // rows x cols: float weights, or int8 ones dequantised at float32
    std::vector<float> bias;       // rows values, or empty
    bool exact = false;            // runs on exact kernels when exact heads are on

    bool isPacked() const { return !packed.data.empty(); }
};

QUORVANITE_API Matrix makeMatrix(const Tensor& weight, const Tensor* bias, Precision precision);
// The tensor's real values: float values as they are, int8 values times their row scale.
QUORVANITE_API std::vector<float> dequantise(const Tensor& tensor);
// The non-empty lines of a text split at "\n"; nothing is trimmed.
QUORVANITE_API std::vector<std::string> splitLines(std::string_view text);

// Builds and checks the prepared network of an artifact; throws
// std::runtime_error on any violation of the artifact contract.
QUORVANITE_API std::shared_ptr<const Segmenter::Prepared> prepareNetwork(const Weights& weights,
                                                                         Precision precision);

struct Segmenter::Prepared {
    struct Conv {
        Matrix weights;  // outChannels x (width * inChannels), tap-major
        std::int32_t inChannels = 0;
        std::int32_t outChannels = 0;
        std::int32_t width = 0;
        std::int32_t dilation = 0;
        std::vector<float> normWeight;
        std::vector<float> normBias;
    };

    struct EncoderLayer {
        Matrix inProjection;
        Matrix outProjection;
        Matrix linear1;
        Matrix linear2;
        std::vector<float> norm1Weight;
        std::vector<float> norm1Bias;
        std::vector<float> norm2Weight;
        std::vector<float> norm2Bias;
    };

    Precision precision = Precision::int8;
    std::vector<float> charEmbeddings;
    std::vector<float> scriptEmbeddings;
    std::vector<float> caseEmbeddings;
    std::int32_t charWidth = 0;
    std::int32_t scriptWidth = 0;
    std::int32_t caseWidth = 0;
    std::int32_t charRows = 0;
    std::int32_t scriptRows = 0;
    std::int32_t caseRows = 0;
    std::int32_t embeddingWidth = 0;
    std::vector<Conv> convs;
    std::int32_t charChannels = 0;
    Matrix project;
    std::vector<float> positions;
    std::vector<float> positionsFromEnd;
    std::vector<float> summary;
    std::int32_t maxPositions = 0;
    std::int32_t summaryTokens = 0;
    std::int32_t tokenChannels = 0;
    std::int32_t heads = 0;
    std::vector<EncoderLayer> layers;
    bool fastNonlinearities = true;
    Matrix splitHidden;
    Matrix splitOutput;
    Matrix typeHead;
    Matrix globalTrunk;
    std::vector<Matrix> globalHeads;
    std::vector<std::string> spanTypes;
    std::vector<GlobalField> globalFields;

    // Inference steps (network_steps.cpp). Inputs and outputs are row-major.
    void applyConv(const Conv& conv, const float* input, std::int32_t positions, float* output) const;
    void attention(const EncoderLayer& layer, std::int32_t rows, float* sequence) const;
    void applyMatrix(const Matrix& matrix, const float* inputs, std::int32_t count, float* outputs) const;
};

}  // namespace quorvanite::model
