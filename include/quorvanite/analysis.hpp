// Everything the segmentation network said about one name.
#ifndef QUORVANITE_ANALYSIS_HPP
#define QUORVANITE_ANALYSIS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite {

// One typed span of the analysed name; offsets are bytes, end exclusive.
struct QUORVANITE_API SegmentedSpan {
    SpanType type = SpanType::unknown;
    std::string typeName;  // as the network's schema spells it
    std::int32_t begin = 0;
    std::int32_t end = 0;
    float confidence = 0.0f;
};

// One whole-name verdict; an empty label means the head was not produced.
struct QUORVANITE_API SegmentedField {
    std::string label;
    float confidence = 0.0f;
    float margin = 0.0f;  // confidence less the runner-up class's probability
};

// How decided the network was over the whole name, for the certainty
// estimate; 1 is fully decided, 0 a coin toss.
struct QUORVANITE_API SegmentationDoubt {
    float boundaryMargin = 1.0f;  // least |2p - 1| over the tokens' span-start probabilities
    float typeMargin = 1.0f;      // least gap between a token's two likeliest span types
    float meanTypeMargin = 1.0f;
    std::int32_t undecidedBoundaries = 0;  // tokens whose span-start probability is within 0.2 to 0.8
    std::int32_t unlabelledTokens = 0;     // tokens whose likeliest type is no span at all
    // The same margins at the edges and inside of the title and the group,
    // where a misplaced boundary costs a field: tokens whose likeliest type is
    // the title (or the group) and the tokens beside them.
    float titleBoundaryMargin = 1.0f;
    float titleTypeMargin = 1.0f;
    float groupBoundaryMargin = 1.0f;
    float groupTypeMargin = 1.0f;
};

// A default-constructed Analysis is the empty analysis of a name that was
// never run through the network.
struct QUORVANITE_API Analysis {
    bool segmented = false;
    std::vector<SegmentedSpan> spans;

    SegmentedField contentKindVerdict;
    SegmentedField adultVerdict;
    SegmentedField numberingKindVerdict;
    SegmentedField packScopeVerdict;
    SegmentedField specialKindVerdict;
    SegmentedField animeVerdict;  // empty when the network has only five heads
    SegmentationDoubt doubt;

    ContentKind contentKind = ContentKind::unknown;
    AdultKind adultKind = AdultKind::unknown;
    bool anime = false;
    NumberingKind numberingKind = NumberingKind::unknown;
    PackScope packScope = PackScope::unknown;
    SpecialKind specialKind = SpecialKind::unknown;

    bool chineseJapaneseEvaluated = false;
    bool chineseJapaneseJapanese = false;
    float chineseJapaneseProbability = 0.0f;

    std::string kernelPath;
    bool kernelDemoted = false;

    std::int32_t tokenCount = 0;
    // Stage timings: read from the clock only when asked for (the batch
    // parser's workers do by default, a single parser's thread does not),
    // else zero. See model/stage_timing.hpp.
    float encodeMicros = 0.0f;
    float runMicros = 0.0f;
    float convolutionMicros = 0.0f;
    float matrixMicros = 0.0f;
    float attentionMicros = 0.0f;
};

}  // namespace quorvanite

#endif  // QUORVANITE_ANALYSIS_HPP
