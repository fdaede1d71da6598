// Audio codec, channel layout and profile of a span's text, and whether the
// text states an audio sample depth.
#pragma once

#include <string>
#include <string_view>

#include "quorvanite/export.h"

namespace quorvanite::convert {

// "TrueHD", "DTS-HD MA", "DTS:X", "DTS", "DDP", "DD", "AAC", "FLAC", "OPUS",
// "VORBIS", "ALAC", "PCM", "MP3", "WMA", "APE", "MP2", "Atmos" (only when no
// codec is named) or empty.
QUORVANITE_API std::string audioCodecValue(std::string_view text);

// A layout such as "5.1" or "2.0"; counts of channels become the usual layout
// (6CH gives 5.1). Other texts come back upper-cased.
QUORVANITE_API std::string audioChannelsValue(std::string_view text);

// "Atmos", "DTS:X", "Auro-3D" or empty.
QUORVANITE_API std::string audioProfileValue(std::string_view text);

// The text states a sample depth such as 24bit or 24-96.
QUORVANITE_API bool statesAudioSampleDepth(std::string_view text);

}  // namespace quorvanite::convert
