// What a single path part says on its own: a season folder, a known file
// extension, or a file name too thin to name its release.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvanite {

// "Season 07", "Saison 6", "Staffel 2", "Series 3", "S03", "Specials" (0).
std::optional<std::int32_t> seasonOfFolder(std::string_view folder);

// The file name without a known media, subtitle or disc extension.
std::string_view fileStem(std::string_view file);

enum class ThinName : std::uint8_t {
    no,
    hash,          // hexadecimal or random letters and digits
    abbreviation,  // a lower-case scene short form, "grp-show-1080p"
    sample,        // a sample of the release
    discFile,      // VTS_01_1, 00000, VIDEO_TS
    episodeLabel,  // "Ep. 02 - Title", "02 - Title", "S01E02": no series title
    language,      // "English", "2_English", "eng.forced"
    extra,         // anything in an extras folder: it belongs to the release above
    obfuscated,    // a bare title unlike the release folder's ("abc", "obfuscated_8d7c")
};

// Whether the file name (without extension) says too little to name its
// release; judged from the text alone.
ThinName thinName(std::string_view stem);

}  // namespace quorvanite
