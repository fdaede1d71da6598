// Pack, special, season, episode and volume markers, and the scan of the whole
// name for a written-out season and episode.
#include <algorithm>
#include <cstdint>
#include <string>

#include "convert/numbering.hpp"
#include "model/mapping/helpers.hpp"
#include "model/mapping/rules.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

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

// Only spaces and one tilde (ASCII, full-width or wave dash) lie between the
// previous episode marker and this span: "01 ~ 12" is one run.
bool joinedByTilde(const MappingState& state, const SegmentedSpan& span) {
    if (state.lastEpisodeMarkerEnd < 0 || span.begin < state.lastEpisodeMarkerEnd) return false;
    std::string_view gap =
        state.name.substr(static_cast<std::size_t>(state.lastEpisodeMarkerEnd),
                          static_cast<std::size_t>(span.begin - state.lastEpisodeMarkerEnd));
    while (!gap.empty() && gap.front() == ' ') gap.remove_prefix(1);
    while (!gap.empty() && gap.back() == ' ') gap.remove_suffix(1);
    return gap == "~" || gap == "\uFF5E" || gap == "\u301C";
}

// A single episode right after the episodes so far extends them into a run,
// and so does a later one joined to them by a tilde.
void furtherEpisodeMarker(MappingState& state, const SegmentedSpan& span,
                          const convert::EpisodeMarker& marker) {
    ReleaseInfo& info = state.info;
    if (marker.count != 1 || marker.last != 0 || !info.episode) return;
    const std::int64_t lastSoFar = info.episodeEnd ? *info.episodeEnd : *info.episode;
    const bool sameSeason = marker.season == 0 || !info.season || marker.season == *info.season;
    const bool tildeRun = marker.season == 0 && marker.first > lastSoFar && joinedByTilde(state, span);
    if (sameSeason && (marker.first == lastSoFar + 1 || tildeRun)) {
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

}  // namespace

// A lettered season cut off from the episode or run of episodes that follows
// it ("S2023" of S2023E05, "S01" of S01E01-E03): read with them, or the digit
// rule would split S2023 into season 20, episode 23, and S01 alone would give
// an episode 1.
std::string withFollowingEpisode(std::string_view name, const SegmentedSpan& span, std::string_view text) {
    static const text::Regex letteredSeason("^s\\d{1,4}$", true);
    static const text::Regex followingEpisode("^[ ._-]?e\\d{1,5}(?:-e?\\d{1,5})?(?!\\d)", true);
    if (!letteredSeason.matches(text) || span.end < 0) return std::string(text);
    const auto end = static_cast<std::size_t>(span.end);
    if (end >= name.size()) return std::string(text);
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

void mapSeasonMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // A crossed pair typed as a season alone ("1x02") still names its episode,
    // not a run of seasons 1 to 2.
    static const text::Regex crossedPair("^\\d{1,2}x\\d{2,3}$", true);
    if (crossedPair.matches(text)) {
        mapSeasonEpisodeMarkerSpan(state, span, text);
        return;
    }
    const convert::MarkerNumbers numbers = convert::markerNumbersIn(text);
    if (!numbers.found) {
        state.builder.record(Field::season, "", span, text);
        return;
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

void mapEpisodeMarkerSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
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
    const convert::EpisodeMarker marker =
        convert::seasonEpisodeMarkerIn(withFollowingEpisode(state.name, span, text));
    if (!marker.found) return;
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
    if (!match.matched && seasonLetter) match = glued.match(state.name);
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
