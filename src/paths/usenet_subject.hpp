// Usenet posts name a release inside a subject line:
// [#alt.binaries.teevee@efnet][123456] Show.S01E02.720p.HDTV.x264-GROUP [01/25] - "show.102.sfv" yEnc
// The release is the part before the part counter; the channel, post number and
// file name around it are no part of it.
#pragma once

#include <optional>
#include <string_view>

#include "api/encoded_name.hpp"

namespace quorvanite {

// The release named by a Usenet subject (a line that says yEnc and counts its
// parts), with the way back to the subject's offsets; empty for other names.
std::optional<DecodedName> usenetRelease(std::string_view subject);

}  // namespace quorvanite
