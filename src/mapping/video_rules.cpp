// Resolution, source, platform, codec, bit-depth and HDR spans, the scan for a
// stereoscopic layout after the title, and the HDR summary.
#include <string>

#include "convert/audio.hpp"
#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/containers_platforms_subtitles.hpp"
#include "convert/resolution_source.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/release_tag_patterns.hpp"
#include "mapping/rules.hpp"

namespace quorvanite::model {

namespace {

using convert::HdrFormat;

// Higher is preferred: Dolby Vision, then HDR10+, then HLG, then HDR10.
std::int32_t hdrRank(HdrFormat format) {
    switch (format) {
        case HdrFormat::hlg:
            return 2;
        case HdrFormat::hdr10:
            return 1;
        case HdrFormat::hdr10Plus:
            return 3;
        case HdrFormat::dolbyVision:
            return 4;
        default:
            return 0;
    }
}

void setHdrFlag(ReleaseInfo& info, HdrFormat format) {
    switch (format) {
        case HdrFormat::hlg:
            info.hlg = true;
            break;
        case HdrFormat::hdr10:
            info.hdr10 = true;
            break;
        case HdrFormat::hdr10Plus:
            info.hdr10Plus = true;
            break;
        case HdrFormat::dolbyVision:
            info.dolbyVision = true;
            break;
        default:
            break;
    }
}

// On equal rank the format seen first stays.
void considerHdr(MappingState& state, HdrFormat format) {
    const std::int32_t rank = hdrRank(format);
    if (rank > state.bestHdrRank) {
        state.bestHdrFormat = format;
        state.bestHdrRank = rank;
    }
}

// "1080p to 720p", "1080p -> 720p": a source size written down to a lower one.
bool isDownscaleFrom(const MappingState& state, const SegmentedSpan& span, ResolutionTier tier) {
    const std::int32_t gapStart = state.lastResolutionEnd;
    if (gapStart < 0 || tier == ResolutionTier::none || tier >= state.info.screenSize) return false;
    if (span.begin < gapStart || span.begin - gapStart > 8) return false;
    static const text::Regex isDownscaleConnective(R"(^[ ._\-]*(?:to|->|>)[ ._\-]*$)", true);
    const std::string_view gap = state.name.substr(static_cast<std::size_t>(gapStart),
                                                   static_cast<std::size_t>(span.begin - gapStart));
    return matches(gap, isDownscaleConnective);
}

// Three digits in a row: a number of lines or a width, not "4K" or "FHD".
bool statesSizeInDigits(std::string_view text) {
    int run = 0;
    for (const char c : text) {
        run = text::isAsciiDigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run == 3) return true;
    }
    return false;
}

void mapResolution(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    const ResolutionTier tier = convert::resolutionValue(text);
    // "[斗罗大陆][2018][260][AVC]": a number alone in its bracket that is no
    // frame height, while no span gives an episode, is the episode.
    // "E220.240421": the air date after the episode, as an "other" span reads it.
    if (tier == ResolutionTier::none && text.size() == kAirDateDigits && state.lastEpisodeMarkerEnd >= 0 &&
        span.begin == state.lastEpisodeMarkerEnd + 1 && convert::allAsciiDigits(text))
        return mapOtherSpan(state, span, text);
    if (tier == ResolutionTier::none && !state.episodeSpanPresent && !state.episodeSeen && text.size() <= 4 &&
        convert::allAsciiDigits(text) && fillsItsBracket(state.name, span)) {
        SegmentedSpan episode = span;
        episode.type = SpanType::episodeMarker;
        return mapEpisodeMarkerSpan(state, episode, text);
    }
    if (isDownscaleFrom(state, span, tier)) {
        info.screenSize = tier;
        info.downscaled = true;
        state.screenSizeFromDigits = state.screenSizeFromDigits || statesSizeInDigits(text);
        state.builder.record(Field::downscaled, "yes", span, text);
    } else if (tier != ResolutionTier::none) {
        // A size in digits outranks one a word gives ("4K ... 1080p", "720p
        // ... FHD"); among sizes of one kind the highest tier wins.
        const bool digits = statesSizeInDigits(text);
        if (digits && !state.screenSizeFromDigits) {
            info.screenSize = tier;
            state.screenSizeFromDigits = true;
        } else if (digits == state.screenSizeFromDigits && tier > info.screenSize) {
            info.screenSize = tier;
        }
    }

    // A connective the span swallowed ("1080p to") belongs to the gap before
    // the next size. Every connective ends in "o" or ">".
    static const text::Regex trailingConnective(R"([ ._\-]*(?:to|->|>)$)", true);
    state.lastResolutionEnd = span.end;
    const text::Match connective =
        convert::mayEndWithAnyOf(text, "oO>") ? trailingConnective.match(text) : text::Match{};
    if (connective.matched) {
        state.lastResolutionEnd -= static_cast<std::int32_t>(text.size() - connective.capturedStart(0));
    }
    state.builder.record(Field::quality, std::string(label(tier)), span, text);
}

void keepFirstCodec(ReleaseInfo& info, VideoCodec codec) {
    if (codec != VideoCodec::none && info.videoCodec == VideoCodec::none) info.videoCodec = codec;
}

void mapSource(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    const convert::SourceReadings readings = convert::sourceReadings(text);
    const SourceKind source = readings.source;
    const bool bareUhd = readings.bareUhd;
    // A bare UHD mark gives way to the next specific source.
    if (source != SourceKind::none &&
        (info.source == SourceKind::none || (state.sourceFromBareUhd && !bareUhd))) {
        info.source = source;
        state.sourceFromBareUhd = bareUhd;
    }

    // "WEB-DLx264", "HDTVx264": a codec written onto the source.
    if (text.size() > 4) {
        const std::string_view tail = text.substr(text.size() - 4);
        if (convert::isAnyWithoutCase(tail, {"x264", "x265", "h264", "h265"})) keepFirstCodec(info, convert::codecValue(tail));
    }
    const bool remux = readings.remux;
    const bool lightEncode = readings.lightEncode;
    if (remux) info.remux = true;
    if (lightEncode) info.lightEncode = true;
    if (matches(text, isHybrid())) info.hybrid = true;

    const convert::SourceExtras& extras = readings.extras;
    if (extras.resolution != ResolutionTier::none && info.screenSize == ResolutionTier::none) {
        info.screenSize = extras.resolution;
    }
    if (extras.hdr) info.hdr10 = true;
    if (extras.dolbyVision) info.dolbyVision = true;
    if (extras.dolbyVision) {
        considerHdr(state, HdrFormat::dolbyVision);
    } else if (extras.hdr) {
        considerHdr(state, HdrFormat::hdr10);
    }

    std::string value;
    if (source != SourceKind::none) {
        value = label(source);
    } else if (remux) {
        value = "remux";
    } else if (lightEncode) {
        value = "light encode";
    }
    state.builder.record(Field::releaseSource, std::move(value), span, text);
}

void mapPlatform(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string platform = convert::platformValue(text);
    if (state.info.platform.empty()) state.info.platform = platform;
    state.builder.record(Field::platform, std::move(platform), span, text);
}

void mapCodec(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const VideoCodec codec = convert::codecValue(text);
    keepFirstCodec(state.info, codec);
    if (convert::bitDepthIn(text).label == "10bit") state.info.tenBit = true;
    state.builder.record(Field::codec, std::string(label(codec)), span, text);
}

// Two numbers of two to four digits joined by a dash, the second greater.
bool isEpisodeRun(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash < 2 || dash > 4 || text.size() - dash - 1 < 2 || text.size() - dash - 1 > 4) return false;
    const std::string_view first = text.substr(0, dash);
    const std::string_view last = text.substr(dash + 1);
    return convert::allAsciiDigits(first) && convert::allAsciiDigits(last) && integer(first) < integer(last);
}

void mapBitDepth(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    std::string value = convert::bitDepthIn(text).label;
    if (value == "10bit") info.tenBit = true;
    keepFirstCodec(info, convert::codecValue(text));
    // "FLAC24-bit": an audio codec written onto the depth.
    if (value.empty() && info.audioCodec.empty()) {
        if (const std::string codec = convert::audioCodecValue(text); !codec.empty() && codec != "Atmos") {
            SegmentedSpan audio = span;
            audio.type = SpanType::audioCodec;
            mapAudioSpan(state, audio, text);
        }
    }
    // Bit-depth spans also catch audio sample depths and 32/64-bit builds.
    if (value.empty()) {
        if (convert::statesAudioSampleDepth(text)) {
            value = "audio sample depth";
        } else if (convert::statesSoftwareBitness(text)) {
            value = "software bitness";
            if (info.medium == MediumKind::none) info.medium = MediumKind::software;
        } else if (!state.episodeSeen && isEpisodeRun(text)) {
            // "Naruto (001-220)": a run of episodes, whose zero-padded digits
            // the segmenter took for a depth.
            SegmentedSpan episodes = span;
            episodes.type = SpanType::episodeMarker;
            return mapEpisodeMarkerSpan(state, episodes, text);
        }
    }
    state.builder.record(Field::bitDepth, std::move(value), span, text);
}

void mapHdr(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    convert::HdrMatch hdr = convert::hdrValue(text);
    if (hdr.format != HdrFormat::sdr) {
        considerHdr(state, hdr.format);
        setHdrFlag(state.info, hdr.format);
    }
    state.builder.record(Field::hdr, std::move(hdr.label), span, text);
}

// A year that the segmenter joined to the source after it ("2012.R5") is
// read as the year, and the rest as the source.
void mapSourceSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    constexpr std::size_t kYearDigits = 4;
    const bool leadingYear =
        text.size() > kYearDigits + 1 && (text.starts_with("19") || text.starts_with("20")) &&
        convert::allAsciiDigits(text.substr(2, kYearDigits - 2)) &&
        (text[kYearDigits] == '.' || text[kYearDigits] == ' ' || text[kYearDigits] == '_');
    if (mappedAsDashedSource(state, span, text)) return;
    if (mappedAsLanguageName(state, span, text)) return;
    if (!leadingYear) return mapSource(state, span, text);
    SegmentedSpan year = span;
    year.end = span.begin + static_cast<std::int32_t>(kYearDigits);
    mapYearSpan(state, year, text.substr(0, kYearDigits));
    SegmentedSpan rest = span;
    rest.begin = span.begin + static_cast<std::int32_t>(kYearDigits + 1);
    mapSource(state, rest, text.substr(kYearDigits + 1));
}

}  // namespace

void mapVideoSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::resolution:
        case SpanType::frameSize:
            return mapResolution(state, span, text);
        case SpanType::sourceType:
            return mapSourceSpan(state, span, text);
        case SpanType::platform:
            return mapPlatform(state, span, text);
        case SpanType::codec:
            if (isTrackerSeasonTag(text)) {
                // "TV-3" beside "ТВ-3": the season, not a codec.
                SegmentedSpan season = span;
                season.type = SpanType::seasonMarker;
                return mapSeasonMarkerSpan(state, season, text);
            }
            if (holdsEastAsianText(text) && convert::codecValue(text) == VideoCodec::none) {
                // "满江红-2023_HD国语中字": a Chinese language tag taken for a codec.
                SegmentedSpan language = span;
                language.type = SpanType::subtitleLanguage;
                return mapSubtitleSpan(state, language, text);
            }
            return mapCodec(state, span, text);
        case SpanType::bitDepth:
            return mapBitDepth(state, span, text);
        case SpanType::hdr:
            return mapHdr(state, span, text);
        default:
            return;
    }
}

void scanStereoscopicLayout(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (info.threeD || state.lastTitleEnd < 0 ||
        static_cast<std::size_t>(state.lastTitleEnd) >= state.name.size()) {
        return;
    }
    // Only the unambiguous layouts: a bare SBS, OU or TAB after the title may
    // be a word.
    static const text::Regex layout(
        R"((?:^|[ ._\-])(3D|(?:Half|Full)[ ._-]?SBS|HSBS|(?:Half|Full)[ ._-]?OU|HOU)(?=$|[ ._\-]))", true);
    const auto offset = static_cast<std::size_t>(state.lastTitleEnd);
    const std::string_view rest = state.name.substr(offset);
    // Every layout holds "3d", "sbs" or "ou".
    if (isAsciiText(rest) && !containsAsciiWithoutCase(rest, {"3d", "sbs", "ou"})) return;
    const text::Match found = layout.match(rest);
    if (!found.matched) return;
    info.threeD = true;
    state.builder.record(Field::threeD, "yes",
                         scannedSpan(offset + found.capturedStart(1), offset + found.capturedEnd(1)),
                         found.captured(1));
}

void settleHdr(MappingState& state) {
    setHdrFlag(state.info, state.bestHdrFormat);
    state.info.hdr = std::string(convert::hdrFormatLabel(state.bestHdrFormat));
}

}  // namespace quorvanite::model
