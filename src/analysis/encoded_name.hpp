// The network's input for one release name, as built by SegmenterEncoder.
#pragma once

#include <cstdint>
#include <vector>

#include "preprocessing/cj_decision.hpp"

namespace quorvanite::model {

// Code points [start, end) of one word token.
struct TokenRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

struct EncodedName {
    std::vector<std::int32_t> characterIds;      // one per expanded bag
    std::vector<std::int32_t> scriptIds;         // one per expanded bag
    std::vector<std::int32_t> caseIds;           // one per expanded bag
    std::vector<std::int32_t> tokenOfCharacter;  // one per expanded bag; noToken when in no token
    std::int32_t noToken = 1;                    // max(1, number of tokens)
    std::vector<std::int32_t> tokenAnchors;      // one per token: first bag of its first code point
    std::vector<TokenRange> tokenRanges;         // one per token, indices into codePoints
    std::vector<std::uint32_t> codePoints;       // decoded name, one per character
    preprocessing::CjDecision decision;
    float routeMicros = 0.0F;
    float emitMicros = 0.0F;
    float encodeMicros = 0.0F;
};

}  // namespace quorvanite::model
