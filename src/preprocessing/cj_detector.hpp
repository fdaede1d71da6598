// Decides whether a name's Han and kana characters are Japanese: at once when
// any kana is present, else by the hashed linear model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "preprocessing/cj_decision.hpp"
#include "preprocessing/cj_model.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

struct CjEstimate {
    double probability = 0.0;   // that the text is Japanese
    double threshold = 0.5;     // the probability it is compared against
    bool kanaShortcut = false;  // answered by the presence of kana
};

class QUORVANITE_API ChineseJapaneseDetector {
  public:
    explicit ChineseJapaneseDetector(const std::filesystem::path& path) : model_(path) {}

    // A detector on the same model weights with scratch of its own.
    ChineseJapaneseDetector sharingModel() const { return ChineseJapaneseDetector(model_.sharingWeights()); }

    // The span must be non-empty and hold only Han and kana (invalid argument
    // otherwise).
    CjEstimate evaluateOne(std::span<const std::uint32_t> codePoints);
    CjEstimate evaluate(std::span<const std::uint32_t> codePoints) { return evaluateOne(codePoints); }
    std::vector<CjEstimate> evaluateBatch(std::span<const std::span<const std::uint32_t>> spans);

    std::uint64_t modelFileBytes() const { return model_.modelFileBytes(); }
    std::uint64_t runtimeTableBytes() const { return model_.runtimeTableBytes(); }
    std::size_t scratchBytes() const { return model_.scratchBytes(); }
    const HashedLinearCjModel& model() const { return model_; }

  private:
    explicit ChineseJapaneseDetector(HashedLinearCjModel model) : model_(std::move(model)) {}

    HashedLinearCjModel model_;
};

}  // namespace quorvanite::model::preprocessing
