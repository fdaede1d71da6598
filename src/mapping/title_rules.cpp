// Titles, their pieces and years.
#include <algorithm>
#include <cctype>
#include <string>

#include "convert/audio.hpp"
#include "convert/containers_platforms_subtitles.hpp"
#include "convert/languages.hpp"
#include "convert/numbering/numbering.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

constexpr std::int32_t kEarliestYear = 1890;
constexpr std::int32_t kLatestYear = 2035;

// A piece of the title that ends right before this span joins it.
bool extendsTitle(const MappingState& state, const SegmentedSpan& span) {
    return !state.info.title.empty() && adjacentAfter(state.name, state.lastTitleEnd, span.begin);
}

void extendTitle(MappingState& state, const SegmentedSpan& span, std::string_view text,
                 const std::string& piece) {
    state.info.title += " " + piece;
    state.lastTitleEnd = span.end;
    state.builder.record(Field::title, state.info.title, span, text);
}

void addAlternative(MappingState& state, const SegmentedSpan& span, std::string_view text,
                    std::string title) {
    if (holdsEastAsianText(text)) state.nativeAlternativeEnd = span.end;
    state.info.alternativeTitles.push_back(title);
    state.builder.record(Field::alternateTitle, std::move(title), span, text);
}

// In a title that mixes Chinese, Japanese or Korean with Latin words or
// numbers ("从 Lv1 开始的异世界") the segmenter sometimes cuts pieces at the
// script changes. A piece one space, dot or underscore after the title, where
// either holds such text, continues it; so does a piece in full-width
// parentheses right after such a title ("葬送のフリーレン（上）"). Pieces set
// apart otherwise are other titles.
constexpr std::string_view kFullWidthOpen = "\uff08";
constexpr std::string_view kFullWidthClose = "\uff09";

bool inFullWidthParentheses(const MappingState& state, const SegmentedSpan& span) {
    const auto end = static_cast<std::size_t>(span.end);
    return span.begin - state.lastTitleEnd == static_cast<std::int32_t>(kFullWidthOpen.size()) &&
           state.name.substr(static_cast<std::size_t>(state.lastTitleEnd), kFullWidthOpen.size()) ==
               kFullWidthOpen &&
           state.name.substr(end, kFullWidthClose.size()) == kFullWidthClose;
}

// "标题（上）": a piece that opens a full-width parenthesis and ends right
// before its closing one, which the segmenter left out of every span.
bool closesFullWidthParenthesis(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const std::size_t open = text.rfind(kFullWidthOpen);
    return open != std::string_view::npos && text.find(kFullWidthClose, open) == std::string_view::npos &&
           state.name.substr(static_cast<std::size_t>(span.end), kFullWidthClose.size()) == kFullWidthClose;
}

bool continuesMixedScriptTitle(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.lastTitleEnd < 0 || span.begin <= state.lastTitleEnd) return false;
    if (inFullWidthParentheses(state, span)) return holdsEastAsianText(state.info.title);
    if (span.begin - state.lastTitleEnd != 1) return false;
    const char between = state.name[static_cast<std::size_t>(state.lastTitleEnd)];
    if (!isWordGap(between)) return false;
    return holdsEastAsianText(text) || holdsEastAsianText(state.info.title);
}

// The title read again over the whole stretch of the name it now covers, so
// that the Latin words between native ones stay ("从 Lv1" then "开始的魔王":
// alone, the first piece would keep only "Lv1"). A title that is not the
// plain reading of its stretch (a piece joined from before it) grows by the
// piece instead.
void continueMixedScriptTitle(MappingState& state, const SegmentedSpan& span, std::string_view text,
                              const std::string& piece) {
    const bool parenthesised = inFullWidthParentheses(state, span);
    const auto begin = static_cast<std::size_t>(state.titleBegin);
    const std::string_view before =
        state.titleBegin >= 0 ? state.name.substr(begin, static_cast<std::size_t>(state.lastTitleEnd) - begin)
                              : std::string_view{};
    if (state.titleBegin < 0 || convert::titleText(before) != state.info.title) {
        if (!parenthesised) extendTitle(state, span, text, piece);
        else addAlternative(state, span, text, piece);
        return;
    }
    const std::int32_t end =
        span.end + (parenthesised ? static_cast<std::int32_t>(kFullWidthClose.size()) : 0);
    state.info.title = convert::titleText(state.name.substr(begin, static_cast<std::size_t>(end) - begin));
    state.lastTitleEnd = end;
    state.builder.record(Field::title, state.info.title, span, text);
}


// A bare year span that ends a date written around it ("4th December 2020",
// "25.10.2010", "March 4 2025"): the date, from the name just before the
// span through its end, or the empty reading. Only a date that ends exactly
// at the span and states the span's year counts.
constexpr std::size_t kDateLeadBytes = 24;

convert::DateReading dateEndingWithYear(const MappingState& state, const SegmentedSpan& span,
                                        std::string_view year) {
    const auto end = static_cast<std::size_t>(span.end);
    const auto begin = static_cast<std::size_t>(span.begin);
    std::size_t from = begin > kDateLeadBytes ? begin - kDateLeadBytes : 0;
    if (!convert::mayEndWithADate(state.name.substr(from, begin - from))) return {};
    // The first date in the window may be another one, or numbers that look
    // like one ("27x88.14.03.2024"): start again after each separator.
    while (from < begin) {
        const std::string_view window = state.name.substr(from, end - from);
        convert::DateReading date = convert::writtenDateIn(window);
        if (date.date.year == integer(year) && date.end == static_cast<std::int32_t>(window.size())) {
            date.start += static_cast<std::int32_t>(from);
            date.end += static_cast<std::int32_t>(from);
            return date;
        }
        const std::size_t separator = state.name.find_first_of(" ._-", from);
        if (separator == std::string_view::npos || separator >= begin) break;
        from = separator + 1;
    }
    return {};
}

// One or two "+" right after the span's last letter and before a word gap or
// the end of the name, which the segmenter leaves out of titles: their count.
std::size_t plusesEndingTheWord(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const std::size_t end = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (end != static_cast<std::size_t>(span.end) || text.empty() ||
        !text::isAsciiLetter(static_cast<unsigned char>(text.back())))
        return 0;
    std::size_t pluses = 0;
    while (end + pluses < state.name.size() && state.name[end + pluses] == '+' && pluses < 3) ++pluses;
    if (pluses == 0 || pluses > 2) return 0;
    const std::size_t after = end + pluses;
    return after == state.name.size() || state.name[after] == ' ' ? pluses : 0;
}

// A title piece that opens a parenthesis the name closes after it, with a
// comma right after the piece ("(Glenn Gould, 1981)"): where the parenthesis
// opens, or 0 when the piece has nothing before it.
std::size_t unclosedParenthesis(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const std::size_t open = text.rfind(" (");
    if (open == std::string_view::npos || open == 0 || text.find(')', open) != std::string_view::npos) return 0;
    const std::size_t end = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (end != static_cast<std::size_t>(span.end) || end >= state.name.size() || state.name[end] != ',') return 0;
    const std::size_t close = state.name.find(')', end);
    return close != std::string_view::npos && state.name.find('(', end) > close ? open : 0;
}

// A later title piece of four digits followed in the name by ".MM.DD" (or
// with dashes) that make a date with it: that date, its end counted from the
// piece's start; else the empty reading.
convert::DateReading dottedDateFromYear(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const auto begin = static_cast<std::size_t>(span.begin);
    if (text.size() != 4 || !convert::allAsciiDigits(text) || state.info.airDate.year != 0 ||
        text.data() != state.name.data() + begin || begin + 10 > state.name.size())
        return {};
    const std::string_view candidate = state.name.substr(begin, 10);
    const char dot = candidate[4];
    if ((dot != '.' && dot != '-') || candidate[7] != dot || !convert::allAsciiDigits(candidate.substr(5, 2)) ||
        !convert::allAsciiDigits(candidate.substr(8, 2)))
        return {};
    if (begin + 10 < state.name.size() && text::isAsciiDigit(static_cast<unsigned char>(state.name[begin + 10])))
        return {};
    convert::DateReading date = convert::dateIn(candidate);
    if (date.date.year == 0) return {};
    date.end = 10;
    return date;
}

// A title piece that opens a square bracket and stops right before its
// close: where the bracket opens, or 0.
std::size_t bracketRunInto(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const std::size_t open = text.rfind('[');
    if (open == std::string_view::npos || open == 0 || open + 1 >= text.size() ||
        text.find(']', open) != std::string_view::npos)
        return 0;
    const std::size_t end = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    return end == static_cast<std::size_t>(span.end) && end < state.name.size() && state.name[end] == ']' ? open : 0;
}

// Tags of scene music releases in capitals ("-WEBFLAC", "-24BIT", "-2CD").
bool isSceneMusicTag(std::string_view word) {
    return convert::isAny(word,
                          {"WEBFLAC", "WEBMP3", "FLAC", "MP3", "WEB", "CDDA", "VINYL", "24BIT", "16BIT", "CD", "2CD", "3CD"});
}

// A dashed title ("Artist-Album-24BIT-WEBFLAC") that ran into the scene's
// music tags: the length of the tags with the dash before them, or 0.
std::size_t trailingSceneMusicTags(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t dash = text.rfind('-', end - 1);
        if (dash == std::string_view::npos || dash == 0 || !isSceneMusicTag(text.substr(dash + 1, end - dash - 1))) break;
        end = dash;
    }
    // At least two dashed words must stay: the artist and the album.
    if (end == text.size() || text.substr(0, end).find('-') == std::string_view::npos) return 0;
    return text.size() - end;
}

// The tags cut off a scene music title: the audio codec and the source they name.
void mapSceneMusicTags(MappingState& state, const SegmentedSpan& span, std::string_view tags) {
    const auto begin = static_cast<std::int32_t>(tags.data() - state.name.data());
    for (const std::string_view codec : {"FLAC", "MP3"}) {
        if (const std::size_t at = tags.find(codec); at != std::string_view::npos && state.info.audioCodec.empty()) {
            SegmentedSpan audio = span;
            audio.type = SpanType::audioCodec;
            audio.begin = begin + static_cast<std::int32_t>(at);
            audio.end = audio.begin + static_cast<std::int32_t>(codec.size());
            mapAudioSpan(state, audio, codec);
        }
    }
    if (const std::size_t at = tags.find("WEB"); at != std::string_view::npos && state.info.source == SourceKind::none) {
        SegmentedSpan source = span;
        source.type = SpanType::sourceType;
        source.begin = begin + static_cast<std::int32_t>(at);
        source.end = source.begin + 3;
        mapVideoSpan(state, source, "WEB");
    }
}

// "9th 2024" of "March 9th 2024": a day, with its ordinal ending or not, one
// space before the year the span ends in.
bool isDayBeforeYear(std::string_view text, std::string_view year) {
    if (text.size() < year.size() + 2 || !text.ends_with(year) || text[text.size() - year.size() - 1] != ' ')
        return false;
    std::string_view day = text.substr(0, text.size() - year.size() - 1);
    for (const std::string_view ending : {"st", "nd", "rd", "th"}) {
        if (day.ends_with(ending)) day.remove_suffix(ending.size());
    }
    return !day.empty() && day.size() <= 2 && convert::allAsciiDigits(day);
}

// The title ran over the start of a date found around a later year ("The
// Economist - March" of "The Economist - March 9th 2024"): it ends before it.
void cutDateFromTitle(MappingState& state, std::int32_t dateStart) {
    if (state.titleBegin < 0 || dateStart <= state.titleBegin || dateStart >= state.lastTitleEnd) return;
    const auto begin = static_cast<std::size_t>(state.titleBegin);
    std::string title = convert::titleText(state.name.substr(begin, static_cast<std::size_t>(dateStart) - begin));
    if (title.empty()) return;
    state.info.title = std::move(title);
    state.lastTitleEnd = dateStart;
    const SegmentedSpan cut = scannedSpan(begin, static_cast<std::size_t>(dateStart));
    state.builder.record(Field::title, state.info.title, cut,
                         state.name.substr(begin, static_cast<std::size_t>(dateStart) - begin));
}

// A leading bracket that holds a web address ("【高清影视之家发布 www.HDBTHD.com】")
// is a site's banner, the words beside the address included. The bracket's
// text when the span lies in such a bracket, else empty.
std::string_view leadingBannerBracket(const MappingState& state, const SegmentedSpan& span) {
    const std::string_view name = state.name;
    std::string_view open;
    std::string_view close;
    if (name.starts_with("\u3010")) {
        open = "\u3010";
        close = "\u3011";
    } else if (name.starts_with("[")) {
        open = "[";
        close = "]";
    } else {
        return {};
    }
    const std::size_t end = name.find(close);
    if (end == std::string_view::npos || static_cast<std::size_t>(span.end) > end) return {};
    const std::string_view inside = text::trimmed(name.substr(open.size(), end - open.size()));
    const std::string lower = text::asciiLower(inside);
    for (std::string_view address : {"www.", ".com", ".net", ".org"}) {
        if (lower.find(address) != std::string::npos) return inside;
    }
    return {};
}

// "阳光电影dygod.org.飞驰人生2": a site's name and address glued to the front
// of the first title piece, native words before the address. The length of
// the banner, or 0 when the piece starts otherwise.
std::size_t leadingSiteAddress(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (span.begin != 0 || !state.info.title.empty() || !holdsEastAsianText(text)) return 0;
    static const text::Regex address("^.{1,40}?[a-z0-9-]+\\.(?:com|org|net|cc|tv|me|la|top|vip|cn)(?=[._ -])",
                                     true);
    const text::Match match = address.match(text);
    if (!match.matched) return 0;
    const std::size_t end = match.capturedEnd(0);
    return end + 1 < text.size() ? end : 0;
}

// A title that ends in a two-word edition phrase ("The Lord of the Rings
// THEATRICAL EDITION", "Brazil_Criterion_Edition", "Alien.Director.Cut"):
// the segmenter sometimes reads the phrase into the title. Only phrases that
// no title is made of alone are cut, and only after other words, so "Final
// Cut" or "Uncut Gems" stay whole. The length of the phrase with the
// separator before it, or 0.
std::size_t trailingEditionPhrase(std::string_view text) {
    static constexpr std::string_view firstWords[] = {
        "theatrical", "criterion", "director", "directors", "director's", "extended", "special",
        "collectors", "collector's", "ultimate", "unrated", "remastered", "anniversary", "imax"};
    const auto separator = [](char c) { return c == ' ' || c == '.' || c == '_' || c == '-'; };
    std::size_t end = text.size();
    const std::size_t lastStart = text.find_last_of(" ._-");
    if (lastStart == std::string_view::npos || lastStart == 0) return 0;
    const std::string last = text::asciiLower(text.substr(lastStart + 1, end - lastStart - 1));
    if (last != "edition" && last != "cut" && last != "collection") return 0;
    std::size_t firstStart = lastStart;
    while (firstStart > 0 && !separator(text[firstStart - 1])) --firstStart;
    if (firstStart < 2) return 0;
    const std::string first = text::asciiLower(text.substr(firstStart, lastStart - firstStart));
    bool known = false;
    for (const std::string_view word : firstWords) known = known || first == word;
    if (!known || (last == "collection" && first != "criterion")) return 0;
    // "50th Anniversary Edition": the ordinal belongs to the phrase.
    if (first == "anniversary" && firstStart >= 2) {
        std::size_t ordinalStart = firstStart - 1;
        while (ordinalStart > 0 && !separator(text[ordinalStart - 1])) --ordinalStart;
        const std::string_view ordinal = text.substr(ordinalStart, firstStart - 1 - ordinalStart);
        if (ordinalStart >= 2 && ordinal.size() >= 3 && text::isAsciiDigit(static_cast<char32_t>(ordinal[0])) &&
            std::isalpha(static_cast<unsigned char>(ordinal.back())))
            firstStart = ordinalStart;
    }
    return end - (firstStart - 1);
}

// Scene tags written in capitals that say how a release was made, not what
// it is: "CUSTOM" (EXTENDED), "PPV", "INTEGRAL" (a French complete series).
bool isReleaseTagWord(std::string_view text) {
    return text == "CUSTOM" || text == "PPV" || text == "INTEGRAL" || text == "INTEGRALE";
}

// A title that ends in such a tag after other words ("Jurassic World Dominion
// CUSTOM", "Title - TV"): the length of the tag with the separator before it, or 0.
std::size_t trailingReleaseTag(std::string_view text) {
    // "Shingeki no Kyojin - TV Vol.01-06": the medium of an anime after a dash.
    if (text.size() > 5 && text.ends_with(" - TV")) return 5;
    const std::size_t separator = text.find_last_of(" ._");
    if (separator == std::string_view::npos || separator == 0) return 0;
    return isReleaseTagWord(text.substr(separator + 1)) ? text.size() - separator : 0;
}

// A name given with its folders ("/somefolder/12.monkeys.Season.1") whose
// first title piece runs over a folder separator: the folders are no title.
// The length of the piece's part up to its last separator, or 0.
// The name starts at a root: "/", "\\", "./" or a drive ("C:\\").
bool startsAtRoot(std::string_view name) {
    return name.starts_with("/") || name.starts_with("\\") || name.starts_with("./") ||
           (name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'));
}

std::size_t leadingFolders(const MappingState& state, std::string_view text) {
    if (!startsAtRoot(state.name)) return 0;
    const std::size_t separator = text.find_last_of("/\\");
    return separator == std::string_view::npos || separator + 1 >= text.size() ? 0 : separator + 1;
}

bool isEpisodeWord(std::string_view word) {
    return convert::isAnyWithoutCase(word, {"episode", "ep", "episodio", "capitulo", "folge"});
}

// "Diamond no Ace Second Season": a season counted in English words at the
// end of a title piece.
struct OrdinalSeason {
    std::int32_t season = 0;  // 0 when the piece ends otherwise
    std::size_t start = 0;    // where the ordinal word starts
};

OrdinalSeason seasonInOrdinalWords(std::string_view text) {
    static constexpr std::string_view kOrdinals[] = {"first", "second",  "third",  "fourth", "fifth",
                                                     "sixth", "seventh", "eighth", "ninth",  "tenth"};
    constexpr std::string_view kSeason = "season";
    constexpr std::size_t kShortestOrdinal = 5;
    if (text.size() < kShortestOrdinal + 1 + kSeason.size() ||
        !convert::isAnyWithoutCase(text.substr(text.size() - kSeason.size()), {kSeason}))
        return {};
    const std::size_t wordEnd = text.size() - kSeason.size() - 1;
    const char between = text[wordEnd];
    if (!isWordGap(between)) return {};
    const std::size_t separator = text.find_last_of(" ._", wordEnd - 1);
    const std::size_t wordStart = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    for (std::size_t i = 0; i < std::size(kOrdinals); ++i) {
        if (convert::isAnyWithoutCase(word, {kOrdinals[i]})) return {static_cast<std::int32_t>(i + 1), wordStart};
    }
    return {};
}

// A later title piece that is only a season, with the part of it that a
// second cour adds ("Season 2 Part 2", "2nd Season"), or the Russian
// trackers' "ТВ-3": the season, not another title.
bool isSeasonAlone(std::string_view text) {
    static const text::Regex seasonAlone(
        "^(?:season[ ._]?\\d{1,2}(?:[ ._]+part[ ._]?\\d)?|\\d{1,2}(?:st|nd|rd|th)[ ._]season)$",
        true);
    return text.size() <= 24 && (isTrackerSeasonTag(text) || seasonAlone.matches(text));
}

// One word of six letters or more that names a language ("Cantonese",
// "Mandarin", "Italian"), not a code that may be a word of a title.
bool isLanguageName(std::string_view text) {
    if (text.size() < 6 || !std::all_of(text.begin(), text.end(), [](char c) {
            return text::isAsciiLetter(static_cast<unsigned char>(c));
        }))
        return false;
    return !convert::languageCodesOfToken(text).empty();
}

// An episode word right before the span, one separator apart ("Episode 366"):
// where the word starts, or npos.
std::size_t episodeWordBefore(const MappingState& state, const SegmentedSpan& span) {
    auto end = static_cast<std::size_t>(span.begin);
    if (end < 2) return std::string_view::npos;
    const char separator = state.name[end - 1];
    if (!isWordGap(separator)) return std::string_view::npos;
    --end;
    std::size_t start = end;
    while (start > 0 && text::isAsciiLetter(static_cast<unsigned char>(state.name[start - 1]))) --start;
    if (start > 0 && !isWordGap(state.name[start - 1])) return std::string_view::npos;
    return isEpisodeWord(state.name.substr(start, end - start)) ? start : std::string_view::npos;
}

// "48.5", "07.5": an episode number and a half.
bool isHalfEpisode(std::string_view text) {
    return text.size() >= 3 && text.size() <= 6 && text.ends_with(".5") &&
           convert::allAsciiDigits(text.substr(0, text.size() - 2));
}

// "episode-1071" whole: an episode word, one separator and digits.
bool isEpisodeWordAndNumber(std::string_view text) {
    std::size_t letters = 0;
    while (letters < text.size() && text::isAsciiLetter(static_cast<unsigned char>(text[letters]))) ++letters;
    if (letters == 0 || letters + 2 > text.size() || !isEpisodeWord(text.substr(0, letters))) return false;
    const char separator = text[letters];
    return (isWordGap(separator) || separator == '-') && convert::allAsciiDigits(text.substr(letters + 1));
}

// A later title piece that is only an episode word before the number: the
// number's span reads both.
bool isEpisodeWordBeforeNumber(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    const auto after = static_cast<std::size_t>(span.end);
    return isEpisodeWord(text) && after + 1 < state.name.size() && isWordGap(state.name[after]) &&
           text::isAsciiDigit(static_cast<unsigned char>(state.name[after + 1]));
}

// The piece starts with a small article, preposition or conjunction and
// follows the title one space, dot or underscore after it.
bool continuesWithLowerCaseWord(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.info.title.empty() || span.begin != state.lastTitleEnd + 1) return false;
    const char between = state.name[static_cast<std::size_t>(state.lastTitleEnd)];
    if (!isWordGap(between)) return false;
    const std::size_t end = text.find_first_of(" ._");
    if (end == std::string_view::npos) return false;
    return convert::isAny(text.substr(0, end), {"the", "of", "and", "a", "an", "in", "on", "to", "at", "for", "with"});
}

// A dot and a digit after the number: the version "17.5.0", not a word of a title.
bool continuesAsVersion(std::string_view name, std::size_t at) {
    return at + 1 < name.size() && name[at] == '.' && text::isAsciiDigit(static_cast<unsigned char>(name[at + 1]));
}

// One to four digits and a part letter: "01b", "215a".
bool isLetteredEpisodePart(std::string_view text) {
    return text.size() >= 2 && text.size() <= 5 && text.back() >= 'a' && text.back() <= 'e' &&
           convert::allAsciiDigits(text.substr(0, text.size() - 1));
}

// A season piece as above followed by a dash and the episode number, the
// way anime releases write a later season ("Season 2 Part 2 - 03"): the
// length of the season part, or 0.
std::size_t episodeAfterSeason(std::string_view text) {
    const std::size_t dash = text.rfind(" - ");
    if (dash == std::string_view::npos || dash == 0) return 0;
    const std::string_view number = text.substr(dash + 3);
    if (number.empty() || number.size() > 4 || !convert::allAsciiDigits(number) ||
        !isSeasonAlone(text.substr(0, dash)))
        return 0;
    return dash;
}

// Likewise a later piece that is only an episode with its word ("08.seriya",
// "5 серия", "Episode 5"), when no marker gave one.
bool isEpisodeAlone(std::string_view text) {
    static const text::Regex episodeAlone(
        "^(?:\\d{1,4}[ ._]?(?:seriya|serija|seria|\u0441\u0435\u0440\u0438[\u044f\u0438\u0439]|"
        "\u044d\u043f\u0438\u0437\u043e\u0434|folge|odcinek|b\u00f6l\u00fcm|bolum)|"
        "(?:episode|episodio|\u00e9pisode|folge|odcinek|ep)[ ._]?\\d{1,4})$",
        true);
    return text.size() <= 24 && episodeAlone.matches(text);
}

// A title piece after the first that is only a season or an episode is read
// as that marker; false when it is none.
bool mappedAsNumbering(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (!state.episodeSeen && isEpisodeWordBeforeNumber(state, span, text)) return true;
    SegmentedSpan marker = span;
    if (const std::size_t dash = episodeAfterSeason(text); dash > 0) {
        // "Season 2 Part 2 - 03": the season, then the episode after the dash.
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        season.end = span.begin + static_cast<std::int32_t>(dash);
        mapSeasonMarkerSpan(state, season, text.substr(0, dash));
        const std::size_t digits = dash + 3;
        SegmentedSpan episode = span;
        episode.type = SpanType::episodeMarker;
        episode.begin = span.begin + static_cast<std::int32_t>(digits);
        mapEpisodeMarkerSpan(state, episode, text.substr(digits));
        return true;
    }
    if (isSeasonAlone(text)) {
        marker.type = SpanType::seasonMarker;
        mapSeasonMarkerSpan(state, marker, text);
        return true;
    }
    if (!state.episodeSeen && isEpisodeAlone(text)) {
        marker.type = SpanType::episodeMarker;
        mapEpisodeMarkerSpan(state, marker, text);
        return true;
    }
    return false;
}

// A title taken from Latin words right after a native alternative title
// ("刀剑神域: Alicization"), then an all-Latin piece after a slash: the
// name gives its title in two languages, and the Latin one is the second.
bool latinTitleAfterSlash(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.nativeAlternativeEnd < 0 || state.titleBegin < state.nativeAlternativeEnd ||
        state.titleBegin - state.nativeAlternativeEnd > 2 || holdsEastAsianText(text) ||
        state.lastTitleEnd < 0 || span.begin <= state.lastTitleEnd)
        return false;
    const std::string_view gap = text::trimmed(state.name.substr(
        static_cast<std::size_t>(state.lastTitleEnd), static_cast<std::size_t>(span.begin - state.lastTitleEnd)));
    return gap == "/" || gap == "|";
}

// "Breaking Bad - The Complete Series", "Scarface.The.Uncut.Version": an
// article cut off before a pack or edition phrase belongs to the phrase, not to
// the title before it.
bool isArticleOfFollowingPhrase(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.info.title.empty() || !convert::isAnyWithoutCase(text, {"the", "a", "an"})) return false;
    std::size_t at = static_cast<std::size_t>(span.end);
    while (at < state.name.size() && isWordGap(state.name[at])) ++at;
    std::size_t end = at;
    while (end < state.name.size() && std::isalpha(static_cast<unsigned char>(state.name[end]))) ++end;
    return at > static_cast<std::size_t>(span.end) &&
           convert::isAnyWithoutCase(state.name.substr(at, end - at),
                                     {"complete", "uncut", "ultimate", "extended", "definitive", "special",
                                      "collectors", "directors", "final", "remastered", "unrated", "theatrical",
                                      "criterion", "integral", "entire", "whole"});
}

// "Author - Title.epub": a title piece that runs to the end of the name over
// a lower-case file extension. The extension's length, or 0. Extensions that
// are also words of titles or tags (lit, ape, cue, sub, ts) do not count.
std::size_t trailingFileExtension(const MappingState& state, std::string_view text) {
    const std::size_t dot = text.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return 0;
    const std::string_view extension = text.substr(dot + 1);
    if (extension.size() < 3 || extension.size() > 4 ||
        !std::all_of(extension.begin(), extension.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }) ||
        convert::isAnyWithoutCase(extension, {"lit", "ape", "cue", "sub", "ace", "firm"}))
        return 0;
    const std::string_view name = text::trimmed(state.name);
    const auto nameEnd = static_cast<std::size_t>(name.data() - state.name.data()) + name.size();
    if (static_cast<std::size_t>(text.data() - state.name.data()) + text.size() != nameEnd) return 0;
    switch (convert::mediumOfContainer(extension)) {
        case MediumKind::video:
        case MediumKind::music:
        case MediumKind::audiobook:
        case MediumKind::book:
        case MediumKind::comic:
            return extension.size();
        default:
            return 0;
    }
}

// "www.Site.party - Title": the address's last label, cut from the banner
// before it at the dot, is the banner's, not a title.
bool endsSiteAddress(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.siteBannerEnd < 0 || span.begin != state.siteBannerEnd + 1 ||
        state.name[static_cast<std::size_t>(state.siteBannerEnd)] != '.' || text.size() < 2 || text.size() > 6)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Where the file's own name begins in a name given with its folders from a
// root ("/media/Show/Season 1/Show.S01E01.mkv"), or 0.
std::size_t fileStartOfRootedName(std::string_view name) {
    if (!startsAtRoot(name)) return 0;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// "Skins Season S01-S07": a bare season word ending the title right before
// the season marker is the marker's. The bytes of the word with its space, or 0.
std::size_t seasonWordBeforeMarker(const MappingState& state, std::string_view text) {
    const std::size_t space = text.find_last_of(' ');
    if (space == std::string_view::npos || space == 0) return 0;
    const std::string_view word = text.substr(space + 1);
    if (!convert::isAnyWithoutCase(word, {"season", "saison", "temporada", "staffel", "stagione"})) return 0;
    const auto after = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (after + 2 >= state.name.size() || state.name[after] != ' ' ||
        (state.name[after + 1] != 'S' && state.name[after + 1] != 's') ||
        !std::isdigit(static_cast<unsigned char>(state.name[after + 2])))
        return 0;
    return text.size() - space;
}

// "進撃の巨人 TV 24": a native title's broadcast tag right before the episode
// number marks the TV series, and is no part of the title. The bytes of the
// tag with its space, or 0.
std::size_t broadcastTagBeforeEpisode(const MappingState& state, std::string_view text) {
    constexpr std::string_view kTag = " TV";
    if (text.size() <= kTag.size() || !text.ends_with(kTag) || !holdsEastAsianText(text)) return 0;
    const auto after = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (after + 1 >= state.name.size() || state.name[after] != ' ' ||
        !std::isdigit(static_cast<unsigned char>(state.name[after + 1])))
        return 0;
    return kTag.size();
}

// "Star Trek DS9 Ep 2x03": "Ep" ending the title right before the number
// that follows it is the marker's ("Star Wars Episode 1" keeps its word).
// The bytes of the word with the separator before it, or 0.
std::size_t episodeWordBeforeNumber(const MappingState& state, std::string_view text) {
    const std::size_t gap = text.find_last_of(" ._");
    if (gap == std::string_view::npos || gap == 0 || !convert::isAnyWithoutCase(text.substr(gap + 1), {"ep"}))
        return 0;
    const auto after = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (after + 1 >= state.name.size() || !isWordGap(state.name[after]) ||
        !std::isdigit(static_cast<unsigned char>(state.name[after + 1])))
        return 0;
    return text.size() - gap;
}

// "[Group] Title Vol.2 - 05": an anime release's volume number before the
// dash and the episode is no part of the title (a movie's "Kill Bill Vol. 1"
// has no episode after it). The bytes of the volume with its separator, or 0.
std::size_t volumeBeforeEpisode(const MappingState& state, std::string_view text) {
    if (state.name.empty() || state.name.front() != '[') return 0;
    const auto after = static_cast<std::size_t>(text.data() - state.name.data()) + text.size();
    if (after + 3 >= state.name.size() || state.name.compare(after, 3, " - ") != 0 ||
        !std::isdigit(static_cast<unsigned char>(state.name[after + 3])))
        return 0;
    std::size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
    if (digits == text.size() || text.size() - digits > 2) return 0;
    std::size_t word = digits;
    if (word > 0 && (text[word - 1] == '.' || text[word - 1] == ' ')) --word;
    if (word < 4 || !convert::isAnyWithoutCase(text.substr(word - 3, 3), {"vol"})) return 0;
    const char before = text[word - 4];
    if (!isWordGap(before)) return 0;
    return text.size() - (word - 4);
}

// Another year in round or square brackets right after the span, one
// separator apart: "2016 (2017)", "1984.[2020]".
bool bracketedYearFollows(const MappingState& state, const SegmentedSpan& span, std::int32_t year) {
    std::size_t at = static_cast<std::size_t>(span.end);
    if (at < state.name.size() && isWordGap(state.name[at])) ++at;
    if (at + 6 > state.name.size()) return false;
    const char open = state.name[at];
    const char close = open == '(' ? ')' : open == '[' ? ']' : '\0';
    if (close == '\0' || state.name[at + 5] != close) return false;
    const std::string_view digits = state.name.substr(at + 1, 4);
    if (!convert::allAsciiDigits(digits)) return false;
    const std::int32_t value = integer(digits);
    return value != year && value >= kEarliestYear && value <= kLatestYear;
}

}  // namespace

void holdPending(MappingState& state, const SegmentedSpan& span, std::string piece) {
    state.pendingTitle = std::move(piece);
    state.pendingTitleEnd = span.end;
}

// Japanese broadcast recordings lead with their air date, yymmdd and a space
// ("221206 Show ep08"); the segmenter may read it into the title, or make it
// a title piece of its own. The date when the span starts the name with one,
// else the empty reading.
convert::DateReading leadingAirDate(const MappingState& state, const SegmentedSpan& span,
                                    std::string_view text) {
    if (span.begin != 0 || !state.info.title.empty() || state.info.airDate.year != 0) return {};
    if (text.size() < kAirDateDigits || state.name.size() < kAirDateDigits + 2) return {};
    if (state.name[kAirDateDigits] != ' ' && state.name[kAirDateDigits] != '_') return {};
    if (!convert::allAsciiDigits(text.substr(0, kAirDateDigits))) return {};
    return convert::dateIn(text.substr(0, kAirDateDigits));
}

bool completesAnArticleTitle(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (!convert::isAnyWithoutCase(state.info.title, {"the", "a", "an"}) || !extendsTitle(state, span)) return false;
    extendTitle(state, span, text, convert::titleText(text));
    return true;
}

void mapMainSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (const std::string_view banner = leadingBannerBracket(state, span); !banner.empty()) {
        return state.builder.record(Field::siteBanner, std::string(banner), span, text);
    }
    if (const std::size_t banner = leadingSiteAddress(state, span, text); banner > 0) {
        SegmentedSpan site = span;
        site.end = span.begin + static_cast<std::int32_t>(banner);
        state.siteBannerEnd = site.end;
        state.builder.record(Field::siteBanner, std::string(text.substr(0, banner)), site, text.substr(0, banner));
        SegmentedSpan rest = span;
        rest.begin = site.end + 1;
        return mapMainSpan(state, rest, text.substr(banner + 1));
    }
    if (convert::DateReading reading = leadingAirDate(state, span, text); reading.date.year != 0) {
        constexpr auto kDigits = static_cast<std::int32_t>(kAirDateDigits);
        SegmentedSpan date = span;
        date.end = span.begin + kDigits;
        state.info.airDate = reading.date;
        state.builder.record(Field::airDate, std::move(reading.iso), date, text.substr(0, kAirDateDigits));
        if (text.size() <= kAirDateDigits + 1) return;
        SegmentedSpan rest = span;
        rest.begin = span.begin + kDigits + 1;
        return mapMainSpan(state, rest, text.substr(kAirDateDigits + 1));
    }
    if (isArticleOfFollowingPhrase(state, span, text)) return;
    if (const std::size_t pluses = plusesEndingTheWord(state, span, text); pluses > 0) {
        // "Notepad++ 8.6.4": the pluses end the title's last word.
        SegmentedSpan whole = span;
        whole.end += static_cast<std::int32_t>(pluses);
        return mapMainSpan(state, whole, std::string_view(text.data(), text.size() + pluses));
    }
    if (const std::size_t extension = trailingFileExtension(state, text); extension > 0) {
        const std::size_t dot = text.size() - extension - 1;
        SegmentedSpan title = span;
        title.end = static_cast<std::int32_t>(text.data() - state.name.data() + dot);
        SegmentedSpan container = span;
        container.type = SpanType::container;
        container.begin = title.end + 1;
        container.end = container.begin + static_cast<std::int32_t>(extension);
        mapMainSpan(state, title, text.substr(0, dot));
        return mapTagSpan(state, container, text.substr(dot + 1));
    }
    if (endsSiteAddress(state, span, text)) {
        state.siteBannerEnd = span.end;
        return state.builder.record(Field::siteBanner, std::string(text), span, text);
    }
    if (const std::size_t space = text.find_last_of(' ');
        space != std::string_view::npos && space > 0 && isTrackerSeasonTag(text.substr(space + 1))) {
        // "Сериал ТВ-3": the tracker's season tag ends the title.
        SegmentedSpan title = span;
        title.end = span.begin + static_cast<std::int32_t>(space);
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        season.begin = title.end + 1;
        mapMainSpan(state, title, text.substr(0, space));
        return mapSeasonMarkerSpan(state, season, text.substr(space + 1));
    }
    if (std::size_t tag = broadcastTagBeforeEpisode(state, text);
        tag > 0 || (tag = seasonWordBeforeMarker(state, text)) > 0 || (tag = volumeBeforeEpisode(state, text)) > 0 ||
        (tag = episodeWordBeforeNumber(state, text)) > 0) {
        SegmentedSpan title = span;
        title.end = static_cast<std::int32_t>(text.data() - state.name.data() + text.size() - tag);
        return mapMainSpan(state, title, text.substr(0, text.size() - tag));
    }
    if (const OrdinalSeason ordinal = seasonInOrdinalWords(text); ordinal.season > 0 && !state.seasonSeen) {
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        season.begin = span.begin + static_cast<std::int32_t>(ordinal.start);
        state.info.season = ordinal.season;
        state.seasonSeen = true;
        state.builder.record(Field::season, std::to_string(ordinal.season), season, text.substr(ordinal.start));
        if (ordinal.start == 0) return;
        SegmentedSpan title = span;
        title.end = span.begin + static_cast<std::int32_t>(ordinal.start - 1);
        return mapMainSpan(state, title, text.substr(0, ordinal.start - 1));
    }
    if (state.info.title.empty()) {
        if (const std::size_t tags = trailingSceneMusicTags(text); tags > 0) {
            // "Kid_Cudi-Entergalactic-24BIT-WEBFLAC": the title, then the tags.
            const std::size_t cut = text.size() - tags;
            SegmentedSpan head = span;
            head.end = static_cast<std::int32_t>(text.data() - state.name.data() + cut);
            mapMainSpan(state, head, text.substr(0, cut));
            return mapSceneMusicTags(state, span, text.substr(cut + 1));
        }
        if (const std::size_t open = bracketRunInto(state, span, text); open > 0) {
            // A bracket the span stops before the close of: with an audio
            // codec inside ("Single[iTunes Plus AAC M4A") it is no title;
            // otherwise it is the title's, closed ("Some Show [Anime]").
            if (convert::audioCodecValue(text.substr(open + 1)).empty()) {
                SegmentedSpan whole = span;
                whole.end += 1;
                return mapMainSpan(state, whole, std::string_view(text.data(), text.size() + 1));
            }
            SegmentedSpan head = span;
            head.end = static_cast<std::int32_t>(text.data() - state.name.data() + open);
            mapMainSpan(state, head, text::trimmed(text.substr(0, open)));
            SegmentedSpan inside = span;
            inside.type = SpanType::other;
            inside.begin = head.end + 1;
            return mapOtherSpan(state, inside, text.substr(open + 1));
        }
        if (const std::size_t open = unclosedParenthesis(state, span, text); open > 0) {
            // "Bach - Goldberg Variations (Glenn Gould, 1981)": the bracket's
            // words before its year are no title.
            SegmentedSpan head = span;
            head.end = static_cast<std::int32_t>(text.data() - state.name.data() + open);
            return mapMainSpan(state, head, text::trimmed(text.substr(0, open)));
        }
        if (const std::size_t tag = trailingReleaseTag(text); tag > 0) {
            SegmentedSpan head = span;
            head.end = static_cast<std::int32_t>(text.data() - state.name.data() + text.size() - tag);
            return mapMainSpan(state, head, text.substr(0, text.size() - tag));
        }
        if (const std::size_t phrase = trailingEditionPhrase(text); phrase > 0) {
            const auto cut = static_cast<std::int32_t>(text.size() - phrase);
            SegmentedSpan head = span;
            head.end = span.begin + cut;
            SegmentedSpan edition = span;
            edition.begin = head.end + 1;
            mapMainSpan(state, head, text.substr(0, text.size() - phrase));
            return mapEditionSpan(state, edition, text.substr(text.size() - phrase + 1));
        }
    }
    if (closesFullWidthParenthesis(state, span, text)) {
        SegmentedSpan whole = span;
        whole.end += static_cast<std::int32_t>(kFullWidthClose.size());
        return mapMainSpan(state, whole, std::string_view(text.data(), text.size() + kFullWidthClose.size()));
    }
    std::string title = convert::titleText(text);
    if (!state.pendingTitle.empty() && adjacentAfter(state.name, state.pendingTitleEnd, span.begin)) {
        // A piece that ends in its dash ("05-" of "05-Kanji Title") is written onto the title.
        title = state.pendingTitle + (state.pendingTitle.ends_with('-') ? "" : " ") + title;
    }
    state.pendingTitle.clear();
    if (state.info.title.empty()) {
        if (const std::size_t file = fileStartOfRootedName(state.name);
            file > 0 && static_cast<std::size_t>(span.end) < file) {
            state.folderTitle = std::move(title);
            state.folderTitleSpan = span;
            return;
        }
        if (const std::size_t folders = leadingFolders(state, text); folders > 0) {
            SegmentedSpan file = span;
            file.begin = span.begin + static_cast<std::int32_t>(folders);
            return mapMainSpan(state, file, text.substr(folders));
        }
        state.info.title = title;
        state.titleBegin = span.begin;
        state.lastTitleEnd = span.end;
        state.builder.record(Field::title, std::move(title), span, text);
    } else if (const convert::DateReading date = dottedDateFromYear(state, span, text); date.date.year != 0) {
        // "水曜日のダウンタウン 2023.05.10": the year of a date the segmenter cut
        // into a title piece and two episode numbers.
        state.info.airDate = date.date;
        state.airDateEnd = span.begin + date.end;
        SegmentedSpan whole = span;
        whole.end = state.airDateEnd;
        state.builder.record(Field::airDate, date.iso, whole,
                             state.name.substr(static_cast<std::size_t>(span.begin), static_cast<std::size_t>(date.end)));
    } else if (text.size() <= 15 && mappedAsChineseLanguageTag(state, span, text)) {
        // "电影 国语 1080p": a language word after the title.
    } else if (continuesMixedScriptTitle(state, span, text)) {
        continueMixedScriptTitle(state, span, text, title);
    } else if (latinTitleAfterSlash(state, span, text)) {
        // The title so far was Latin words of the native title ("刀剑神域:
        // Alicization / Sword Art Online"): the title after the slash is the
        // Latin one.
        std::string native = std::move(state.info.title);
        state.info.title = std::move(title);
        state.titleBegin = span.begin;
        state.lastTitleEnd = span.end;
        state.builder.record(Field::title, state.info.title, span, text);
        state.info.alternativeTitles.push_back(native);
    } else if (convert::allAsciiDigits(text) && span.begin == state.lastTitleEnd + 1 &&
               !continuesAsVersion(state.name, static_cast<std::size_t>(span.end))) {
        // "Mobile.Suit.Gundam.Unicorn.RE.0096": a number right after the
        // title is one of its words.
        extendTitle(state, span, text, title);
    } else if (!mappedAsNumbering(state, span, text)) {
        addAlternative(state, span, text, std::move(title));
    }
}

void mapAltSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (mappedAsNumbering(state, span, text)) return;
    if (continuesWithLowerCaseWord(state, span, text)) {
        // "Spider-Man.Across.the.Spider-Verse": another title starts with a
        // capital; a piece cut off at "the" goes on with this one.
        return extendTitle(state, span, text, convert::titleText(text));
    }
    addAlternative(state, span, text, convert::titleText(text));
}

void mapSubtitlePartSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (isArticleOfFollowingPhrase(state, span, text)) return;
    std::string piece = convert::titleText(text);
    ReleaseInfo& info = state.info;
    if (info.title.empty()) {
        // Kept for a main title that may follow; dropped otherwise.
        holdPending(state, span, std::move(piece));
        return;
    }
    if (extendsTitle(state, span)) {
        extendTitle(state, span, text, piece);
    } else if (!info.episodeTitle.empty() &&
               adjacentAfter(state.name, state.lastEpisodeTitleEnd, span.begin)) {
        info.episodeTitle += " " + piece;
        state.lastEpisodeTitleEnd = span.end;
        state.builder.record(Field::episodeTitle, info.episodeTitle, span, text);
    } else {
        addAlternative(state, span, text, std::move(piece));
    }
}

void mapFranchisePrefixSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string prefix = convert::titleText(text);
    if (state.info.franchisePrefix.empty()) state.info.franchisePrefix = prefix;
    state.builder.record(Field::franchisePrefix, std::move(prefix), span, text);
}

void mapEpisodeTitleSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (isRangeWordAfterEpisode(state, span, text) || isReleaseTagWord(text)) return;
    if (mappedAsLanguageTag(state, span, text)) return;
    // "10 th season": the ending and the word of a season read from the number before.
    if (state.seasonSeen && convert::isAnyWithoutCase(text, {"st season", "nd season", "rd season", "th season"}))
        return;
    // "Macross_Frontier_-_01b": an episode split in parts, typed as its title.
    if (!state.episodeSeen && isLetteredEpisodePart(text)) {
        SegmentedSpan episode = span;
        episode.type = SpanType::episodeMarker;
        return mapEpisodeMarkerSpan(state, episode, text);
    }
    // "Slime Datta Ken - 48.5": a recap between two episodes is a special.
    if (!state.episodeSeen && isHalfEpisode(text)) return mapSpecialMarkerSpan(state, span, text);
    // "Nichijou_05_1080.BD": a frame height after the episode, not its title.
    if (isBareFrameHeight(text)) return mapOtherSpan(state, span, text);
    // "Castle.S01E14.Cantonese.HDTV": a language's whole name alone.
    if (state.info.episodeTitle.empty() && isLanguageName(text)) {
        SegmentedSpan language = span;
        language.type = SpanType::audioLanguage;
        return mapAudioSpan(state, language, text);
    }
    // "S03 - Part 1 - 13": the part of a season, then the episode.
    if (!state.episodeSeen && state.seasonSeen && !state.episodeSpanPresent) {
        static const text::Regex partThenEpisode("^(?:part|pt)[ ._]?\\d{1,2}[ ._]+-[ ._]+(\\d{1,4})$", true);
        if (const text::Match part = partThenEpisode.match(text); part.matched) {
            SegmentedSpan episode = span;
            episode.type = SpanType::episodeMarker;
            episode.begin = span.begin + static_cast<std::int32_t>(part.capturedStart(1));
            return mapEpisodeMarkerSpan(state, episode, part.captured(1));
        }
    }
    std::string title = convert::titleText(text);
    if (state.info.episodeTitle.empty()) {
        state.info.episodeTitle = title;
        state.lastEpisodeTitleEnd = span.end;
    }
    state.builder.record(Field::episodeTitle, std::move(title), span, text);
}

namespace {

// A lettered season-and-episode marker whose season is a year (S2010E994),
// or its season alone before the episode (S2016 of S2016E17), looks like a
// year to the segmenter: it gives the season, the episode and the year.
// Returns the season, or 0 for any other text.
std::int32_t yearSeasonOfMarker(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (text.size() < 5 || (text[0] != 'S' && text[0] != 's') ||
        !text::isAsciiDigit(static_cast<unsigned char>(text[1])))
        return 0;
    const convert::EpisodeMarker marker =
        convert::seasonEpisodeMarkerIn(withFollowingEpisode(state.name, span, text));
    return marker.found && marker.season >= kEarliestYear && marker.season <= kLatestYear ? marker.season : 0;
}

}  // namespace

void mapYearSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (mappedAsBroadcastStamp(state, span, text)) return;
    if (const std::int32_t season = yearSeasonOfMarker(state, span, text); season != 0) {
        if (!state.info.year) {
            state.info.year = season;
            state.builder.record(Field::year, std::to_string(season), span, text);
        }
        return mapSeasonEpisodeMarkerSpan(state, span, text);
    }
    convert::DateReading date = convert::dateIn(text);
    if (date.date.year != 0) {
        state.info.airDate = date.date;
        state.builder.record(Field::airDate, std::move(date.iso), span, text);
        return;
    }
    std::string year = convert::yearIn(text, -1, -1).text;
    if (year.empty()) {
        if (const std::size_t word = episodeWordBefore(state, span);
            word != std::string_view::npos && !state.episodeSeen && convert::allAsciiDigits(text)) {
            // "Naruto Shippuden Episode 366v2": the number of the episode word.
            SegmentedSpan episode = span;
            episode.type = SpanType::episodeMarker;
            episode.begin = static_cast<std::int32_t>(word);
            return mapEpisodeMarkerSpan(
                state, episode, state.name.substr(word, static_cast<std::size_t>(span.end) - word));
        }
        if (!state.episodeSeen && isEpisodeWordAndNumber(text)) {
            // "one-piece-episode-1071-english": the whole span is the episode marker.
            SegmentedSpan episode = span;
            episode.type = SpanType::episodeMarker;
            return mapEpisodeMarkerSpan(state, episode, text);
        }
        state.builder.record(Field::year, "", span, text);
        return;
    }
    if (year == text || isDayBeforeYear(text, year)) {
        date = dateEndingWithYear(state, span, year);
        if (date.date.year != 0) {
            cutDateFromTitle(state, date.start);
            state.info.airDate = date.date;
            SegmentedSpan whole = span;
            whole.begin = date.start;
            state.builder.record(Field::airDate, std::move(date.iso), whole,
                                 state.name.substr(static_cast<std::size_t>(date.start),
                                                   static_cast<std::size_t>(date.end - date.start)));
            return;
        }
    }
    const std::int32_t value = integer(year);
    if (year == text && !state.info.year && extendsTitle(state, span) &&
        bracketedYearFollows(state, span, value)) {
        // "Live North America 2016 (2017)": the year in brackets is the
        // release's, the bare one before it is the title's.
        extendTitle(state, span, text, convert::titleText(text));
    } else if (value >= kEarliestYear && value <= kLatestYear) {
        state.info.year = value;
        state.builder.record(Field::year, std::move(year), span, text);
    } else if (extendsTitle(state, span)) {
        // A number-like word of the title, as in "Blade Runner 2049".
        extendTitle(state, span, text, convert::titleText(text));
    } else {
        holdPending(state, span, convert::titleText(text));
    }
}

void promoteAlternativeTitle(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (!info.title.empty() || info.alternativeTitles.empty()) return;
    info.title = std::move(info.alternativeTitles.front());
    info.alternativeTitles.erase(info.alternativeTitles.begin());
    for (FieldOrigin& origin : info.origins) {
        if (origin.field == Field::alternateTitle) {
            origin.field = Field::title;
            state.lastTitleEnd = origin.end;
            break;
        }
    }
}

void yearFromAirDate(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (!info.year && info.airDate.year != 0) info.year = info.airDate.year;
}

namespace {

// The file's title is the folder's with words cut from its front
// ("/12 Monkeys/12.monkeys.Season.1", the segmenter took "12" for an episode).
bool cutFromFolderTitle(std::string_view fileTitle, std::string_view folderTitle) {
    const std::string file = text::asciiLower(fileTitle);
    const std::string folder = text::asciiLower(folderTitle);
    return !file.empty() && folder.size() > file.size() + 1 && folder.ends_with(file) &&
           folder[folder.size() - file.size() - 1] == ' ';
}

// The folder right above the file is a release name itself: besides its title
// it holds a year, a size, a source or a codec ("C:/Movie.2018.1080p.BluRay/Backup.mkv").
bool parentIsRelease(const MappingState& state, const Analysis& analysis, std::size_t fileStart) {
    const std::string_view folders = state.name.substr(0, fileStart - 1);
    const std::size_t parentStart = folders.find_last_of("/\\") + 1;  // npos + 1 is 0
    if (static_cast<std::size_t>(state.folderTitleSpan.begin) < parentStart) return false;
    for (const SegmentedSpan& span : analysis.spans) {
        if (span.begin < static_cast<std::int32_t>(parentStart) || span.end >= static_cast<std::int32_t>(fileStart))
            continue;
        switch (span.type) {
            case SpanType::year:
            case SpanType::resolution:
            case SpanType::sourceType:
            case SpanType::codec:
            case SpanType::seasonEpisodeMarker:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

void titleFromFolders(MappingState& state, const Analysis& analysis) {
    if (state.folderTitle.empty()) return;
    const std::string& title = state.info.title;
    if (!title.empty() && !cutFromFolderTitle(title, state.folderTitle) &&
        !parentIsRelease(state, analysis, fileStartOfRootedName(state.name)))
        return;
    const SegmentedSpan& span = state.folderTitleSpan;
    state.info.title = state.folderTitle;
    state.titleBegin = span.begin;
    state.lastTitleEnd = span.end;
    state.builder.record(Field::title, state.folderTitle, span,
                         state.name.substr(static_cast<std::size_t>(span.begin),
                                           static_cast<std::size_t>(span.end - span.begin)));
}

}  // namespace quorvanite::model
