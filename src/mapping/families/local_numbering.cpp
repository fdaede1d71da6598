// Numbering written the old or local way, read from the spans the segmenter
// gives today: a season marker that runs on into its episode ("Season 3 - 04",
// "S02 05-06", "S1.05.2019"), the Russian "SS-EE" typed as a run of episodes,
// a Roman numeral ending an anime title before the episode ("Overlord IV - 07"),
// and the Russian trackers' count of episodes so far ("[08 из 12]").
#include <optional>
#include <string>

#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

// A pack word after the marker makes "Season 1 - 4 Complete" a run of seasons.
bool packWordFollows(std::string_view name, std::int32_t end) {
    static const text::Regex packWord(R"(^[ ._\-\[(]*(?:complete|pack|collection|integral|full))", true);
    return matches(name.substr(static_cast<std::size_t>(end)), packWord);
}

SegmentedSpan pieceOf(const SegmentedSpan& span, SpanType type, std::size_t begin, std::size_t end) {
    SegmentedSpan piece = span;
    piece.type = type;
    piece.begin = span.begin + static_cast<std::int32_t>(begin);
    piece.end = span.begin + static_cast<std::int32_t>(end);
    return piece;
}

}  // namespace

bool mappedAsSeasonThenEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // 1: the season with its word or letter; 2: the gap; 3: the episode or run;
    // 4: a year after them.
    static const text::Regex seasonThenEpisode(
        R"(^((?:S|Season|Saison|Staffel|Temporada|Stagione|Sezon)[ ._]?\d{1,2})([ ._]+|[ ._]*-[ ._]*))"
        R"((\d{1,3}(?:[ ._]*-[ ._]*\d{1,3})?)(?:[ ._]+((?:19|20)\d\d))?$)",
        true);
    if (state.seasonSeen || text.size() < 4 || !isAsciiText(text)) return false;
    const text::Match match = seasonThenEpisode.match(text);
    if (!match.matched) return false;
    const std::string_view gap = match.captured(2);
    const std::string_view episodes = match.captured(3);
    if (gap.find('-') != std::string_view::npos) {
        // "Season 2 - 09": a spaced dash before a two-digit episode; "S1-3"
        // and "Season 1 - 4 Complete" stay runs of seasons.
        if (gap.size() < 3 || episodes.size() < 2 ||
            !text::isAsciiDigit(static_cast<unsigned char>(episodes[1])) ||
            packWordFollows(state.name, span.end))
            return false;
    }
    mapSeasonMarkerSpan(state, pieceOf(span, SpanType::seasonMarker, 0, match.capturedEnd(1)),
                        match.captured(1));
    mapEpisodeMarkerSpan(state,
                         pieceOf(span, SpanType::episodeMarker, match.capturedStart(3), match.capturedEnd(3)),
                         episodes);
    if (const std::string_view year = match.captured(4); !year.empty()) {
        mapYearSpan(state, pieceOf(span, SpanType::year, match.capturedStart(4), match.capturedEnd(4)), year);
    }
    return true;
}

bool mappedAsLocalSeasonEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // "[3.07] Title.avi": alone in its bracket, a season, a dot and a
    // two-digit episode (a half episode, "5.5", has one digit after the dot).
    static const text::Regex dotted(R"(^[1-9]\d?\.\d\d$)", false);
    if (!state.seasonSeen && !state.episodeSeen && fillsItsBracket(state.name, span) &&
        dotted.matches(text)) {
        SegmentedSpan combined = span;
        combined.type = SpanType::seasonEpisodeMarker;
        mapSeasonEpisodeMarkerSpan(state, combined, text);
        return true;
    }
    // "Сваты 04-07": in a name written in Cyrillic, a zero-padded season, a
    // dash and a two-digit episode; in brackets or before a count ("01-12 из
    // 12") it stays a run.
    if (state.seasonSeen || state.episodeSeen || text.size() != 5 || text[0] != '0' || text[2] != '-' ||
        !convert::allAsciiDigits(text.substr(0, 2)) || !convert::allAsciiDigits(text.substr(3)) ||
        fillsItsBracket(state.name, span) || !holdsCyrillicText(state.name))
        return false;
    static const text::Regex countFollows(R"(^[ ._]*(?:\x{0438}\x{0437}|\x{0441}\x{0435}\x{0440}))", true);
    if (matches(state.name.substr(static_cast<std::size_t>(span.end)), countFollows)) return false;
    SegmentedSpan combined = span;
    combined.type = SpanType::seasonEpisodeMarker;
    mapSeasonEpisodeMarkerSpan(state, combined, text);
    return true;
}

namespace {

// The value of a Roman numeral from II to X, or 0.
std::int32_t romanSeason(std::string_view word) {
    constexpr std::string_view kNumerals[] = {"II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    for (std::int32_t index = 0; index < 9; ++index) {
        if (word == kNumerals[index]) return index + 2;
    }
    return 0;
}

const FieldOrigin* firstOrigin(const ReleaseInfo& info, Field field) {
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == field && !origin.unresolved) return &origin;
    }
    return nullptr;
}

}  // namespace

void readRomanSeason(MappingState& state) {
    ReleaseInfo& info = state.info;
    // Anime names: led by a group's bracket or judged anime.
    // The verdict may have made the episode an absolute number; a season makes it the season's again.
    const bool absolute = !info.episode && info.absoluteEpisode;
    if (info.season || !(info.episode || absolute) || state.lastTitleEnd < 0 ||
        (!info.anime && !state.name.starts_with('[')))
        return;
    const FieldOrigin* episode = firstOrigin(info, Field::episode);
    // A bare number: "To Aru Majutsu no Index III - Episode 5" keeps its
    // numeral in the title, as the suites that state such names write it.
    if (episode == nullptr || episode->begin < state.lastTitleEnd || !convert::allAsciiDigits(episode->text))
        return;
    // Only a dash, brackets and spaces between the title and the episode.
    const std::string_view between =
        state.name.substr(static_cast<std::size_t>(state.lastTitleEnd),
                          static_cast<std::size_t>(episode->begin - state.lastTitleEnd));
    if (between.find_first_not_of(" ._-[(") != std::string_view::npos) return;
    const std::size_t space = info.title.rfind(' ');
    if (space == std::string::npos) return;
    const std::string numeral = info.title.substr(space + 1);
    const std::int32_t season = romanSeason(numeral);
    if (season == 0) return;
    info.season = season;
    info.title.resize(space);
    if (absolute) {
        info.episode = info.absoluteEpisode;
        info.episodeEnd = info.absoluteEpisodeEnd;
        info.absoluteEpisode.reset();
        info.absoluteEpisodeEnd.reset();
    }
    auto end = static_cast<std::size_t>(state.lastTitleEnd);
    while (end > 0 && isWordGap(state.name[end - 1])) --end;
    const std::size_t begin = end >= numeral.size() ? end - numeral.size() : end;
    state.builder.record(Field::season, std::to_string(season), scannedSpan(begin, end),
                         state.name.substr(begin, end - begin));
}

void readEpisodesSoFar(MappingState& state) {
    ReleaseInfo& info = state.info;
    // "[08 из 12]": eight episodes of twelve are out, so the release holds 1 to 8.
    static const text::Regex soFar(R"(\[\s*(\d{1,4})\s+\x{0438}\x{0437}\s+(\d{1,4})\s*\])", false);
    if (!holdsCyrillicText(state.name)) return;
    // The Russian trackers' season tag in parentheses, "(ТВ-1)", inside a title.
    static const text::Regex seasonTag(R"([(\[]\s*(?:\x{0422}\x{0412}|TV)-(\d{1,2})\s*[)\]])", false);
    if (const text::Match tag = seasonTag.match(state.name); tag.matched && !info.season) {
        info.season = integer(tag.captured(1));
        state.builder.record(Field::season, std::string(tag.captured(1)),
                             scannedSpan(tag.capturedStart(0), tag.capturedEnd(0)), tag.captured(0));
    }
    std::optional<std::int32_t>& first = info.episode ? info.episode : info.absoluteEpisode;
    std::optional<std::int32_t>& last = info.episode ? info.episodeEnd : info.absoluteEpisodeEnd;
    if (!first || last) return;
    const text::Match match = soFar.match(state.name);
    if (!match.matched) return;
    const std::int32_t count = integer(match.captured(1));
    if (count != *first || count < 2 || count > integer(match.captured(2))) return;
    first = 1;
    last = count;
    info.episodeCount = count;
    info.pack = true;
    state.builder.record(Field::episode, "1", scannedSpan(match.capturedStart(1), match.capturedEnd(1)),
                         match.captured(1));
}

}  // namespace quorvanite::model

namespace quorvanite::model {

bool isNumberLeadingTheTitle(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex episodeLater(
        R"(^-\p{L}[^\[\]()]*?[ _](\d{1,3})(?:[ _.]*[\[(]|\.[A-Za-z0-9]{2,4}$|$))", false);
    if (span.begin != 0 || text.size() > 3 || !convert::allAsciiDigits(text) || !state.info.title.empty())
        return false;
    return episodeLater.matches(state.name.substr(static_cast<std::size_t>(span.end)));
}

}  // namespace quorvanite::model
