// Titles, their pieces and years.
#include <string>

#include "convert/numbering.hpp"
#include "model/mapping/helpers.hpp"
#include "model/mapping/rules.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite::model {

namespace {

// Both ends are inclusive. mapYearSpan takes a lone number outside them for title text, so 2035
// still sets the year while 2036 does not. A complete date is not held to this range.
constexpr std::int32_t kEarliestYear = 1890;
constexpr std::int32_t kLatestYear = 2035;

// A piece of the title that ends right before this span joins it.
bool extendsTitle(const MappingState& state, const SegmentedSpan& span) {
    // lastTitleEnd has a meaning only once a title is stored, so the empty check has to come
    // first.
    return !state.info.title.empty() && adjacentAfter(state.name, state.lastTitleEnd, span.begin);
}

// Records the whole title so far, not just the new piece, against the span of that piece. Moving
// lastTitleEnd forward lets the next adjacent piece join in turn.
void extendTitle(MappingState& state, const SegmentedSpan& span, std::string_view text,
                 const std::string& piece) {
    state.info.title += " " + piece;
    state.lastTitleEnd = span.end;
    state.builder.record(Field::title, state.info.title, span, text);
}

// There is a single pending slot: a second held piece replaces the first.
void holdPending(MappingState& state, const SegmentedSpan& span, std::string piece) {
    state.pendingTitle = std::move(piece);
    state.pendingTitleEnd = span.end;
}

// The list takes a copy before the record call moves the string away, so these two steps cannot be
// swapped.
void addAlternative(MappingState& state, const SegmentedSpan& span, std::string_view text,
                    std::string title) {
    state.info.alternativeTitles.push_back(title);
    state.builder.record(Field::alternateTitle, std::move(title), span, text);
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
    // The window reaches back at most kDateLeadBytes and stops at the start of the name: a year at
    // byte 40 gives 16, one at byte 10 gives 0.
    const std::size_t from = begin > kDateLeadBytes ? begin - kDateLeadBytes : 0;
    const std::string_view window = state.name.substr(from, end - from);
    // The text before the year is tested alone first, so a year with no date in front of it
    // returns without the window being parsed.
    if (!convert::mayEndWithADate(state.name.substr(from, begin - from))) return {};
    convert::DateReading date = convert::writtenDateIn(window);
    if (date.date.year != integer(year) || date.end != static_cast<std::int32_t>(window.size())) return {};
    // The reading counts from the start of the window; adding from turns it into offsets in the
    // name. With "4th December 2020" and the year at byte 40, from is 16, so start 11 becomes 27
    // and end 28 becomes 44.
    date.start += static_cast<std::int32_t>(from);
    date.end += static_cast<std::int32_t>(from);
    return date;
}

}  // namespace

// The first main span becomes the title and later ones become alternatives. A held piece that ends
// right before the span is put in front in both cases.
void mapMainSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string title = convert::titleText(text);
    if (!state.pendingTitle.empty() && adjacentAfter(state.name, state.pendingTitleEnd, span.begin)) {
        title = state.pendingTitle + " " + title;
    }
    // Cleared whether or not it was joined, so a held piece can reach only the next main span.
    state.pendingTitle.clear();
    if (state.info.title.empty()) {
        state.info.title = title;
        state.lastTitleEnd = span.end;
        state.builder.record(Field::title, std::move(title), span, text);
    } else {
        addAlternative(state, span, text, std::move(title));
    }
}

void mapAltSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    addAlternative(state, span, text, convert::titleText(text));
}

// The order decides where a piece goes: the main title it directly follows, then the episode title
// it directly follows, then the alternatives.
void mapSubtitlePartSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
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
    // The first prefix stays in the release; later ones are only recorded.
    if (state.info.franchisePrefix.empty()) state.info.franchisePrefix = prefix;
    state.builder.record(Field::franchisePrefix, std::move(prefix), span, text);
}

void mapEpisodeTitleSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    std::string title = convert::titleText(text);
    // The end moves only together with the stored title, so that a following subtitle part extends
    // the episode title that was kept and not a later one.
    if (state.info.episodeTitle.empty()) {
        state.info.episodeTitle = title;
        state.lastEpisodeTitleEnd = span.end;
    }
    state.builder.record(Field::episodeTitle, std::move(title), span, text);
}

// Tries the readings from most to least specific: a full date inside the span, a date that ends
// with it, a plain year, and at last title text.
void mapYearSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    convert::DateReading date = convert::dateIn(text);
    if (date.date.year != 0) {
        state.info.airDate = date.date;
        state.builder.record(Field::airDate, std::move(date.iso), span, text);
        return;
    }
    std::string year = convert::yearIn(text, -1, -1).text;
    if (year.empty()) {
        state.builder.record(Field::year, "", span, text);
        return;
    }
    // Only a span that is nothing but the year is checked for a date written before it.
    if (year == text) {
        date = dateEndingWithYear(state, span, year);
        if (date.date.year != 0) {
            state.info.airDate = date.date;
            // The recorded span is widened to begin at the day or month in front of the year. Its
            // end needs no change, because an accepted date ends exactly where the span does.
            SegmentedSpan whole = span;
            whole.begin = date.start;
            state.builder.record(Field::airDate, std::move(date.iso), whole,
                                 state.name.substr(static_cast<std::size_t>(date.start),
                                                   static_cast<std::size_t>(date.end - date.start)));
            return;
        }
    }
    const std::int32_t value = integer(year);
    if (value >= kEarliestYear && value <= kLatestYear) {
        state.info.year = value;
        state.builder.record(Field::year, std::move(year), span, text);
    } else if (extendsTitle(state, span)) {
        // A number-like word of the title, as in "Blade Runner 2049".
        extendTitle(state, span, text, convert::titleText(text));
    } else {
        // Waits for a main title that may follow: a name that opens with 1776 gets that number in
        // front of the adjacent main title.
        holdPending(state, span, convert::titleText(text));
    }
}

void promoteAlternativeTitle(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (!info.title.empty() || info.alternativeTitles.empty()) return;
    info.title = std::move(info.alternativeTitles.front());
    info.alternativeTitles.erase(info.alternativeTitles.begin());
    // Only the first alternate origin is relabelled, to go with the first alternative that was
    // promoted; the rest stay alternatives. Its end becomes the end of the title.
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
    // A year stated on its own wins; the air date only fills the gap.
    if (!info.year && info.airDate.year != 0) info.year = info.airDate.year;
}

}  // namespace quorvanite::model
