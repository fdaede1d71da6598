// Pack, special, season, episode and volume markers, and the scan of the whole
// name for a written-out season and episode.
#include <algorithm>
#include <cstdint>
#include <string>

#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/numbering/numbering.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

// Hangul syllables and spaces, without 시즌 ("season"); digits too ("1박 2일")
// when no syllable is one that counts episodes or parts (화, 회, 부, 기, 편, 차).
bool isHangulWithoutSeasonWord(std::string_view text) {
    if (text.find("\uc2dc\uc98c") != std::string_view::npos) return false;
    bool hangul = false;
    bool digits = false;
    bool counting = false;
    for (std::size_t position = 0; position < text.size();) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        if (text::isAsciiDigit(static_cast<unsigned char>(text[position]))) {
            digits = true;
            ++position;
            continue;
        }
        const std::size_t start = position;
        const char32_t c = text::decodeAt(text, position);
        if (position <= start || c < 0xAC00 || c > 0xD7A3) return false;
        hangul = true;
        counting = counting || c == U'\ud654' || c == U'\ud68c' || c == U'\ubd80' || c == U'\uae30' ||
                   c == U'\ud3b8' || c == U'\ucc28';
    }
    return hangul && !(digits && counting);
}

// "2일 시즌4": Korean title words run into the season word. Where 시즌 starts
// when the words before it are such title words, else npos.
std::size_t hangulTitleBeforeSeasonWord(std::string_view text) {
    const std::size_t season = text.find("\uc2dc\uc98c");
    if (season == std::string_view::npos || season == 0) return std::string_view::npos;
    const std::string_view head = text::trimmed(text.substr(0, season));
    return !head.empty() && head.size() < season && isHangulWithoutSeasonWord(head) ? season : std::string_view::npos;
}

std::string decimal(std::int32_t number) {
    return std::to_string(number);
}

std::int32_t rangeCount(const convert::EpisodeMarker& marker) {
    return std::max(marker.last - marker.first + 1, marker.count);
}

// The span stands between "(" and ")" or "[" and "]", spaces aside.
bool bracketed(std::string_view name, const SegmentedSpan& span) {
    auto before = static_cast<std::size_t>(span.begin);
    while (before > 0 && name[before - 1] == ' ') --before;
    auto after = static_cast<std::size_t>(span.end);
    while (after < name.size() && name[after] == ' ') ++after;
    if (before == 0 || after >= name.size()) return false;
    const char open = name[before - 1];
    const char close = name[after];
    return (open == '(' && close == ')') || (open == '[' && close == ']');
}

void firstEpisodeMarker(MappingState& state, const SegmentedSpan& span,
                        const convert::EpisodeMarker& marker) {
    ReleaseInfo& info = state.info;
    info.episode = marker.first;
    // An episode span that states its season (S01E02 typed as an episode) is
    // a combined marker as much as one typed so.
    if (marker.season > 0 && !state.seasonSeen) state.seasonFromCombinedMarker = true;
    if (marker.first < marker.last) {
        info.episodeEnd = marker.last;
        if (marker.season > 0 && !state.seasonSeen) info.season = marker.season;
        if (marker.season > 0) state.seasonSeen = true;
        info.pack = true;
        info.episodeCount = rangeCount(marker);
        // A bracketed run reaching two digits, as in [01-12], is taken for the
        // whole series or season.
        if (marker.last > 9 && bracketed(state.name, span)) info.complete = true;
    } else if (marker.season > 0 && !state.seasonSeen) {
        info.season = marker.season;
        state.seasonSeen = true;
    }
}

bool isRangeWord(std::string_view text) {
    return convert::isAnyWithoutCase(
        text, {"to", "a", "ao", "au", "al", "bis", "tot", "\u00e0", "\u00c0", "at\u00e9", "\u0434\u043e"});
}

std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Only spaces and one range mark lie between the previous episode marker and
// this span: a tilde (ASCII, full-width or wave dash), as in "01 ~ 12", or a
// word for "to" that names use between two episodes ("215 ao 220", "E01 à E12",
// "1 bis 10").
bool joinedByRangeMark(const MappingState& state, const SegmentedSpan& span) {
    if (state.lastEpisodeMarkerEnd < 0 || span.begin < state.lastEpisodeMarkerEnd) return false;
    const std::string_view gap = trimmedSpaces(
        state.name.substr(static_cast<std::size_t>(state.lastEpisodeMarkerEnd),
                          static_cast<std::size_t>(span.begin - state.lastEpisodeMarkerEnd)));
    return gap == "~" || gap == "\uFF5E" || gap == "\u301C" || isRangeWord(gap);
}

}  // namespace

bool isRangeWordAfterEpisode(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (state.lastEpisodeMarkerEnd < 0 || span.begin < state.lastEpisodeMarkerEnd || !isRangeWord(text))
        return false;
    const std::string_view before = state.name.substr(static_cast<std::size_t>(state.lastEpisodeMarkerEnd),
                                                      static_cast<std::size_t>(span.begin - state.lastEpisodeMarkerEnd));
    if (!trimmedSpaces(before).empty()) return false;
    std::string_view after = state.name.substr(std::min(static_cast<std::size_t>(span.end), state.name.size()));
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    if (!after.empty() && (after.front() == 'E' || after.front() == 'e')) after.remove_prefix(1);
    return !after.empty() && text::isAsciiDigit(static_cast<char32_t>(after.front()));
}

namespace {

// A single episode right after the episodes so far extends them into a run,
// and so does a later one joined to them by a range mark.
void furtherEpisodeMarker(MappingState& state, const SegmentedSpan& span,
                          const convert::EpisodeMarker& marker) {
    ReleaseInfo& info = state.info;
    if (marker.count != 1 || marker.last != 0 || !info.episode) return;
    const std::int64_t lastSoFar = info.episodeEnd ? *info.episodeEnd : *info.episode;
    const bool sameSeason = marker.season == 0 || !info.season || marker.season == *info.season;
    const bool markedRun = marker.season == 0 && marker.first > lastSoFar && joinedByRangeMark(state, span);
    if (sameSeason && (marker.first == lastSoFar + 1 || markedRun)) {
        info.episodeEnd = marker.first;
        info.episodeCount = marker.first - *info.episode + 1;
        info.pack = true;
    }
}

// The season and episode that the whole-name scan found, each only where no
// marker span gave one.
void recordScanned(MappingState& state, std::int32_t season, std::size_t seasonStart, std::size_t seasonEnd,
                   std::int32_t episode, std::size_t episodeStart, std::size_t episodeEnd) {
    ReleaseInfo& info = state.info;
    if (!state.seasonSeen) {
        info.season = season;
        state.builder.record(Field::season, decimal(season), scannedSpan(seasonStart, seasonEnd),
                             state.name.substr(seasonStart, seasonEnd - seasonStart));
    }
    if (!state.episodeSeen) {
        info.episode = episode;
        state.builder.record(Field::episode, decimal(episode), scannedSpan(episodeStart, episodeEnd),
                             state.name.substr(episodeStart, episodeEnd - episodeStart));
    }
}

// "ShowS2.E45": the title that ends in the glued season ends before it.
void dropGluedSeasonFromTitle(MappingState& state, std::size_t seasonStart, std::size_t seasonEnd) {
    const std::size_t length = seasonEnd - seasonStart;
    std::string& title = state.info.title;
    if (state.lastTitleEnd != static_cast<std::int32_t>(seasonEnd) || title.size() <= length ||
        !title.ends_with(state.name.substr(seasonStart, length)))
        return;
    title.resize(title.size() - length);
    state.lastTitleEnd = static_cast<std::int32_t>(seasonStart);
    const std::size_t begin = seasonStart >= title.size() ? seasonStart - title.size() : 0;
    state.builder.record(Field::title, title, scannedSpan(begin, seasonStart),
                         state.name.substr(begin, seasonStart - begin));
}

// "13 Series Se.1 afl.2-3-4": a title span that runs into the worded season
// the scan found ends before it.
void endTitleBefore(MappingState& state, std::size_t position) {
    if (state.titleBegin < 0 || position <= static_cast<std::size_t>(state.titleBegin) ||
        position >= static_cast<std::size_t>(state.lastTitleEnd))
        return;
    const auto begin = static_cast<std::size_t>(state.titleBegin);
    std::string_view kept = state.name.substr(begin, position - begin);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '.' || kept.back() == '_' || kept.back() == '-'))
        kept.remove_suffix(1);
    std::string title = convert::titleText(kept);
    if (title.empty()) return;
    state.info.title = title;
    state.lastTitleEnd = static_cast<std::int32_t>(begin + kept.size());
    state.builder.record(Field::title, std::move(title), scannedSpan(begin, begin + kept.size()), kept);
}

}  // namespace

// A lettered season cut off from the episode or run of episodes that follows
// it ("S2023" of S2023E05, "S01" of S01E01-E03): read with them, or the digit
// rule would split S2023 into season 20, episode 23, and S01 alone would give
// an episode 1.
std::string withFollowingEpisode(std::string_view name, const SegmentedSpan& span, std::string_view text) {
    // S for season, T for the Spanish and Portuguese temporada (T02E05).
    static const text::Regex letteredSeason("^[st]\\d{1,4}$", true);
    static const text::Regex followingEpisode("^[ ._-]?e\\d{1,5}(?:-e?\\d{1,5})?(?!\\d)", true);
    // A dotted pair cut in two ("2" and "14" of "Show 2.14 HDTV").
    static const text::Regex dottedEpisode("^\\.\\d{2}(?!\\d)", false);
    if (span.end < 0 || static_cast<std::size_t>(span.end) >= name.size()) return std::string(text);
    const auto end = static_cast<std::size_t>(span.end);
    if (text.size() <= 2 && convert::allAsciiDigits(text)) {
        const text::Match dotted = dottedEpisode.match(name.substr(end));
        return dotted.matched ? std::string(text) + std::string(dotted.captured(0)) : std::string(text);
    }
    if (!letteredSeason.matches(text)) return std::string(text);
    const text::Match episode = followingEpisode.match(name.substr(end));
    if (!episode.matched) return std::string(text);
    return std::string(text) + std::string(episode.captured(0));
}

void mapPackMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    state.info.pack = true;
    if (containsInsensitive(text, "complete")) state.info.complete = true;
    state.builder.record(Field::packMarker, std::string(text), span, text);
}

void mapSpecialMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    state.info.special = true;
    state.builder.record(Field::specialMarker, std::string(text), span, text);
}

void mapVolumeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    state.info.pack = true;
    state.builder.record(Field::packMarker, std::string(text), span, text);
}

namespace {

// The segmenter sometimes runs the title into a worded season marker that
// follows it ("Сериал 2 сезон", "Title 第2期"). The length of such a leading
// title, letters and no digits, when no title was read yet; else 0.
std::size_t leadingTitleOfSeason(const MappingState& state, std::string_view text) {
    if (!state.info.title.empty()) return 0;
    const std::size_t start = convert::wordedSeasonStart(text);
    if (start == std::string_view::npos || start == 0) return 0;
    std::size_t end = start;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '_')) --end;
    if (end == start) return 0;  // the marker starts inside a word ("S01 Season")
    const std::string_view head = text.substr(0, end);
    bool letter = false;
    for (std::size_t position = 0; position < head.size();) {
        const char32_t c = text::decodeAt(head, position);
        if (text::isDecimalDigit(c)) return 0;
        letter = letter || text::isLetter(c);
    }
    return letter ? end : 0;
}

}  // namespace

void mapSeasonMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // "나는 SOLO <나는 솔로>": Korean words without the season word are title words.
    if (isHangulWithoutSeasonWord(text)) {
        if (state.info.title.empty()) return holdPending(state, span, convert::titleText(text));
        SegmentedSpan title = span;
        title.type = SpanType::main;
        return mapMainSpan(state, title, text);
    }
    if (const std::size_t season = hangulTitleBeforeSeasonWord(text); season != std::string_view::npos) {
        const std::string_view head = text::trimmed(text.substr(0, season));
        SegmentedSpan title = span;
        title.type = SpanType::main;
        title.end = static_cast<std::int32_t>(head.data() - state.name.data() + head.size());
        if (state.info.title.empty()) mapMainSpan(state, title, head);
        SegmentedSpan rest = span;
        rest.begin = span.begin + static_cast<std::int32_t>(season);
        return mapSeasonMarkerSpan(state, rest, text.substr(season));
    }
    // "[Raze].Jujutsu.Kaisen-09.x265": in a release led by its group's
    // bracket, a bare number taken for the season while no span gives an
    // episode is the episode.
    if (!state.episodeSpanPresent && !state.seasonSeen && state.name.starts_with('[') && text.size() <= 4 &&
        convert::allAsciiDigits(text)) {
        SegmentedSpan episode = span;
        episode.type = SpanType::episodeMarker;
        return mapEpisodeMarkerSpan(state, episode, text);
    }
    // "第1期 TV 01-25": a Chinese or Japanese season with its episodes after it.
    static const text::Regex seasonThenEpisodes("^(.+?[\u671f\u5b63])[ ._]*(?:TV[ ._]*)?(\\d{1,4}(?:[ ._]*-[ ._]*\\d{1,4})?)$",
                                                true);
    if (holdsEastAsianText(text)) {
        if (const text::Match match = seasonThenEpisodes.match(text); match.matched) {
            SegmentedSpan season = span;
            season.end = span.begin + static_cast<std::int32_t>(match.capturedEnd(1));
            mapSeasonMarkerSpan(state, season, text.substr(0, match.capturedEnd(1)));
            SegmentedSpan episodes = span;
            episodes.type = SpanType::episodeMarker;
            episodes.begin = span.begin + static_cast<std::int32_t>(match.capturedStart(2));
            return mapEpisodeMarkerSpan(state, episodes, match.captured(2));
        }
    }
    if (const std::size_t title = leadingTitleOfSeason(state, text); title > 0) {
        SegmentedSpan head = span;
        head.type = SpanType::main;
        head.end = span.begin + static_cast<std::int32_t>(title);
        mapMainSpan(state, head, text.substr(0, title));
        const std::size_t start = convert::wordedSeasonStart(text);
        SegmentedSpan rest = span;
        rest.begin = span.begin + static_cast<std::int32_t>(start);
        return mapSeasonMarkerSpan(state, rest, text.substr(start));
    }
    // A crossed pair typed as a season alone ("1x02", "S01xE03") still names
    // its episode, not a run of seasons 1 to 2.
    static const text::Regex crossedPair("^(?:\\d{1,2}x\\d{2,3}|s\\d{1,2}xe\\d{1,3})$", true);
    if (crossedPair.matches(text)) {
        mapSeasonEpisodeMarkerSpan(state, span, text);
        return;
    }
    // "(S4-24)", "[S2-07]": alone in its bracket, a one-digit season, a dash
    // and two digits are the season and its episode, not seasons 4 to 24.
    if (text.size() == 5 && (text[0] == 'S' || text[0] == 's') && text[2] == '-' &&
        convert::allAsciiDigits(text.substr(1, 1)) && convert::allAsciiDigits(text.substr(3)) &&
        fillsItsBracket(state.name, span)) {
        SegmentedSpan combined = span;
        combined.type = SpanType::seasonEpisodeMarker;
        return mapSeasonEpisodeMarkerSpan(state, combined, text);
    }
    if (mappedAsSeasonThenEpisode(state, span, text)) return;
    const convert::MarkerNumbers numbers = convert::markerNumbersIn(text);
    if (!numbers.found) {
        state.builder.record(Field::season, "", span, text);
        return;
    }
    if (numbers.first <= 1 && numbers.last > 99 && numbers.last < 1900 && !state.episodeSeen) {
        // "Complete Series 1-291": no show counts that many seasons; the
        // run is of episodes.
        // Only the digits of the run go on, so that the season words do not
        // bring the span back here.
        std::size_t run = text.size();
        while (run > 0 && (text::isAsciiDigit(static_cast<unsigned char>(text[run - 1])) || text[run - 1] == '-' ||
                           text[run - 1] == ' '))
            --run;
        while (run < text.size() && text[run] == ' ') ++run;
        if (run < text.size() && text::isAsciiDigit(static_cast<unsigned char>(text[run]))) {
            SegmentedSpan episodes = span;
            episodes.type = SpanType::episodeMarker;
            episodes.begin = static_cast<std::int32_t>(text.data() - state.name.data() + run);
            return mapEpisodeMarkerSpan(state, episodes, text.substr(run));
        }
    }
    ReleaseInfo& info = state.info;
    if (!state.seasonSeen) {
        info.season = numbers.first;
        if (numbers.last > numbers.first) {
            info.seasonEnd = numbers.last;
            info.pack = true;
        }
    }
    state.builder.record(Field::season, decimal(numbers.first), span, text);
    state.seasonSeen = true;
}

namespace {

// Korean broadcasts follow the episode with the air date, yymmdd
// ("E01.230809"); a span holding both would read as a run of episodes. The
// length of the episode part when the span ends so, else 0.
std::size_t episodeBeforeAirDate(std::string_view text) {
    if (text.size() < kAirDateDigits + 3) return 0;
    const std::size_t cut = text.size() - kAirDateDigits - 1;
    const char separator = text[cut];
    if ((separator != '.' && separator != ' ' && separator != '_') ||
        !text::isAsciiDigit(static_cast<char32_t>(text[cut - 1])))
        return 0;
    if (!convert::allAsciiDigits(text.substr(cut + 1))) return 0;
    return convert::dateIn(text.substr(cut + 1)).date.year != 0 ? cut : 0;
}

}  // namespace

namespace {

// "S01 - 06 Complete": a lettered season, a dash, a greater number and a
// pack word are a run of seasons, not season 1 episode 6. The last season,
// or 0.
std::int32_t lastSeasonOfAPack(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex seasonAndDash("(?<![A-Za-z0-9])s(\\d{1,2}) *- *$", true);
    static const text::Regex packWord("^[ ._]*(?:complete|collection)(?![A-Za-z])", true);
    if (!state.seasonSeen || state.episodeSeen || text.empty() || text.size() > 2 || !convert::allAsciiDigits(text))
        return 0;
    const auto begin = static_cast<std::size_t>(span.begin);
    const auto end = static_cast<std::size_t>(span.end);
    const text::Match season = seasonAndDash.match(state.name.substr(0, begin));
    if (!season.matched || !packWord.matches(state.name.substr(end))) return 0;
    const std::int32_t first = integer(season.captured(1));
    const std::int32_t last = integer(text);
    return state.info.season && *state.info.season == first && last > first ? last : 0;
}

// A worded season with no episode ("Stagione 3", "第2期") typed as an
// episode or as a season-and-episode marker: the season alone.
bool isWordedSeasonAlone(std::string_view text) {
    return convert::wordedSeasonStart(text) != std::string_view::npos && !convert::wordedSeasonEpisodeIn(text);
}

// After a number: a space, an ordinal ending and the season word ("10 th season").
bool ordinalSeasonWordsFollow(std::string_view name, std::size_t at) {
    if (at >= name.size() || name[at] != ' ') return false;
    const std::string_view rest = name.substr(at + 1);
    if (rest.size() < 9) return false;
    return convert::isAnyWithoutCase(rest.substr(0, 2), {"st", "nd", "rd", "th"}) && rest[2] == ' ' &&
           convert::isAnyWithoutCase(rest.substr(3, 6), {"season"}) &&
           (rest.size() == 9 || !text::isAsciiLetter(static_cast<unsigned char>(rest[9])));
}

// "NCIS Season 11 01": a worded season ending in its number, a separator and
// a bare episode number. Where the episode number starts, or 0.
std::size_t episodeAfterWordedSeason(std::string_view text) {
    const std::size_t separator = text.find_last_of(" ._");
    if (separator == std::string_view::npos || separator == 0 || text.size() - separator - 1 > 3) return 0;
    const std::string_view number = text.substr(separator + 1);
    const std::string_view season = text.substr(0, separator);
    if (number.empty() || !convert::allAsciiDigits(number) ||
        !text::isAsciiDigit(static_cast<unsigned char>(season.back())) || !isWordedSeasonAlone(season))
        return 0;
    return separator + 1;
}

// "Cap.408_409": a Spanish chapter's run goes on after an underscore with the
// next chapter of the same season. The run's last episode, or 0.
std::int32_t spanishChapterRunEnd(const MappingState& state, const SegmentedSpan& span, std::string_view text,
                                  const convert::EpisodeMarker& marker) {
    if (marker.season <= 0 || text.size() < 4 || !convert::isAnyWithoutCase(text.substr(0, 3), {"cap"}))
        return 0;
    static const text::Regex nextChapter("^_(\\d{3,4})(?!\\d)", false);
    const auto end = static_cast<std::size_t>(span.end);
    if (end >= state.name.size() || state.name[end] != '_') return 0;
    const text::Match next = nextChapter.match(state.name.substr(end));
    if (!next.matched) return 0;
    const std::string_view digits = next.captured(1);
    const std::string season = std::to_string(marker.season);
    if (digits.size() != season.size() + 2 || !digits.starts_with(season)) return 0;
    const std::int32_t last = integer(digits.substr(season.size()));
    return last > marker.first ? last : 0;
}

}  // namespace

void mapEpisodeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (span.begin < state.airDateEnd) return state.builder.record(Field::episode, "", span, text);
    // "【4月/…字幕社】": the month of a broadcast season ("April's new shows").
    if (text.size() <= 5 && text.ends_with("\u6708") && convert::allAsciiDigits(text.substr(0, text.size() - 3)) &&
        text.size() > 3)
        return state.builder.record(Field::episode, "", span, text);
    // "/9-1-1 (2018)/Season 05/9-1-1 (2018) (S05E06)": the title again, in
    // the file's name below its folder, is no episode.
    const auto startsLike = [text](const std::string& title) { return !title.empty() && title.front() == text.front(); };
    if (!state.episodeSeen && (startsLike(state.info.title) || startsLike(state.folderTitle))) {
        const std::string repeated = convert::titleText(text);
        if (repeated == state.info.title || repeated == state.folderTitle) {
            state.builder.record(Field::episode, "", span, text);
            return;
        }
    }
    // "Chernobyl.Part.1" as one marker that starts the name: the words before
    // the part are the title.
    static const text::Regex titleThenPart("^([A-Za-z][^0-9\\[(]*?)[ ._]+(?:part|pt)[ ._]?\\d{1,2}$", true);
    if (state.info.title.empty() && span.begin == 0 && text.size() > 6) {
        if (const text::Match match = titleThenPart.match(text); match.matched) {
            const auto titleEnd = static_cast<std::int32_t>(match.capturedEnd(1));
            SegmentedSpan title = span;
            title.type = SpanType::main;
            title.end = span.begin + titleEnd;
            mapMainSpan(state, title, text.substr(0, static_cast<std::size_t>(titleEnd)));
            std::size_t part = static_cast<std::size_t>(titleEnd);
            while (part < text.size() && (text[part] == ' ' || text[part] == '.' || text[part] == '_')) ++part;
            SegmentedSpan episode = span;
            episode.begin = span.begin + static_cast<std::int32_t>(part);
            return mapEpisodeMarkerSpan(state, episode, text.substr(part));
        }
    }
    if (const std::int32_t last = lastSeasonOfAPack(state, span, text); last > 0) {
        state.info.seasonEnd = last;
        state.info.pack = true;
        return state.builder.record(Field::season, decimal(last), span, text);
    }
    // The word of a run taken into the next episode's span ("à E12"): the run's.
    if (const std::size_t space = text.find(' ');
        state.episodeSeen && space != std::string_view::npos && space + 1 < text.size() &&
        isRangeWord(text.substr(0, space))) {
        SegmentedSpan episode = span;
        episode.begin = span.begin + static_cast<std::int32_t>(space + 1);
        return mapEpisodeMarkerSpan(state, episode, text.substr(space + 1));
    }
    // A video codec's spelling with a digit ("mpg2") taken for an episode;
    // digits alone ("265") stay an episode.
    const bool lettered = std::any_of(text.begin(), text.end(), [](char c) { return text::isAsciiLetter(static_cast<unsigned char>(c)); });
    if (lettered && convert::codecValue(text) != VideoCodec::none) {
        SegmentedSpan codec = span;
        codec.type = SpanType::codec;
        return mapVideoSpan(state, codec, text);
    }
    if (const std::size_t episode = episodeBeforeAirDate(text); episode > 0) {
        SegmentedSpan head = span;
        head.end = span.begin + static_cast<std::int32_t>(episode);
        mapEpisodeMarkerSpan(state, head, text.substr(0, episode));
        convert::DateReading date = convert::dateIn(text.substr(episode + 1));
        if (state.info.airDate.year != 0) return;
        SegmentedSpan tail = span;
        tail.begin = head.end + 1;
        state.info.airDate = date.date;
        return state.builder.record(Field::airDate, std::move(date.iso), tail, text.substr(episode + 1));
    }
    if (isWordedSeasonAlone(text)) {
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        return mapSeasonMarkerSpan(state, season, text);
    }
    // "221206 Show ep08": the recording's air date, not episode 221206.
    if (text.size() == kAirDateDigits) {
        if (convert::DateReading date = leadingAirDate(state, span, text); date.date.year != 0) {
            state.info.airDate = date.date;
            return state.builder.record(Field::airDate, std::move(date.iso), span, text);
        }
        // "[MBC] 놀면 뭐하니 240504 1080p": six digits after the title that make a
        // date are the broadcast's air date; no show counts that many episodes.
        if (state.info.airDate.year == 0 && !state.info.title.empty() && convert::allAsciiDigits(text)) {
            if (convert::DateReading date = convert::dateIn(text); date.date.year != 0) {
                state.info.airDate = date.date;
                return state.builder.record(Field::airDate, std::move(date.iso), span, text);
            }
        }
    }
    // A crossed season and episode ("4x05-06", "[7x23-24]") typed as an
    // episode: its first number is the season, not the first episode.
    // A season that is a year ("MotoGP.2016x03") is also the year.
    static const text::Regex crossedRun("^(?:\\d{1,2}|(?:19|20)\\d\\d)x\\d{1,3}(?:[-x]\\d{1,3})*$", true);
    if (!state.seasonSeen && text.size() >= 3 && text::isAsciiDigit(static_cast<char32_t>(text.front())) &&
        convert::mayHoldAnyOf(text, "xX") && crossedRun.matches(text)) {
        SegmentedSpan combined = span;
        combined.type = SpanType::seasonEpisodeMarker;
        mapSeasonEpisodeMarkerSpan(state, combined, text);
        if (const std::size_t x = text.find_first_of("xX"); x == 4 && !state.info.year) {
            state.info.year = integer(text.substr(0, 4));
            state.builder.record(Field::year, std::string(text.substr(0, 4)), span, text);
        }
        return;
    }
    // "Adventure Time 10 th season": an ordinal number set apart from its
    // ending, then the season word.
    if (!state.seasonSeen && text.size() <= 2 && convert::allAsciiDigits(text) &&
        ordinalSeasonWordsFollow(state.name, static_cast<std::size_t>(span.end))) {
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        return mapSeasonMarkerSpan(state, season, text);
    }
    // "Show 3-09": one digit, a dash and a zero-padded episode is season 3
    // episode 9; a run of episodes pads both ends alike ("03-09", "1-10").
    if (!state.seasonSeen && text.size() == 4 && text[0] >= '1' && text[0] <= '9' && text[1] == '-' &&
        text[2] == '0' && text[3] >= '1' && text[3] <= '9') {
        SegmentedSpan combined = span;
        combined.type = SpanType::seasonEpisodeMarker;
        return mapSeasonEpisodeMarkerSpan(state, combined, text);
    }
    if (mappedAsLocalSeasonEpisode(state, span, text)) return;
    if (isFrameHeightBeforeTheEpisode(state, span, text)) return mapOtherSpan(state, span, text);
    if (mappedAsTitleThenEpisode(state, span, text)) return;
    if (isNumberLeadingTheTitle(state, span, text)) return holdPending(state, span, std::string(text) + "-");
    // "Show - 05 - 1080": a frame height after the episode is no second episode.
    if (state.episodeSeen && isBareFrameHeight(text)) return mapOtherSpan(state, span, text);
    const convert::EpisodeMarker marker = convert::episodeMarkerIn(text);
    if (!marker.found) {
        state.builder.record(Field::episode, "", span, text);
        return;
    }
    if (state.episodeSeen) {
        furtherEpisodeMarker(state, span, marker);
    } else {
        firstEpisodeMarker(state, span, marker);
        state.episodeSeen = true;
    }
    state.lastEpisodeMarkerEnd = span.end;
    state.builder.record(Field::episode, decimal(marker.first), span, text);
}

void mapSeasonEpisodeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (const std::size_t number = episodeAfterWordedSeason(text); number > 0) {
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        season.end = span.begin + static_cast<std::int32_t>(number - 1);
        mapSeasonMarkerSpan(state, season, text.substr(0, number - 1));
        SegmentedSpan episode = span;
        episode.type = SpanType::episodeMarker;
        episode.begin = span.begin + static_cast<std::int32_t>(number);
        return mapEpisodeMarkerSpan(state, episode, text.substr(number));
    }
    if (isWordedSeasonAlone(text)) {
        SegmentedSpan season = span;
        season.type = SpanType::seasonMarker;
        return mapSeasonMarkerSpan(state, season, text);
    }
    convert::EpisodeMarker marker = convert::seasonEpisodeMarkerIn(withFollowingEpisode(state.name, span, text));
    if (!marker.found) return;
    if (const std::int32_t last = spanishChapterRunEnd(state, span, text, marker); last > 0) {
        marker.last = last;
        marker.count = last - marker.first + 1;
    }
    ReleaseInfo& info = state.info;
    if (!state.seasonSeen && marker.season > 0) {
        info.season = marker.season;
        state.builder.record(Field::season, decimal(marker.season), span, text);
        state.seasonFromCombinedMarker = true;
        state.seasonSeen = true;
    }
    if (!state.episodeSeen) {
        info.episode = marker.first;
        if (marker.last > marker.first) {
            info.episodeEnd = marker.last;
            info.pack = true;
            info.episodeCount = rangeCount(marker);
        }
        state.builder.record(Field::episode, decimal(marker.first), span, text);
    } else {
        // S01E02 S01E03 S01E04: each next episode of the season grows the run.
        furtherEpisodeMarker(state, span, marker);
    }
    state.episodeSeen = true;
}

void scanWrittenOutSeasonEpisode(MappingState& state) {
    if (state.seasonSeen && state.episodeSeen) return;
    static const text::Regex writtenOut("(?:^|[^A-Za-z0-9])(s(\\d{1,2}))[ ._-]?(e(\\d{1,4}))", true);
    // The marker glued to the title's last word, capitals only: ShowS2.E45.
    static const text::Regex glued("[a-z](S(\\d{1,2}))[ .]?(E(\\d{2,4}))(?![0-9])", false);
    // A season crossed with a one- to three-digit episode: 3x089, 2010x15. Not
    // a frame size (720x480, 2048x858), whose first number is no such season.
    static const text::Regex crossed(
        "(?<![A-Za-z0-9])((\\d{1,2}|19[5-9]\\d|20[0-3]\\d))x((\\d{1,3}))(?![A-Za-z0-9])", true);
    // In an ASCII name the first two need an "s" before a digit and the last
    // a digit, an "x" and a digit; most names have neither and skip them.
    bool seasonLetter = true;
    bool crossedDigits = true;
    if (isAsciiText(state.name)) {
        seasonLetter = crossedDigits = false;
        const std::string_view n = state.name;
        for (std::size_t i = 0; i + 1 < n.size(); ++i) {
            const bool digitNext = text::isAsciiDigit(static_cast<char32_t>(n[i + 1]));
            if (digitNext && (n[i] == 's' || n[i] == 'S')) seasonLetter = true;
            if (digitNext && i > 0 && (n[i] == 'x' || n[i] == 'X') &&
                text::isAsciiDigit(static_cast<char32_t>(n[i - 1])))
                crossedDigits = true;
        }
    }
    text::Match match;
    if (seasonLetter) match = writtenOut.match(state.name);
    if (!match.matched && seasonLetter) {
        match = glued.match(state.name);
        if (match.matched) dropGluedSeasonFromTitle(state, match.capturedStart(1), match.capturedEnd(1));
    }
    if (!match.matched && crossedDigits) match = crossed.match(state.name);
    if (match.matched) {
        recordScanned(state, integer(match.captured(2)), match.capturedStart(1), match.capturedEnd(1),
                      integer(match.captured(4)), match.capturedStart(3), match.capturedEnd(3));
        return;
    }
    // A season and an episode written with words ("Temporada 2 Capitulo 5").
    const auto worded = convert::wordedSeasonEpisodeIn(state.name);
    if (!worded) return;
    const bool episodeFree = !state.episodeSeen;
    endTitleBefore(state, static_cast<std::size_t>(worded->seasonStart));
    recordScanned(state, worded->marker.season, static_cast<std::size_t>(worded->seasonStart),
                  static_cast<std::size_t>(worded->seasonEnd), worded->marker.first,
                  static_cast<std::size_t>(worded->episodeStart),
                  static_cast<std::size_t>(worded->episodeEnd));
    // A run of episodes with its word ("2 сезон: 1-10 серии") is read whole.
    if (episodeFree && worded->marker.last > worded->marker.first) {
        state.info.episodeEnd = worded->marker.last;
        state.info.episodeCount = rangeCount(worded->marker);
        state.info.pack = true;
    }
}

}  // namespace quorvanite::model
