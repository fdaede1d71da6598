// The parsed record of one release name, where its values came from, and what
// one parse returns.
#ifndef QUORVANITE_RELEASE_INFO_HPP
#define QUORVANITE_RELEASE_INFO_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quorvanite/analysis.hpp"
#include "quorvanite/export.h"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite {

// A date read from the name; year 0 means there is none.
struct ReleaseDate {
    std::int16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
};

// One value recorded by the mapping and the text of the name it came from.
// Verdict origins have no text and begin = end = -1.
struct QUORVANITE_API FieldOrigin {
    Field field = Field::title;
    std::string value;
    std::string text;
    std::int32_t begin = -1;
    std::int32_t end = -1;
    float confidence = 0.0f;
    bool unresolved = false;  // a span origin whose value came out empty
};

struct QUORVANITE_API ReleaseInfo {
    std::string name;  // the input after trimming
    MediumKind medium = MediumKind::none;
    std::string container;
    std::string title;
    std::string episodeTitle;
    std::vector<std::string> alternativeTitles;
    std::string franchisePrefix;
    std::optional<std::int32_t> year;
    ReleaseDate airDate;
    ResolutionTier screenSize = ResolutionTier::none;
    SourceKind source = SourceKind::none;
    std::string platform;
    bool proper = false;
    bool repack = false;
    std::int32_t revision = 1;
    std::int32_t realCount = 0;
    EditionKind edition = EditionKind::none;
    std::vector<EditionKind> editions;  // ascending by value
    VideoCodec videoCodec = VideoCodec::none;
    std::string audioCodec;
    std::string audioChannels;
    std::string audioProfile;
    std::string hdr;
    std::string releaseGroup;
    std::vector<std::string> releaseGroups;
    std::optional<std::int32_t> season;
    std::optional<std::int32_t> seasonEnd;
    std::optional<std::int32_t> episode;
    std::optional<std::int32_t> episodeEnd;
    std::optional<std::int32_t> absoluteEpisode;
    std::optional<std::int32_t> absoluteEpisodeEnd;
    std::optional<std::int32_t> episodeCount;
    bool pack = false;
    bool special = false;
    bool complete = false;
    bool hdr10 = false;
    bool dolbyVision = false;
    bool hdr10Plus = false;
    bool hlg = false;
    bool remux = false;
    bool aiUpscale = false;
    bool tenBit = false;
    bool hybrid = false;
    bool lightEncode = false;
    bool threeD = false;
    bool downscaled = false;
    bool dualAudio = false;
    bool englishDub = false;
    bool multiAudio = false;
    bool multiSubs = false;
    bool hardSubs = false;
    SubtitleFormat subtitleFormat = SubtitleFormat::none;
    std::vector<std::string> audioLanguages;
    std::vector<std::string> subtitleLanguages;
    bool anime = false;
    bool hasTitle = false;
    bool fallback = false;  // title and year came from the parser's fallback
    ContentKind contentKind = ContentKind::unknown;
    NumberingKind numberingKind = NumberingKind::unknown;
    PackScope packScope = PackScope::unknown;
    SpecialKind specialKind = SpecialKind::unknown;
    AdultKind adultKind = AdultKind::unknown;
    float contentConfidence = 0.0f;
    float animeConfidence = 0.0f;
    float numberingConfidence = 0.0f;
    float packConfidence = 0.0f;
    float specialConfidence = 0.0f;
    float adultConfidence = 0.0f;
    std::vector<FieldOrigin> origins;  // in the order recorded

    // Fields of music, books, comics, software and games.
    std::string artist;        // the performing artist; "VA" for various artists
    std::string album;
    std::string author;
    std::string version;       // without a leading v
    std::string architecture;  // x64, x86, ARM64, ...
    std::optional<std::int32_t> volume;
    std::optional<std::int32_t> issue;
    std::optional<std::int32_t> chapter;

    // The estimated probability that every core field stated here is right,
    // and whether it falls below the threshold the model directory ships
    // (certainty.bin). A directory without that file gives 0 and false.
    float certainty = 0.0f;
    bool needsReview = false;
};

// What one parse returns: the record and the analysis it was made from.
struct QUORVANITE_API ParseResult {
    ReleaseInfo info;
    Analysis analysis;
};

// The first origin of the field in list order, or null. The pointer is valid
// while the record is neither changed nor destroyed.
QUORVANITE_API const FieldOrigin* originOf(const ReleaseInfo& info, Field field) noexcept;

}  // namespace quorvanite

#endif  // QUORVANITE_RELEASE_INFO_HPP
