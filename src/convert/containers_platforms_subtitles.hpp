// File extensions, streaming platforms, subtitle formats and flags, software
// bitness and checksum tokens.
#pragma once

#include <string>
#include <string_view>

#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::convert {

// The medium of a known extension (any case); none for unknown ones and for
// the extensions that carry no medium (nfo, sfv, torrent).
QUORVANITE_API MediumKind mediumOfContainer(std::string_view extension);

// The lower-case extension of a file name or bare extension when it carries a
// medium, else empty.
QUORVANITE_API std::string containerValue(std::string_view text);

// The canonical tag of a streaming platform; an unknown tag comes back
// upper-cased without spaces.
QUORVANITE_API std::string platformValue(std::string_view text);

QUORVANITE_API SubtitleFormat subtitleFormatValue(std::string_view text);

// The text says nothing but a subtitle format or marker (SRT, 2xSRT, Soft.Subs).
QUORVANITE_API bool statesSubtitlesOnly(std::string_view text);
// The text says there are several subtitle tracks (Multi-Subs, SRTx3).
QUORVANITE_API bool statesSeveralSubtitles(std::string_view text);
// The text states a 32- or 64-bit build (x64, 32bit).
QUORVANITE_API bool statesSoftwareBitness(std::string_view text);

// Exactly eight hexadecimal digits, with nothing else but brackets and
// separators around or between them.
QUORVANITE_API bool isChecksum(std::string_view text);

}  // namespace quorvanite::convert
