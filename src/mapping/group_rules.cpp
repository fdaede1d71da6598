// Release-group, site-banner and tracker-tag spans.
#include <cctype>
#include <string>
#include <string_view>

#include "convert/audio.hpp"
#include "convert/containers_platforms_subtitles.hpp"
#include "convert/languages.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

bool holdsLatinLetter(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = text::decodeAt(text, position);
        if (position <= start) return false;
        if (text::isLatinLetter(c)) return true;
    }
    return false;
}

// The span is the first thing of the name, inside an opening bracket.
bool opensTheName(std::string_view name, const SegmentedSpan& span) {
    const std::string_view before = text::trimmed(name.substr(0, static_cast<std::size_t>(span.begin)));
    return before == "[" || before == "\u3010" || before == "(";
}

// The span is a tag in a leading square bracket before a scene name written
// without spaces: "[REQ].Show.S02E02", "[Russ]Lords.Of.London", "[ Site.cz ] The.Show.S01E10".
bool leadsASceneName(std::string_view name, const SegmentedSpan& span) {
    const std::size_t close = name.find(']', static_cast<std::size_t>(span.end));
    if (close == std::string_view::npos || name.substr(0, 1) != "[" ||
        !text::trimmed(name.substr(static_cast<std::size_t>(span.end), close - static_cast<std::size_t>(span.end)))
             .empty())
        return false;
    const std::string_view rest = text::trimmed(name.substr(close + 1));
    return rest.size() > 8 && rest.find(' ') == std::string_view::npos;
}

// The span closes the name after a dash: "-GRP", "-GRP.mkv", or with one
// tracker's bracket after it ("-GRP[ettv]").
bool closesTheNameAfterADash(std::string_view name, const SegmentedSpan& span) {
    if (span.begin < 1 || name[static_cast<std::size_t>(span.begin) - 1] != '-') return false;
    const std::string_view after = name.substr(static_cast<std::size_t>(span.end));
    if (after.size() > 2 && after.front() == '[' && after.back() == ']')
        return after.find_first_of("[] ", 1) == after.size() - 1;
    return after.empty() || (after.front() == '.' && after.size() <= 5 &&
                             after.find_first_of(" -_[]()") == std::string_view::npos);
}

// Pluses that end a group ("-Group+", "[Group++]") often fall just outside
// its span: the end of the span with them, or the span's own end.
std::int32_t endWithClosingPluses(std::string_view name, const SegmentedSpan& span) {
    auto end = static_cast<std::size_t>(span.end);
    while (end < name.size() && name[end] == '+') ++end;
    if (end < name.size() && name[end] != ']' && name[end] != ')' && name[end] != '.') return span.end;
    return static_cast<std::int32_t>(end);
}

// "The Economist - November 18 2023 (PDF)": a book, comic or audiobook
// format alone in its bracket is the container, not a group.
bool isBracketedDocumentFormat(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (text.size() > 4 || !fillsItsBracket(state.name, span)) return false;
    const MediumKind medium = convert::mediumOfContainer(text::asciiLower(text));
    return medium == MediumKind::book || medium == MediumKind::comic || medium == MediumKind::audiobook;
}

// The position lies inside a bracket opened before it ("【4月/字幕社】",
// "[1993/FLAC]"): a slash there separates words, not folders.
bool insideABracket(std::string_view name, std::size_t position) {
    int depth = 0;
    for (std::size_t i = 0; i < position && i < name.size(); ++i) {
        const char c = name[i];
        if (c == '[' || c == '(' || name.compare(i, 3, "\u3010") == 0) ++depth;
        else if ((c == ']' || c == ')' || name.compare(i, 3, "\u3011") == 0) && depth > 0) --depth;
    }
    return depth > 0;
}

// "WEB-DL 1080p | D | Open Matte": the Russian trackers' codes of a track's
// voice-over (D dubbed, P professional, A author's, L amateur, MVO, DVO,
// AVO) or "Лицензия" (licensed) after a bar or comma name no group.
bool isVoiceOverCodeAfterABar(std::string_view name, const SegmentedSpan& span, std::string_view text) {
    if (!convert::isAny(text, {"D", "P", "P1", "P2", "A", "L", "L1", "L2", "MVO", "DVO", "AVO", "VO",
                               "\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f"}))
        return false;
    auto before = static_cast<std::size_t>(span.begin);
    while (before > 0 && name[before - 1] == ' ') --before;
    return before > 0 && (name[before - 1] == '|' || name[before - 1] == ',');
}

// "[电影天堂www.dy2018.com]流浪地球BD国语中英双字": right after a site's bracket,
// a Chinese title run into "BD" or "HD" and language words, all typed as one
// group. Where "BD" or "HD" starts, or npos.
std::size_t titleRunIntoSource(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (span.begin < 1 || state.name[static_cast<std::size_t>(span.begin) - 1] != ']' || !state.info.title.empty() ||
        state.siteBannerEnd < 0)
        return std::string_view::npos;
    for (std::size_t at = 3; at + 2 <= text.size(); ++at) {
        if ((text.compare(at, 2, "BD") == 0 || text.compare(at, 2, "HD") == 0) &&
            static_cast<unsigned char>(text[at - 1]) >= 0x80 && holdsEastAsianText(text.substr(0, at)))
            return at;
    }
    return std::string_view::npos;
}

void mapReleaseGroup(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (const std::size_t source = titleRunIntoSource(state, span, text); source != std::string_view::npos) {
        const auto at = [&](std::size_t offset) {
            return static_cast<std::int32_t>(text.data() - state.name.data() + offset);
        };
        SegmentedSpan title = span;
        title.type = SpanType::main;
        title.end = at(source);
        mapMainSpan(state, title, text.substr(0, source));
        SegmentedSpan medium = span;
        medium.type = SpanType::sourceType;
        medium.begin = at(source);
        medium.end = at(source + 2);
        mapVideoSpan(state, medium, text.substr(source, 2));
        if (source + 2 < text.size()) {
            SegmentedSpan languages = span;
            languages.begin = at(source + 2);
            mappedAsChineseLanguageTag(state, languages, text.substr(source + 2));
        }
        return;
    }
    if (isVoiceOverCodeAfterABar(state.name, span, text)) {
        // In a name written in Cyrillic, the voice-over is a Russian track.
        if (holdsCyrillicText(state.name)) {
            appendUnique(state.info.audioLanguages, "rus");
            return state.builder.record(Field::audioLanguage, "rus", span, text);
        }
        return state.builder.record(Field::releaseGroup, "", span, text);
    }
    // "[Up to 21°C] 药屋少女的呢喃 / Title": a group span run over the close
    // of its bracket ends there; what follows is another title.
    if (const std::size_t close = text.find(']');
        close != std::string_view::npos && close > 0 && span.begin > 0 &&
        state.name[static_cast<std::size_t>(span.begin) - 1] == '[' && text.find('[') == std::string_view::npos) {
        SegmentedSpan group = span;
        group.end = static_cast<std::int32_t>(text.data() - state.name.data() + close);
        mapReleaseGroup(state, group, text.substr(0, close));
        const std::string_view rest = text::trimmed(text.substr(close + 1));
        if (rest.empty()) return;
        SegmentedSpan title = span;
        title.type = SpanType::alt;
        title.begin = static_cast<std::int32_t>(rest.data() - state.name.data());
        return mapAltSpan(state, title, rest);
    }
    // "BDRip 1080p | D, P, A": a frame size the span took in before the
    // words after it; a list of dub codes after a bar is no group.
    if (const std::size_t space = text.find(' ');
        space != std::string_view::npos && isFrameSizeWord(text.substr(0, space))) {
        SegmentedSpan size = span;
        size.type = SpanType::resolution;
        size.end = span.begin + static_cast<std::int32_t>(space);
        mapVideoSpan(state, size, text.substr(0, space));
        const std::string_view rest = text::trimmed(text.substr(space + 1));
        if (rest.empty() || rest.find_first_of("|,") != std::string_view::npos) return;
        SegmentedSpan group = span;
        group.begin = static_cast<std::int32_t>(rest.data() - state.name.data());
        return mapReleaseGroup(state, group, rest);
    }
    // "[TVRip] 番組名": a source alone in its bracket is the source.
    if (fillsItsBracket(state.name, span) && state.info.source == SourceKind::none &&
        convert::isAnyWithoutCase(text, {"tvrip", "hdtv", "hdtvrip", "satrip", "dvbrip", "webrip", "web-dl", "webdl",
                                         "bdrip", "brrip", "bluray", "blu-ray", "dvdrip", "hdrip", "vhsrip"})) {
        SegmentedSpan source = span;
        source.type = SpanType::sourceType;
        return mapVideoSpan(state, source, text);
    }
    // "[TV 01-12]": the broadcast tag before the episodes, not a group.
    if (convert::isAnyWithoutCase(text, {"tv"}) && static_cast<std::size_t>(span.end) + 1 < state.name.size() &&
        state.name[static_cast<std::size_t>(span.end)] == ' ' &&
        text::isAsciiDigit(static_cast<unsigned char>(state.name[static_cast<std::size_t>(span.end) + 1]))) {
        return state.builder.record(Field::releaseGroup, "", span, text);
    }
    if (isBracketedDocumentFormat(state, span, text)) {
        SegmentedSpan container = span;
        container.type = SpanType::container;
        return mapTagSpan(state, container, text);
    }
    ReleaseInfo& info = state.info;
    std::string group = convert::groupText(text);
    // "/somefolder/[Group].Show", "…\\Show 2x01 [grp].mkv": what starts right
    // after a path separator is a folder's or the file's name, not a group.
    const bool startsAPathPart = span.begin > 0 &&
                                 (state.name[static_cast<std::size_t>(span.begin) - 1] == '/' ||
                                  state.name[static_cast<std::size_t>(span.begin) - 1] == '\\') &&
                                 !insideABracket(state.name, static_cast<std::size_t>(span.begin));
    // "-Early.Access" marks a game sold before its release, not who released
    // it, also when the span holds its last word alone ("Build 163 Early Access").
    const auto begin = static_cast<std::size_t>(span.begin);
    const bool earlyAccess =
        convert::isAnyWithoutCase(group, {"early.access", "early access", "early_access"}) ||
        (convert::isAnyWithoutCase(group, {"access"}) && begin >= 6 &&
         convert::isAnyWithoutCase(state.name.substr(begin - 6, 5), {"early"}) &&
         isWordGap(state.name[begin - 1]));
    if (group.empty() || startsAPathPart || convert::isNeverAGroup(group) || earlyAccess) {
        state.builder.record(Field::releaseGroup, "", span, text);
        return;
    }
    appendUnique(info.releaseGroups, group);
    if (info.releaseGroup.empty()) {
        info.releaseGroup = group;
        state.groupFromLeadingBracket = opensTheName(state.name, span) &&
                                        (!holdsLatinLetter(group) || leadsASceneName(state.name, span));
    } else if (state.groupFromLeadingBracket && closesTheNameAfterADash(state.name, span)) {
        // A leading title bracket in Chinese or Japanese, or a request or
        // site tag before a scene name, is not the group that signs the name
        // at its end.
        info.releaseGroup = group;
        state.groupFromLeadingBracket = false;
    }
    state.builder.record(Field::releaseGroup, std::move(group), span, text);
}

// Chinese audio and subtitle tags in brackets ("[国语音轨+中文字幕]") look like
// fansub group brackets: a bracket text of Chinese characters that names a
// language is that language.
bool isChineseLanguageTag(std::string_view text) {
    if (text.empty() || static_cast<unsigned char>(text.front()) < 0xE0) return false;
    return !convert::languageCodesOfToken(text).empty();
}

// The word after an audio codec's dash that makes another spelling of it
// ("DD-EX", "DTS-HD", "TrueHD-Atmos") is the codec's, not a release group.
bool continuesAudioCodec(std::string_view name, const SegmentedSpan& span, std::string_view text) {
    const auto dash = static_cast<std::size_t>(span.begin) - 1;
    if (span.begin < 2 || name[dash] != '-') return false;
    std::size_t start = dash;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(name[start - 1])) || name[start - 1] == '+'))
        --start;
    if (start == dash) return false;
    const std::string codec = convert::audioCodecValue(name.substr(start, dash - start));
    if (codec.empty()) return false;
    const std::string joined =
        convert::audioCodecValue(name.substr(start, static_cast<std::size_t>(span.end) - start));
    if ((!joined.empty() && joined != codec) || !convert::audioProfileValue(text).empty()) return true;
    const std::string word = text::asciiUpper(text);
    return word == "EX" || word == "ES" || word == "HD" || word == "MA" || word == "HRA";
}

// "Some Show - S02E05 - Title.mkv": the last words after a spaced dash that
// follows a season-and-episode marker are the episode's title, whatever the
// segmenter typed them; release groups join the name without spaces.
bool isEpisodeTitleAfterMarker(std::string_view name, const SegmentedSpan& span) {
    static const text::Regex markerAndDash("(?:s\\d{1,4}e\\d{1,4}|\\d{1,2}x\\d{1,3}) - $", true);
    const auto begin = static_cast<std::size_t>(span.begin);
    const auto end = static_cast<std::size_t>(span.end);
    if (begin < 4 || !markerAndDash.matches(name.substr(0, begin))) return false;
    const std::string_view after = name.substr(end);
    return after.empty() || (after.front() == '.' && after.find_first_of(" -_[]()", 1) == std::string_view::npos &&
                             after.size() <= 5);
}

void mapReleaseGroupSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (continuesAudioCodec(state.name, span, text)) return;
    if (isEpisodeTitleAfterMarker(state.name, span)) {
        SegmentedSpan title = span;
        title.type = SpanType::episodeTitle;
        return mapEpisodeTitleSpan(state, title, text);
    }
    if (mappedAsChineseLanguageTag(state, span, text) || mappedInSubtitleList(state, span, text)) return;
    const std::int32_t end = endWithClosingPluses(state.name, span);
    if (end == span.end) return mapReleaseGroup(state, span, text);
    SegmentedSpan withPluses = span;
    withPluses.end = end;
    mapReleaseGroup(
        state, withPluses,
        state.name.substr(static_cast<std::size_t>(span.begin), static_cast<std::size_t>(end - span.begin)));
}

}  // namespace

bool isChineseSubtitleCode(std::string_view text) {
    return convert::isAnyWithoutCase(text, {"chs", "cht", "big5", "gb", "jpsc", "jptc"});
}

namespace {

// `inSubtitleSpan`: the caller is mapSubtitleSpan with this span and text.
bool mappedAsChineseTag(MappingState& state, const SegmentedSpan& span, std::string_view text,
                        bool inSubtitleSpan) {
    if (isChineseSubtitleCode(text) && fillsItsBracket(state.name, span)) {
        // "[CHS]", "[BIG5]": the script of the Chinese subtitles.
        SegmentedSpan language = span;
        language.type = SpanType::subtitleLanguage;
        mapSubtitleSpan(state, language, text);
        return true;
    }
    if (!isChineseLanguageTag(text)) return false;
    // "国语中英双字": the spoken language's word, then the subtitles'.
    for (const std::string_view spoken : {"\u56fd\u8bed", "\u7ca4\u8bed"}) {  // 国语, 粤语
        if (text.size() > spoken.size() && text.starts_with(spoken) &&
            text.find("\u5b57", spoken.size()) != std::string_view::npos &&
            isChineseLanguageTag(text.substr(spoken.size()))) {
            SegmentedSpan audio = span;
            audio.type = SpanType::audioLanguage;
            audio.end = static_cast<std::int32_t>(text.data() - state.name.data() + spoken.size());
            mapAudioSpan(state, audio, text.substr(0, spoken.size()));
            SegmentedSpan subtitles = span;
            subtitles.type = SpanType::subtitleLanguage;
            subtitles.begin = audio.end;
            mapSubtitleSpan(state, subtitles, text.substr(spoken.size()));
            return true;
        }
    }
    SegmentedSpan language = span;
    const bool subtitles = text.find("\u5b57") != std::string_view::npos;  // 字, as in 字幕 and 中字
    // Sent back to mapSubtitleSpan, "国语内封字幕" would come straight here
    // again: that caller maps it as the subtitles' language itself.
    if (subtitles && inSubtitleSpan) return false;
    language.type = subtitles ? SpanType::subtitleLanguage : SpanType::audioLanguage;
    if (subtitles) {
        mapSubtitleSpan(state, language, text);
    } else {
        mapAudioSpan(state, language, text);
    }
    return true;
}

}  // namespace

bool mappedAsChineseLanguageTag(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    return mappedAsChineseTag(state, span, text, false);
}

bool mappedAsChineseLanguageTagInSubtitleSpan(MappingState& state, const SegmentedSpan& span,
                                              std::string_view text) {
    return mappedAsChineseTag(state, span, text, true);
}

void mapGroupSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (isChannelAfterStamp(state, span)) return state.builder.record(Field::releaseGroup, "", span, text);
    if (span.type != SpanType::releaseGroup && isVoiceOverCodeAfterABar(state.name, span, text)) {
        SegmentedSpan code = span;
        code.type = SpanType::releaseGroup;
        return mapReleaseGroup(state, code, text);
    }
    switch (span.type) {
        case SpanType::releaseGroup:
            return mapReleaseGroupSpan(state, span, text);
        case SpanType::siteBanner:
            state.siteBannerEnd = span.end;
            return state.builder.record(Field::siteBanner, std::string(text), span, text);
        case SpanType::trackerTag:
            // "...DDP5.1-ADWeb": a tag that signs the name after a dash is its
            // group when nothing else gave one.
            if (state.info.releaseGroup.empty() && closesTheNameAfterADash(state.name, span)) {
                SegmentedSpan group = span;
                group.type = SpanType::releaseGroup;
                return mapReleaseGroupSpan(state, group, text);
            }
            return state.builder.record(Field::trackerTag, std::string(text), span, text);
        default:
            return;
    }
}

}  // namespace quorvanite::model
