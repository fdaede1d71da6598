// Spans the segmenter types "other" that still say something the record
// keeps: a bare frame height ("2016.05.18.720.HDTV"), an analogue TV standard
// (NTSC or PAL, which only DVDs carry), a language code alone in its bracket
// ("[PL]") and an audio codec with its depth or bit rate ("FLAC24bit",
// "M4A-256"). Heights and standards only fill a field no other span did,
// so they wait for the end of the mapping.
#include <algorithm>
#include <string>
#include <string_view>

#include "convert/audio.hpp"
#include "convert/languages.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

bool isBareFrameHeight(std::string_view text) {
    return convert::isAny(text, {"480", "576", "720", "1080", "2160"});
}

namespace {

bool isUpperAsciiWord(std::string_view text) {
    for (const char c : text) {
        if (c < 'A' || c > 'Z') return false;
    }
    return !text.empty();
}

// "x264-0SEC [GloDLS].mkv": a word right after a scene dash and before one
// reposter's bracketed tag that ends the name (a file extension aside) signs
// the release.
bool signsBeforeEndingBracket(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const std::string_view name = state.name;
    const auto begin = static_cast<std::size_t>(span.begin);
    auto after = static_cast<std::size_t>(span.end);
    if (!state.info.releaseGroup.empty() || begin < 2 || name[begin - 1] != '-' || text.size() < 2 ||
        text.size() > 15 || !std::all_of(text.begin(), text.end(), [](char c) {
            return text::isAsciiLetter(static_cast<unsigned char>(c)) || text::isAsciiDigit(static_cast<unsigned char>(c));
        }))
        return false;
    while (after < name.size() && name[after] == ' ') ++after;
    if (after >= name.size() || name[after] != '[') return false;
    const std::size_t close = name.find(']', after);
    if (close == std::string_view::npos) return false;
    // Some groups sign in brackets after their uploader ("-Qman[UTR]"): only
    // reposters' and trackers' tags are passed over.
    const std::string_view tag = name.substr(after + 1, close - after - 1);
    if (!convert::isAnyWithoutCase(tag, {"glodls", "eztv", "ettv", "rarbg", "rartv", "tgx", "publichd", "ethd"}))
        return false;
    const std::string_view rest = name.substr(close + 1);
    return rest.empty() || (rest.size() <= 5 && rest[0] == '.' && rest.find_first_of(" []") == std::string_view::npos);
}

}  // namespace

void mapOtherSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // "나 혼자 산다.E519.231103": the air date, yymmdd, right after the episode.
    if (text.size() == 6 && state.info.airDate.year == 0 && state.lastEpisodeMarkerEnd >= 0 &&
        span.begin == state.lastEpisodeMarkerEnd + 1 && convert::allAsciiDigits(text)) {
        if (convert::DateReading date = convert::dateIn(text); date.date.year != 0) {
            state.info.airDate = date.date;
            return state.builder.record(Field::airDate, std::move(date.iso), span, text);
        }
    }
    if (signsBeforeEndingBracket(state, span, text)) {
        SegmentedSpan group = span;
        group.type = SpanType::releaseGroup;
        return mapGroupSpan(state, group, text);
    }
    if (isBareFrameHeight(text)) {
        if (state.bareFrameHeight.begin >= state.bareFrameHeight.end) state.bareFrameHeight = span;
        return;
    }
    if (convert::isAnyWithoutCase(text, {"ntsc", "pal"})) {
        if (state.analogueStandard.begin >= state.analogueStandard.end) state.analogueStandard = span;
        return;
    }
    if (text.size() <= 3 && isUpperAsciiWord(text) && fillsItsBracket(state.name, span) &&
        !convert::languageCodesOfToken(text).empty()) {
        SegmentedSpan language = span;
        language.type = SpanType::audioLanguage;
        return mapAudioSpan(state, language, text);
    }
    const std::string codec = convert::audioCodecValue(text);
    if (!codec.empty() && codec != "Atmos") {
        SegmentedSpan audio = span;
        audio.type = SpanType::audioCodec;
        mapAudioSpan(state, audio, text);
    }
}

void settleOtherSpans(MappingState& state) {
    const auto textOf = [&state](const SegmentedSpan& span) {
        return state.name.substr(static_cast<std::size_t>(span.begin),
                                 static_cast<std::size_t>(span.end - span.begin));
    };
    ReleaseInfo& info = state.info;
    if (state.bareFrameHeight.begin < state.bareFrameHeight.end && info.screenSize == ResolutionTier::none) {
        SegmentedSpan resolution = state.bareFrameHeight;
        resolution.type = SpanType::resolution;
        mapVideoSpan(state, resolution, textOf(resolution));
    }
    if (state.analogueStandard.begin < state.analogueStandard.end && info.source == SourceKind::none) {
        info.source = SourceKind::dvd;
        state.builder.record(Field::releaseSource, std::string(label(SourceKind::dvd)), state.analogueStandard,
                             textOf(state.analogueStandard));
    }
}

}  // namespace quorvanite::model
