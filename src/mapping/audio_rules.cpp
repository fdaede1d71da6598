// Audio codec, feature, channel, language and dual-audio spans, and the audio
// values written when the mapping ends.
#include <algorithm>
#include <string>
#include <vector>

#include "convert/audio.hpp"
#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/containers_platforms_subtitles.hpp"
#include "convert/languages.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"

namespace quorvanite::model {

namespace {

void keepFirst(std::string& kept, const std::string& value) {
    if (kept.empty()) kept = value;
}

void mapAudioCodec(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string codec(text);
    // The plus of DD+ often falls just outside the span.
    const auto end = static_cast<std::size_t>(span.end);
    if (end < state.name.size() && state.name[end] == '+') codec += '+';
    std::string value = convert::audioCodecValue(codec);
    if (value.empty()) {
        // A video codec's spelling that the segmenter took for audio ("mpg2").
        if (convert::codecValue(text) != VideoCodec::none) {
            SegmentedSpan codec = span;
            codec.type = SpanType::codec;
            return mapVideoSpan(state, codec, text);
        }
    }
    keepFirst(state.keptAudioCodec, value);
    state.builder.record(Field::audio, std::move(value), span, text);
}

// Whether nothing but a known file extension follows the span.
bool endsTheName(std::string_view name, const SegmentedSpan& span) {
    const std::string_view after = name.substr(static_cast<std::size_t>(span.end));
    return after.empty() || (after.front() == '.' && !convert::containerValue(after.substr(1)).empty() &&
                             after.find_first_of(" -_[]()", 1) == std::string_view::npos);
}

// A group the segmenter joined to the audio codec that ends the name
// ("AAC-QRips") is read as the group; codec words after a dash (DTS-HD,
// DD-EX, TrueHD-Atmos) stay with the codec.
void mapAudioCodecSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    constexpr std::size_t kShortestGroup = 3;
    const std::size_t dash = text.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || text.size() - dash - 1 < kShortestGroup ||
        !state.info.releaseGroup.empty() || !endsTheName(state.name, span))
        return mapAudioCodec(state, span, text);
    const std::string_view codec = text.substr(0, dash);
    const std::string_view group = text.substr(dash + 1);
    const std::string codecValue = convert::audioCodecValue(codec);
    if (codecValue.empty() || codecValue != convert::audioCodecValue(text) ||
        !convert::audioCodecValue(group).empty() || !convert::audioProfileValue(group).empty())
        return mapAudioCodec(state, span, text);
    SegmentedSpan codecSpan = span;
    codecSpan.end = span.begin + static_cast<std::int32_t>(dash);
    mapAudioCodec(state, codecSpan, codec);
    SegmentedSpan groupSpan = span;
    groupSpan.type = SpanType::releaseGroup;
    groupSpan.begin = codecSpan.end + 1;
    mapGroupSpan(state, groupSpan, group);
}

void mapAudioFeature(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string profile = convert::audioProfileValue(text);
    keepFirst(state.keptAudioProfile, profile);
    state.builder.record(Field::audio, std::move(profile), span, text);
}

void mapAudioChannels(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string channels = convert::audioChannelsValue(text);
    keepFirst(state.keptAudioChannels, channels);
    state.builder.record(Field::audio, std::move(channels), span, text);
}

void mapAudioLanguage(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex hasMultiAudioTag(R"(\b(?:Multi[ ._-]?Audio|MULTi(?![ ._-]?Sub))\b)", true);
    static const text::Regex isBareDubTag(R"(^[\[\(]?\s*dub(?:bed)?\s*[\]\)]?$)", true);
    static const text::Regex isDubTag("dub(?:bed)?(?:$|[^a-z])", true);

    ReleaseInfo& info = state.info;
    const std::vector<std::string> codes = convert::languageCodesOfToken(text);
    for (const std::string& code : codes) appendUnique(info.audioLanguages, code);

    // German scene names tag a release with more audio tracks than German
    // and the original "ML" (multi-language); the second one is English.
    const bool germanMultiLanguage = codes.empty() && text == "ML" &&
        std::find(info.audioLanguages.begin(), info.audioLanguages.end(), "deu") != info.audioLanguages.end();
    if (germanMultiLanguage) appendUnique(info.audioLanguages, "eng");

    bool bare = false;
    if (codes.empty()) {
        if (matches(text, hasMultiAudioTag)) info.multiAudio = true;
        bare = matches(text, isBareDubTag);
    }
    // A dub tag alone ([Dub]) means an English dub; with languages, only an
    // English one does.
    if (matches(text, isDubTag)) {
        const bool english = std::find(codes.begin(), codes.end(), "eng") != codes.end();
        if (english || (codes.empty() && bare)) info.englishDub = true;
    }

    std::string value;
    if (!codes.empty()) {
        value = join(codes, "/");
    } else if (germanMultiLanguage) {
        value = "eng";
    } else if (info.multiAudio) {
        value = "multi audio";
    } else if (bare) {
        value = "english dub";
    }
    state.builder.record(Field::audioLanguage, std::move(value), span, text);
}

void mapDualAudio(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    state.info.dualAudio = true;
    if (containsInsensitive(text, "dub") && containsInsensitive(text, "eng")) state.info.englishDub = true;
    state.builder.record(Field::dualAudio, "yes", span, text);
}

}  // namespace

void mapAudioSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::audioCodec:
            return mapAudioCodecSpan(state, span, text);
        case SpanType::audioFeature:
            return mapAudioFeature(state, span, text);
        case SpanType::audioChannels:
            return mapAudioChannels(state, span, text);
        case SpanType::audioLanguage:
            if (mappedInSubtitleList(state, span, text)) return;
            if (mappedAsLanguageTag(state, span, text)) return;
            if (isChineseSubtitleCode(text)) {
                // "[CHT]" names the subtitles' script, not a spoken language.
                SegmentedSpan subtitles = span;
                subtitles.type = SpanType::subtitleLanguage;
                return mapSubtitleSpan(state, subtitles, text);
            }
            return mapAudioLanguage(state, span, text);
        case SpanType::dualAudioTag:
            return mapDualAudio(state, span, text);
        default:
            return;
    }
}

// The kept values are normalised once more; more than two audio languages
// make a multi-audio release even without a tag.
void settleAudio(MappingState& state) {
    ReleaseInfo& info = state.info;
    info.audioCodec = convert::audioCodecValue(state.keptAudioCodec);
    info.audioChannels = convert::audioChannelsValue(state.keptAudioChannels);
    info.audioProfile = state.keptAudioProfile;
    if (info.audioLanguages.size() > 2) info.multiAudio = true;
}

}  // namespace quorvanite::model
