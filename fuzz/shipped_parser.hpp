// What the parsing fuzz targets share: one parser over the shipped model,
// loaded once per process, and the check that every origin of a record lies
// inside the text it was read from.
#pragma once

#include <cstdint>

#include "fuzz_support.hpp"
#include "quorvanite/parser.hpp"

namespace quorvanite::fuzz {

inline Parser& shippedParser() {
    static Parser instance(modelDirectory());
    return instance;
}

// Origins that name no span (-1, -1) are skipped.
inline void requireOriginsWithin(const ParseResult& result, std::int64_t length) {
    for (const FieldOrigin& origin : result.info.origins) {
        if (origin.begin == -1 && origin.end == -1) continue;
        require(origin.begin >= 0 && origin.begin <= origin.end && origin.end <= length);
    }
}

}  // namespace quorvanite::fuzz
