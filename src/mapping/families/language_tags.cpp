// Languages written as tags the segmenter types loosely: subtitle tags typed as
// spoken languages or editions ("ENG-SUB", "Sub Ita", "NapisyPL"), Polish dub
// tags typed as editions, Brazilian Portuguese cut in two ("Port" then "BR"), and the
// language suffix of a subtitle file ("zh-Hant.ass", "_[heb].srt", ".Dan-SDH.srt").
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "convert/languages.hpp"
#include "convert/resolution_source.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The words of a tag: pieces between separators, cut again where a lower-case
// letter meets a capital ("EngSub" is Eng and Sub).
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool separator =
            i == text.size() || std::string_view(" ._-+/[]()").find(text[i]) != std::string_view::npos;
        const bool camelEdge = i > start && i < text.size() && isLower(text[i - 1]) && isUpper(text[i]);
        if (separator || camelEdge) {
            if (i > start) words.push_back(text.substr(start, i - start));
            start = separator ? i + 1 : i;
        }
    }
    return words;
}

// A subtitle word beside language names in one tag: "ENG-SUB", "EngSub",
// "Sub Ita", "Sub.Eng", "NapisyPL", "SUBITA". A dub or voice-over word makes it
// a spoken language whatever else it holds.
bool isSubtitleWordTag(std::string_view text) {
    bool subtitles = false;
    for (const std::string_view word : wordsOf(text)) {
        const std::string upper = upperAscii(word);
        if (upper.starts_with("DUB") || upper.starts_with("LEK") || upper == "AUDIO" || upper == "VOICE")
            return false;
        for (const std::string_view subtitleWord :
             {"SUBS", "SUB", "SUBBED", "SUBTITLES", "NAPISY", "LEGENDAS", "LEGENDADO", "LEGENDA"}) {
            // The word alone, or glued before a language code ("SUBITA", "NapisyPL").
            if (upper == subtitleWord ||
                (upper.starts_with(subtitleWord) && upper.size() - subtitleWord.size() >= 2 &&
                 upper.size() - subtitleWord.size() <= 3 &&
                 !convert::languageCodesOfToken(std::string_view(upper).substr(subtitleWord.size())).empty()))
                subtitles = true;
        }
    }
    return subtitles;
}

void recordSubtitles(MappingState& state, const SegmentedSpan& span, std::string_view text,
                     const std::vector<std::string>& codes) {
    for (const std::string& code : codes) appendUnique(state.info.subtitleLanguages, code);
    state.builder.record(Field::subtitleLanguage, join(codes, "/"), span, text);
    state.subtitleTagEnd = span.end;
}

// "Ger.Spa.Eng.Sub": a tag that ends in its subtitle word, set off with the
// separator of a list, closes the list; the languages right before it, that
// same separator apart each, are subtitles too ("ITA.ENG-SUB" keeps ITA spoken).
void moveListBeforeSubtitleWord(MappingState& state, std::int32_t begin, char separator) {
    ReleaseInfo& info = state.info;
    for (auto origin = info.origins.rbegin(); origin != info.origins.rend(); ++origin) {
        if (origin->field != Field::audioLanguage || origin->value.empty()) continue;
        if (origin->end != begin - 1 || state.name[static_cast<std::size_t>(origin->end)] != separator) break;
        // Only codes move ("multi audio" and the like stay spoken).
        static const text::Regex codeList(R"(^[a-z]{3}(?:/[a-z]{3})*$)", false);
        if (!codeList.matches(origin->value)) break;
        std::size_t start = 0;
        const std::string& codes = origin->value;
        while (start <= codes.size()) {
            const std::size_t slash = std::min(codes.find('/', start), codes.size());
            const std::string code = codes.substr(start, slash - start);
            std::erase(info.audioLanguages, code);
            appendUnique(info.subtitleLanguages, code);
            start = slash + 1;
        }
        origin->field = Field::subtitleLanguage;
        begin = origin->begin;
    }
}

// The separator before the subtitle word that ends the tag ("." of "Eng.Sub"),
// or 0 when the tag does not end in one after a space, dot or underscore.
char separatorBeforeSubtitleWord(std::string_view text) {
    const std::vector<std::string_view> words = wordsOf(text);
    if (words.size() < 2) return 0;
    const std::string last = upperAscii(words.back());
    if (last != "SUB" && last != "SUBS" && last != "SUBBED") return 0;
    const auto at = static_cast<std::size_t>(words.back().data() - text.data());
    return at > 0 && isWordGap(text[at - 1]) ? text[at - 1] : 0;
}

// "Sub Ita Eng": languages right after a subtitle tag, one space or dot
// apart, go on with it.
bool continuesSubtitleTag(const MappingState& state, const SegmentedSpan& span) {
    if (state.subtitleTagEnd < 0 || span.begin < state.subtitleTagEnd) return false;
    const std::string_view gap =
        state.name.substr(static_cast<std::size_t>(state.subtitleTagEnd),
                          static_cast<std::size_t>(span.begin - state.subtitleTagEnd));
    return gap.size() <= 1 && std::all_of(gap.begin(), gap.end(), isWordGap);
}

// "Port.BR", "Port BR": the Brazilian tag cut in two; the first half alone
// names no language.
bool isPortugueseBeforeBrazil(std::string_view name, const SegmentedSpan& span, std::string_view text) {
    if (text.size() != 4 || !containsAsciiWithoutCase(text, {"port"})) return false;
    const std::string_view after = name.substr(static_cast<std::size_t>(span.end));
    return after.size() >= 3 && (isWordGap(after[0]) || after[0] == '-') &&
           (after[1] == 'B' || after[1] == 'b') && (after[2] == 'R' || after[2] == 'r') &&
           (after.size() == 3 || !text::isLetter(static_cast<unsigned char>(after[3])));
}

}  // namespace

bool mappedAsLanguageTag(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    if (span.type == SpanType::audioLanguage && continuesSubtitleTag(state, span)) {
        const std::vector<std::string> codes = convert::languageCodesOfToken(text);
        if (!codes.empty()) {
            recordSubtitles(state, span, text, codes);
            return true;
        }
    }
    if (span.type != SpanType::episodeTitle && isSubtitleWordTag(text)) {
        const std::vector<std::string> codes = convert::languageCodesOfToken(text);
        if (codes.empty()) return false;
        if (const char separator = separatorBeforeSubtitleWord(text); separator != 0)
            moveListBeforeSubtitleWord(state, span.begin, separator);
        recordSubtitles(state, span, text, codes);
        return true;
    }
    if (span.type == SpanType::edition) {
        // "DubbingPL", "LektorPL": a Polish audio track typed as an edition.
        static const text::Regex dubbed(R"(^(?:DUBBING|LEKTOR|LEK)[ ._-]?PL$)", true);
        if (!matches(text, dubbed)) return false;
        appendUnique(info.audioLanguages, "pol");
        state.builder.record(Field::audioLanguage, "pol", span, text);
        return true;
    }
    // "Port" cut from its "BR", typed as a language or as the episode's title.
    if (isPortugueseBeforeBrazil(state.name, span, text)) {
        appendUnique(info.audioLanguages, "por");
        state.builder.record(Field::audioLanguage, "por", span, text);
        return true;
    }
    return false;
}

void closeSubtitleList(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (const char separator = separatorBeforeSubtitleWord(text); separator != 0)
        moveListBeforeSubtitleWord(state, span.begin, separator);
}

bool mappedAsLanguageName(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    constexpr std::size_t kShortestName = 6;  // letters: shorter words are codes or tags
    std::size_t letters = 0;
    for (std::size_t position = 0; position < text.size();) {
        if (!text::isLetter(text::decodeAt(text, position))) return false;
        ++letters;
    }
    if (letters < kShortestName) return false;
    const convert::SourceReadings readings = convert::sourceReadings(text);
    if (readings.source != SourceKind::none || readings.remux || readings.lightEncode) return false;
    const std::vector<std::string> codes = convert::languageCodesOfToken(text);
    if (codes.size() != 1) return false;
    appendUnique(state.info.audioLanguages, codes.front());
    state.builder.record(Field::audioLanguage, codes.front(), span, text);
    return true;
}

namespace {

// Two-letter codes that subtitle files carry before their extension, with
// the three-letter code of each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kShortCodes{{
    {"ar", "ara"}, {"bg", "bul"}, {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"}, {"en", "eng"},
    {"es", "spa"}, {"et", "est"}, {"fi", "fin"}, {"fr", "fra"}, {"he", "heb"}, {"hr", "hrv"}, {"hu", "hun"},
    {"id", "ind"}, {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"lt", "lit"}, {"lv", "lav"}, {"nb", "nor"},
    {"nl", "nld"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"},
    {"sv", "swe"}, {"th", "tha"}, {"uk", "ukr"}, {"zh", "zho"},
}};

bool isSubtitleFileContainer(std::string_view container) {
    for (const std::string_view format : {"srt", "ass", "ssa", "sub", "idx", "vtt", "sup", "smi"}) {
        if (container == format) return true;
    }
    return false;
}

std::string codeOfSuffix(std::string_view language) {
    std::string lower;
    for (const char c : language)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (lower.size() == 2) {
        for (const auto& [code, full] : kShortCodes) {
            if (lower == code) return std::string(full);
        }
        return {};
    }
    const std::vector<std::string> codes = convert::languageCodesOfToken(language);
    return codes.size() == 1 ? codes.front() : std::string();
}

}  // namespace

void readSubtitleFileLanguage(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (!info.subtitleLanguages.empty() || !isSubtitleFileContainer(info.container)) return;
    // The tag before the extension: a language code, its script or region
    // ("zh-Hans", "pt-BR"), a hearing-impaired or forced note ("Dan-SDH"),
    // bare or in square brackets.
    static const text::Regex suffix(
        R"([._ \-]\[?([A-Za-z]{2,3})(?:[-_](?:Hans|Hant|[A-Z]{2}))?(?:[._-](?:SDH|forced|HI|CC))?\]?\.[A-Za-z0-9]{2,4}$)",
        false);
    const text::Match match = suffix.match(state.name);
    if (!match.matched) return;
    const std::string code = codeOfSuffix(match.captured(1));
    if (code.empty()) return;
    info.subtitleLanguages.push_back(code);
    const std::size_t start = match.capturedStart(0) + 1;
    state.builder.record(Field::subtitleLanguage, code, scannedSpan(start, match.capturedEnd(0)),
                         state.name.substr(start, match.capturedEnd(0) - start));
    // A group read from inside the tag ("Hant", "heb") is none.
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == Field::releaseGroup && origin.begin >= static_cast<std::int32_t>(start) &&
            origin.value == info.releaseGroup && !info.releaseGroup.empty()) {
            info.releaseGroups.erase(
                std::remove(info.releaseGroups.begin(), info.releaseGroups.end(), info.releaseGroup),
                info.releaseGroups.end());
            info.releaseGroup = info.releaseGroups.empty() ? std::string() : info.releaseGroups.front();
            break;
        }
    }
}

}  // namespace quorvanite::model
