// Resolution tier of a resolution span and source kind of a source token.
#pragma once

#include <string_view>

#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::convert {

// What a compound source token such as UHDR says beyond the source itself.
struct SourceExtras {
    ResolutionTier resolution = ResolutionTier::none;
    bool hdr = false;
    bool dolbyVision = false;
};

// The highest tier among every size the text states (dimensions, scan lines,
// 4K-style words, k-notation, bare line counts); none when it states none.
QUORVANITE_API ResolutionTier resolutionValue(std::string_view text);

// The source a token names (BluRay, WEB-DL, HDTV, ...); none when unknown.
QUORVANITE_API SourceKind sourceValue(std::string_view token);

QUORVANITE_API bool sourceTokenIsRemux(std::string_view token);
QUORVANITE_API bool sourceTokenIsLightEncode(std::string_view token);
// The token is a bare ultra-HD mark (UHD, 4K, ...), which says less about the
// source than a specific one.
QUORVANITE_API bool sourceTokenIsBareUhd(std::string_view token);
QUORVANITE_API SourceExtras sourceTokenExtras(std::string_view token);

// All of the above for one token, which is cleaned once.
struct SourceReadings {
    SourceKind source = SourceKind::none;
    bool remux = false;
    bool lightEncode = false;
    bool bareUhd = false;
    SourceExtras extras;
};
QUORVANITE_API SourceReadings sourceReadings(std::string_view token);

}  // namespace quorvanite::convert
