// The Chinese/Japanese verdict recorded for one name while it is routed.
#pragma once

#include <cstdint>

namespace quorvanite::model::preprocessing {

struct CjDecision {
    bool evaluated = false;     // the name had Han or kana, so the detector was asked
    bool kanaShortcut = false;  // answered by the presence of kana, not by the model
    bool japanese = false;      // probability >= threshold
    double probability = 0.0;
    double threshold = 0.5;
    std::int32_t hanCount = 0;
    std::int32_t kanaCount = 0;
};

}  // namespace quorvanite::model::preprocessing
