// Audio codec, feature, channel, language and dual-audio spans, and the audio
// values written when the mapping ends.
#include <algorithm>
#include <string>
#include <vector>

#include "convert/audio.hpp"
#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/languages.hpp"
#include "model/mapping/helpers.hpp"
#include "model/mapping/rules.hpp"

namespace quorvanite::model {

namespace {

// The first non-empty value wins. An empty one leaves the slot open, so a span that could not be
// converted does not block a later one.
void keepFirst(std::string& kept, const std::string& value) {
    if (kept.empty()) kept = value;
}

void mapAudioCodec(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string codec(text);
    // The plus of DD+ often falls just outside the span.
    const auto end = static_cast<std::size_t>(span.end);
    // With "DD" in the span and '+' right behind it, the converter sees "DD+". The size check
    // covers a span that ends the name. The text recorded below stays without the plus.
    if (end < state.name.size() && state.name[end] == '+') codec += '+';
    std::string value = convert::audioCodecValue(codec);
    if (value.empty()) {
        // A video codec's spelling that the segmenter took for audio ("mpg2").
        const VideoCodec video = convert::codecValue(text);
        if (video != VideoCodec::none) {
            // An earlier video codec is not replaced, but this span is still recorded under the
            // codec field. Returning here keeps the audio codec slot untouched.
            if (state.info.videoCodec == VideoCodec::none) state.info.videoCodec = video;
            return state.builder.record(Field::codec, std::string(label(video)), span, text);
        }
    }
    keepFirst(state.keptAudioCodec, value);
    // The value is moved away here, so keepFirst has to copy it beforehand. If neither converter
    // knew the spelling, the span is recorded with an empty value.
    state.builder.record(Field::audio, std::move(value), span, text);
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

// Adds the token's languages to the release and sets its multi-audio and English-dub flags. The
// multi-audio and bare-dub patterns are tried only when the token yields no language code, so
// named languages take precedence over a general tag.
void mapAudioLanguage(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex hasMultiAudioTag(R"(\b(?:Multi[ ._-]?Audio|MULTi(?![ ._-]?Sub))\b)", true);
    static const text::Regex isBareDubTag(R"(^[\[\(]?\s*dub(?:bed)?\s*[\]\)]?$)", true);
    static const text::Regex isDubTag("dub(?:bed)?(?:$|[^a-z])", true);

    ReleaseInfo& info = state.info;
    const std::vector<std::string> codes = convert::languageCodesOfToken(text);
    for (const std::string& code : codes) appendUnique(info.audioLanguages, code);

    bool bare = false;
    if (codes.empty()) {
        if (matches(text, hasMultiAudioTag)) info.multiAudio = true;
        bare = matches(text, isBareDubTag);
    }
    // A dub tag alone ([Dub]) means an English dub; with languages, only an
    // English one does.
    if (matches(text, isDubTag)) {
        // With codes "eng" and "jpn", a dub tag sets englishDub; with "jpn" alone it does not.
        // Without codes the whole token must be the dub tag, brackets and spaces aside.
        const bool english = std::find(codes.begin(), codes.end(), "eng") != codes.end();
        if (english || (codes.empty() && bare)) info.englishDub = true;
    }

    std::string value;
    if (!codes.empty()) {
        // Codes "eng" and "jpn" are recorded as "eng/jpn". A token that fits none of the branches
        // is still recorded, with an empty value.
        value = join(codes, "/");
    } else if (info.multiAudio) {
        value = "multi audio";
    } else if (bare) {
        value = "english dub";
    }
    state.builder.record(Field::audioLanguage, std::move(value), span, text);
}

void mapDualAudio(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    state.info.dualAudio = true;
    // Both words are needed: "dub" alone marks the release as dual audio but says nothing about
    // which language was dubbed.
    if (containsInsensitive(text, "dub") && containsInsensitive(text, "eng")) state.info.englishDub = true;
    state.builder.record(Field::dualAudio, "yes", span, text);
}

}  // namespace

// Sends each audio span type to its own rule. Other types fall through to the default and change
// nothing, so the caller may pass them.
void mapAudioSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::audioCodec:
            return mapAudioCodec(state, span, text);
        case SpanType::audioFeature:
            return mapAudioFeature(state, span, text);
        case SpanType::audioChannels:
            return mapAudioChannels(state, span, text);
        case SpanType::audioLanguage:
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
    // The audio rules above only fill the kept fields in state, so this has to run after the last
    // span. Codec and channels pass through their converters again, while the profile is copied as
    // it stands.
    info.audioCodec = convert::audioCodecValue(state.keptAudioCodec);
    info.audioChannels = convert::audioChannelsValue(state.keptAudioChannels);
    info.audioProfile = state.keptAudioProfile;
    // Two languages leave the flag as it was and three set it. It is never cleared here, so an
    // earlier tag keeps its effect.
    if (info.audioLanguages.size() > 2) info.multiAudio = true;
}

}  // namespace quorvanite::model
