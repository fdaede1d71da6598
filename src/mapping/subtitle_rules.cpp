// Subtitle-language and hard-subtitle spans.
#include <algorithm>
#include <string>
#include <vector>

#include "convert/containers_platforms_subtitles.hpp"
#include "convert/languages.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

void mapSubtitleLanguage(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex englishSubs(R"(\bE[ ._-]?Subs?\b)", true);

    ReleaseInfo& info = state.info;
    std::vector<std::string> codes = convert::languageCodesOfToken(text);
    if (codes.empty() && matches(text, englishSubs)) codes.emplace_back("eng");
    for (const std::string& code : codes) appendUnique(info.subtitleLanguages, code);
    if (!codes.empty()) closeSubtitleList(state, span, text);

    const bool several = convert::statesSeveralSubtitles(text);
    if (several) info.multiSubs = true;
    if (several && codes.empty() && fillsItsBracket(state.name, span)) state.subtitleListEnd = span.end;
    const bool only = several || convert::statesSubtitlesOnly(text);

    const SubtitleFormat format = convert::subtitleFormatValue(text);
    if (format != SubtitleFormat::none && info.subtitleFormat == SubtitleFormat::none)
        info.subtitleFormat = format;

    std::string value;
    if (!codes.empty()) {
        value = join(codes, "/");
    } else if (format != SubtitleFormat::none) {
        value = label(format);
    } else if (several) {
        value = "several";
    } else if (only) {
        value = "subtitles";
    }
    state.builder.record(Field::subtitleLanguage, std::move(value), span, text);
    if (format != SubtitleFormat::none) {
        state.builder.record(Field::subtitleFormat, std::string(label(format)), span, text);
    }
}

// "no subs" and "soft subs" tags are recorded as not hard; once a tag says
// hard, a later one does not take it back.
void mapHardsub(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex negated(R"(\bwithout\b|\bno\b)", true);
    static const text::Regex softOnly(R"(\bsoft[ ._-]?subs?\b)", true);

    ReleaseInfo& info = state.info;
    const bool hard = !matches(text, negated) && !matches(text, softOnly);
    if (hard) info.hardSubs = true;
    const std::vector<std::string> codes = convert::languageCodesOfToken(text);
    for (const std::string& code : codes) appendUnique(info.subtitleLanguages, code);

    std::string value = "no";
    if (hard) value = codes.empty() ? "yes" : join(codes, "/");
    state.builder.record(Field::hardSubs, std::move(value), span, text);
}

// The length of the ASCII letters and digits before a Chinese language tag
// that no language row reads with them ("HD国语中字"), or 0.
std::size_t leadingLatinBeforeChineseTag(std::string_view text) {
    std::size_t latin = 0;
    while (latin < text.size() && (text::isAsciiLetter(static_cast<unsigned char>(text[latin])) ||
                                   text::isAsciiDigit(static_cast<unsigned char>(text[latin]))))
        ++latin;
    if (latin == 0 || latin == text.size() || static_cast<unsigned char>(text[latin]) < 0xE0) return 0;
    if (!convert::languageCodesOfToken(text).empty()) return 0;
    return convert::languageCodesOfToken(text.substr(latin)).empty() ? 0 : latin;
}

// A name ending in 字幕组, 字幕組 or 字幕社 ("subtitle group", "club") after
// other characters: a fansub group's.
bool namesASubtitleGroup(std::string_view text) {
    for (const std::string_view word : {"\u5b57\u5e55\u7ec4", "\u5b57\u5e55\u7d44", "\u5b57\u5e55\u793e"})
        if (text.size() > word.size() && text.ends_with(word)) return true;
    return false;
}

// 国语 or 粤语 (Mandarin, Cantonese) before more words.
bool startsWithSpokenChineseWord(std::string_view text) {
    return text.size() > 6 && (text.starts_with("\u56fd\u8bed") || text.starts_with("\u7ca4\u8bed"));
}

}  // namespace

// Chinese or Japanese words that read as no language, no subtitle format and
// no subtitle note, before any title ("阳光电影www.ygdy8.com.狂飙.第01集"): the
// segmenter mistook the title for a language.
bool isNativeTitleAsLanguage(const MappingState& state, std::string_view text) {
    // 字 (字幕, subtitles), 组, 組 and 社 name fansub groups and subtitle notes.
    for (const std::string_view groupWord : {"\u5b57", "\u7ec4", "\u7d44", "\u793e"})
        if (text.find(groupWord) != std::string_view::npos) return false;
    return state.info.title.empty() && !text.empty() && !isAsciiText(text) && holdsEastAsianText(text) &&
           text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == std::string_view::npos &&
           convert::languageCodesOfToken(text).empty() && convert::subtitleFormatValue(text) == SubtitleFormat::none &&
           !convert::statesSeveralSubtitles(text) && !convert::statesSubtitlesOnly(text);
}

void mapSubtitleSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::subtitleLanguage:
            if (namesASubtitleGroup(text)) {
                // "悠哈璃羽字幕社": a fansub group, which subtitles, not a language.
                SegmentedSpan group = span;
                group.type = SpanType::releaseGroup;
                return mapGroupSpan(state, group, text);
            }
            if (isNativeTitleAsLanguage(state, text)) {
                SegmentedSpan title = span;
                title.type = SpanType::main;
                return mapMainSpan(state, title, text);
            }
            if (const std::size_t latin = leadingLatinBeforeChineseTag(text); latin > 0) {
                // "HD国语中字": a quality word glued to the Chinese language tag.
                SegmentedSpan tag = span;
                tag.begin = span.begin + static_cast<std::int32_t>(latin);
                return mapSubtitleSpan(state, tag, text.substr(latin));
            }
            // "国语中字": Mandarin spoken, Chinese subtitles.
            if (startsWithSpokenChineseWord(text) &&
                mappedAsChineseLanguageTagInSubtitleSpan(state, span, text))
                return;
            return mapSubtitleLanguage(state, span, text);
        case SpanType::hardsubTag:
            return mapHardsub(state, span, text);
        default:
            return;
    }
}

bool mappedInSubtitleList(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.subtitleListEnd < 0 || span.begin <= state.subtitleListEnd || !fillsItsBracket(state.name, span))
        return false;
    // Only closing brackets, spaces and the one opening bracket in between.
    const std::string_view gap = state.name.substr(static_cast<std::size_t>(state.subtitleListEnd),
                                                   static_cast<std::size_t>(span.begin - state.subtitleListEnd));
    if (gap.find_first_not_of("] [") != std::string_view::npos || std::count(gap.begin(), gap.end(), '[') != 1)
        return false;
    if (convert::languageCodesOfToken(text).empty()) return false;
    SegmentedSpan language = span;
    language.type = SpanType::subtitleLanguage;
    mapSubtitleLanguage(state, language, text);
    state.subtitleListEnd = span.end;
    return true;
}

}  // namespace quorvanite::model
