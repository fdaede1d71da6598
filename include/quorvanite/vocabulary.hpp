// The enumerations every part of the library speaks, and their texts.
//
// Kept apart from the record headers so that the analysis record and the
// release record can both use them without including each other. Include
// "quorvanite/release_info.hpp" to get everything at once.
#ifndef QUORVANITE_VOCABULARY_HPP
#define QUORVANITE_VOCABULARY_HPP

#include <cstdint>
#include <string_view>

#include "quorvanite/export.h"

namespace quorvanite {

// Value enumerations: 0 means the value is not known and has no label.

enum class ResolutionTier : std::uint8_t { none = 0, p480, p720, p1080, p1440, p2160, p4320 };

enum class SourceKind : std::uint8_t {
    none = 0,
    bluRay,
    webDl,
    webRip,
    hdtv,
    dvd,
    cam,
    screener,
    dcp,
    film,
    web,
    hdRip,
};

enum class VideoCodec : std::uint8_t {
    none = 0,
    av1,
    hevc,
    h264,
    xvid,
    mpeg2,
    vp9,
    vc1,
    wmv,
    vvc,
    vp8,
    realVideo,
};

enum class MediumKind : std::uint8_t {
    none = 0,
    video,
    music,
    audiobook,
    book,
    comic,
    software,
    game,
    image,
    subtitle,
    archive,
};

enum class SubtitleFormat : std::uint8_t { none = 0, srt, ass, vobsub, pgs, vtt, smi };

enum class EditionKind : std::uint8_t {
    none = 0,
    imax,
    criterion,
    openMatte,
    remastered,
    unrated,
    uncut,
    uncensored,
    specialEdition,
    deluxe,
    redux,
    extended,
    directorsCut,
    finalCut,
    theatrical,
    despecialized,
    assemblyCut,
    anniversary,
    signature,
    imperial,
    diamond,
    twoInOne,
    preair,
    internal,
    limited,
    untouched,
    dirfix,
    custom,
    widescreen,
    download,
    retail,
    collector,
    final,
    original,
    fix,
    completeEdition,
    unabridged,
    reEncode,
    numberedEdition,
    regional,
    highQuality,
    ultimate,
    censored,
    fanEdit,
    bootleg,
    unofficial,
    bonus,
    festival,
    multiDisc,
    alternateCut,
    shortened,
    leaked,
    colorized,
    fullscreen,
    standard,
    creditless,
    reRecorded,
    commentary,
    explicitContent,
    reissue,
    originalAspectRatio,
    restored,
};

// Verdict enumerations: the classes of the segmenter's whole-name heads.
// 0 means the head gave no known class.

enum class ContentKind : std::uint8_t {
    unknown = 0,
    liveActionMovie,
    liveActionSeries,
    animatedMovie,
    animatedSeries,
    music,
    bookDocument,
    comicManga,
    software,
    game,
    other,
    movie,
    series,
};

enum class AdultKind : std::uint8_t { unknown = 0, no, yes };

enum class AnimeKind : std::uint8_t { unknown = 0, no, yes };

enum class NumberingKind : std::uint8_t { unknown = 0, seasonEpisode, absolute, volume, date, none };

enum class PackScope : std::uint8_t {
    unknown = 0,
    single,
    episodeBatch,
    volume,
    season,
    multiSeason,
    complete
};

enum class SpecialKind : std::uint8_t { unknown = 0, none, ova, special, movie };

// Arithmetic of the network for the whole process.
enum class Accuracy : std::uint8_t { exact = 0, fast = 1 };

// Every field that a value or an origin record can belong to.
enum class Field : std::uint8_t {
    title = 0,
    subtitle,
    alternateTitle,
    episodeTitle,
    year,
    airDate,
    season,
    episode,
    absoluteEpisode,
    packMarker,
    specialMarker,
    quality,
    releaseSource,
    platform,
    edition,
    codec,
    hdr,
    bitDepth,
    remux,
    proper,
    repack,
    aiUpscale,
    hybrid,
    lightEncode,
    threeD,
    downscaled,
    audio,
    audioLanguage,
    subtitleLanguage,
    dualAudio,
    multiAudio,
    multiSubs,
    englishDub,
    hardSubs,
    subtitleFormat,
    releaseGroup,
    siteBanner,
    trackerTag,
    container,
    crc32,
    medium,
    contentKind,
    adultKind,
    numberingKind,
    packScope,
    specialKind,
    franchisePrefix,
    artist,
    album,
    author,
    version,
    architecture,
    volume,
    issue,
    chapter,
};

// Span classes of the segmenter. The order is fixed by the model format, not
// alphabetical: seasonEpisodeMarker came last.
enum class SpanType : std::uint8_t {
    unknown = 0,
    main,
    alt,
    subtitlePart,
    franchisePrefix,
    episodeTitle,
    packMarker,
    specialMarker,
    year,
    edition,
    resolution,
    frameSize,
    sourceType,
    platform,
    codec,
    bitDepth,
    hdr,
    audioCodec,
    audioFeature,
    audioChannels,
    audioLanguage,
    subtitleLanguage,
    dualAudioTag,
    hardsubTag,
    releaseGroup,
    siteBanner,
    trackerTag,
    seasonMarker,
    episodeMarker,
    volumeMarker,
    container,
    fileExtension,
    sizeTag,
    crc32,
    other,
    outside,  // "O": text outside every span
    seasonEpisodeMarker,
};

// Labels of the value enumerations, as static text. Value 0 and values outside
// the enumeration give an empty view whose data pointer is null.
QUORVANITE_API std::string_view label(ResolutionTier value) noexcept;
QUORVANITE_API std::string_view label(SourceKind value) noexcept;
QUORVANITE_API std::string_view label(VideoCodec value) noexcept;
QUORVANITE_API std::string_view label(MediumKind value) noexcept;
QUORVANITE_API std::string_view label(SubtitleFormat value) noexcept;
QUORVANITE_API std::string_view label(EditionKind value) noexcept;

// Key of a field ("release_group"); an empty, null view outside the enumeration.
QUORVANITE_API std::string_view fieldName(Field field) noexcept;

// Key of a span type ("resolution", "MAIN"); "unknown" for 0 and values outside
// the enumeration.
QUORVANITE_API std::string_view spanTypeName(SpanType type) noexcept;

}  // namespace quorvanite

#endif  // QUORVANITE_VOCABULARY_HPP
