// Video codec, HDR format and colour bit depth of a span's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/value_helpers.hpp"
#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::convert {

enum class HdrFormat : std::uint8_t { sdr = 0, hlg = 1, hdr10 = 2, hdr10Plus = 3, dolbyVision = 4 };

// "SDR", "HLG", "HDR10", "HDR10+" or "DV"; empty for any other value.
QUORVANITE_API std::string_view hdrFormatLabel(HdrFormat format) noexcept;

struct HdrMatch {
    HdrFormat format = HdrFormat::sdr;
    std::string label;  // empty when nothing was found
    std::string text;
    std::int32_t start = -1;  // byte span of the words, end exclusive
    std::int32_t end = -1;
};

// The codec a token names; none when it names no known codec.
QUORVANITE_API VideoCodec codecValue(std::string_view token);

// The HDR format the text states, with the words that state it.
QUORVANITE_API HdrMatch hdrValue(std::string_view text);

// A stated colour depth: label "8bit", "10bit" or "12bit", or empty.
QUORVANITE_API SpellingMatch bitDepthIn(std::string_view text);

}  // namespace quorvanite::convert
