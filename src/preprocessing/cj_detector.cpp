/*
 * Checks a span of Chinese or Japanese characters, answers at once if it holds kana, and otherwise
 * turns the linear model's integer score into a probability.
 */
#include "preprocessing/cj_detector.hpp"

#include <cmath>
#include <stdexcept>

#include "preprocessing/script_ranges.hpp"

namespace quorvanite::model::preprocessing {
namespace {

// The logistic function in the form that neither overflows nor loses the
// small probabilities of large negative arguments.
double logistic(double x) {
    if (x >= 0) return 1.0 / (1.0 + std::exp(-x));
    const double e = std::exp(x);
    return e / (1.0 + e);
}

// The scale turns integer units into a logit; a sum of 0 gives a probability of 0.5.
double logitProbability(std::int32_t weightUnits, float scale) {
    const float logit = static_cast<float>(weightUnits) * scale;
    return logistic(static_cast<double>(logit));
}

}  // namespace

CjEstimate ChineseJapaneseDetector::evaluateOne(std::span<const std::uint32_t> codePoints) {
    if (codePoints.empty())
        throw std::invalid_argument("ChineseJapaneseDetector requires a non-empty CJ span");
    bool sawKana = false;
    for (const std::uint32_t c : codePoints) {
        if (isKana(c)) {
            sawKana = true;
        } else if (!isHan(c)) {
            throw std::invalid_argument("ChineseJapaneseDetector accepts only Han, Hiragana, and Katakana");
        }
    }
    // Tested only after the loop, so a character of another script throws even when kana came
    // before it.
    if (sawKana) return {1.0, 0.5, true};
    const CjScore score = model_.score(codePoints);
    // Sum and threshold pass through the same conversion, so they stay comparable as
    // probabilities.
    return {logitProbability(score.sum, score.scale), logitProbability(score.threshold, score.scale), false};
}

std::vector<CjEstimate> ChineseJapaneseDetector::evaluateBatch(
    std::span<const std::span<const std::uint32_t>> spans) {
    std::vector<CjEstimate> estimates;
    estimates.reserve(spans.size());
    for (const auto span : spans) estimates.push_back(evaluateOne(span));
    return estimates;
}

}  // namespace quorvanite::model::preprocessing
