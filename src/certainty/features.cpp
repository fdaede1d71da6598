/*
 * Turns one analysed release name, with the fields mapped from it, into a fixed-length row of
 * floats. featuresOf writes the values one after another through a running index, so a value is
 * identified by nothing but its position, which has to agree with kFeatureNames. The helpers above
 * it each derive a single fact from the title, the field origins, the spans or the raw name, and
 * share no state. Yes/no facts become 1 or 0, and several open-ended counts go through log1p so
 * that large ones do not dwarf the rest.
 */
#include "certainty/features.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "mapping/helpers.hpp"

namespace quorvanite::certainty {

namespace {

// Compares with the ASCII bounds directly, so the bytes of multi-byte characters, which can be
// negative as char, are simply no digits.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of exactly four digits reading 1900 to 2099: a year the mapping left
// in the title, or took out of it wrongly elsewhere.
bool holdsYear(std::string_view text) {
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        // This check and the next demand that the run is exactly four long: in "12019" the window
        // at 0 has a digit after it and the window at 1 has one before it, so no year is found.
        if (i > 0 && isDigit(text[i - 1])) continue;
        if (i + 4 < text.size() && isDigit(text[i + 4])) continue;
        if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i),
                         text.begin() + static_cast<std::ptrdiff_t>(i + 4), isDigit))
            continue;
        // All four characters are digits by now, so the first two settle the range: 19 or 20.
        if ((text[i] == '1' && text[i + 1] == '9') || (text[i] == '2' && text[i + 1] == '0')) return true;
    }
    return false;
}

// Only the space separates words, and a run of spaces counts once, so "The  Show" gives 2. Dots
// and tabs are part of a word.
float words(std::string_view text) {
    int count = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool gap = c == ' ';
        if (!gap && !inWord) ++count;
        inWord = !gap;
    }
    return static_cast<float>(count);
}

// Fields a name states once: two different values read for one of them means
// two spans claimed it.
bool conflictingField(Field field) {
    switch (field) {
        case Field::year:
        case Field::season:
        case Field::quality:
        case Field::releaseSource:
        case Field::codec:
            return true;
        default:
            return false;
    }
}

// Counts the later origins that disagree with at least one earlier origin of the same field. Years
// read as 2018, 2019, 2018 give 2: the second differs from the first, the third from the second.
// An origin with a negative begin has no place in the name and is ignored on both sides.
int conflictingValues(const std::vector<FieldOrigin>& origins) {
    int conflicts = 0;
    for (std::size_t i = 0; i < origins.size(); ++i) {
        const FieldOrigin& origin = origins[i];
        if (!conflictingField(origin.field) || origin.begin < 0) continue;
        // Counted at the first origin of its field that disagrees with an earlier one.
        for (std::size_t j = 0; j < i; ++j) {
            if (origins[j].field == origin.field && origins[j].begin >= 0 &&
                origins[j].value != origin.value) {
                ++conflicts;
                break;
            }
        }
    }
    return conflicts;
}

// Letters and digits of the name that no span claims: words the segmenter
// gave no part to.
float uncoveredShare(std::string_view name, const std::vector<SegmentedSpan>& spans) {
    // An empty name would divide by zero below.
    if (name.empty()) return 0.0f;
    std::size_t uncovered = 0;
    std::size_t position = 0;
    const auto count = [&name, &uncovered](std::size_t from, std::size_t to) {
        // The bound is clipped to the name, so a span reaching past its end cannot cause a read
        // outside it.
        for (std::size_t i = from; i < std::min(to, name.size()); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            // Non-ASCII letters count once per byte. The divisor is the size in bytes too,
            // separators included, so an unclaimed "a b" gives 2/3 and not 1.
            if (std::isalnum(c) != 0 || c >= 0x80) ++uncovered;
        }
    };
    for (const SegmentedSpan& span : spans) {
        // The walk expects spans ordered by begin. One that has no place, or begins before the
        // part already passed, is skipped whole and does not move position.
        if (span.begin < 0 || static_cast<std::size_t>(span.begin) < position) continue;
        count(position, static_cast<std::size_t>(span.begin));
        // Taking the larger of end and begin keeps a negative end from turning into a huge
        // unsigned position.
        position = std::max(position, static_cast<std::size_t>(std::max(span.end, span.begin)));
    }
    count(position, name.size());
    return static_cast<float>(uncovered) / static_cast<float>(name.size());
}

// Counts without overlap: " - - " gives 1, because the search resumes after the first three
// characters. The piece must not be empty, or the search would never advance.
std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The first letter or digit after `position` is a digit: a number right after
// the title, which may belong to it (Sealab 2021) or not (Show 2018 S01).
bool digitFollows(std::string_view name, std::size_t position) {
    // Separators are stepped over and the first letter, digit or non-ASCII byte decides. With
    // position 4, "Show.2018" gives true and "Show.S01" false; a position at or past the end gives
    // false.
    for (std::size_t i = position; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c) != 0 || c >= 0x80) return isDigit(name[i]);
    }
    return false;
}

bool seriesVerdict(ContentKind kind) {
    return kind == ContentKind::liveActionSeries || kind == ContentKind::animatedSeries;
}

bool movieVerdict(ContentKind kind) {
    return kind == ContentKind::liveActionMovie || kind == ContentKind::animatedMovie ||
           kind == ContentKind::movie;
}

}  // namespace

// Fills the features in the order of kFeatureNames. Adding, removing or moving a put or flag call
// shifts every value after it, so the list of names has to change at the same place.
Features featuresOf(const Analysis& analysis, const ReleaseInfo& info) {
    Features f{};
    std::size_t k = 0;
    // The index is not checked: one call more than there are names would write past the array, one
    // fewer would leave the last feature at zero.
    const auto put = [&f, &k](float value) { f[k++] = value; };
    const auto flag = [&put](bool value) { put(value ? 1.0f : 0.0f); };

    // Starting at 1 makes a parse without spans report full confidence here, as the mean below
    // does.
    float spanMin = 1.0f;
    float spanSum = 0.0f;
    for (const SegmentedSpan& span : analysis.spans) {
        spanMin = std::min(spanMin, span.confidence);
        spanSum += span.confidence;
    }
    const auto spanCount = static_cast<float>(analysis.spans.size());
    // At least 1, since it divides the unlabelled tokens. The tokens_log feature further down
    // takes the raw count instead.
    const auto tokens = static_cast<float>(std::max(analysis.tokenCount, 1));
    const SegmentationDoubt& doubt = analysis.doubt;
    put(spanMin);
    put(analysis.spans.empty() ? 1.0f : spanSum / spanCount);
    put(doubt.boundaryMargin);
    // log1p maps 0 to 0, 1 to about 0.69 and 9 to about 2.3.
    put(std::log1p(static_cast<float>(doubt.undecidedBoundaries)));
    put(doubt.typeMargin);
    put(doubt.meanTypeMargin);
    put(static_cast<float>(doubt.unlabelledTokens) / tokens);
    put(analysis.contentKindVerdict.margin);
    put(analysis.numberingKindVerdict.margin);
    put(analysis.packScopeVerdict.margin);
    put(analysis.specialKindVerdict.margin);
    // Without a label there is no verdict whose margin could be read, so the feature takes 1.
    put(analysis.animeVerdict.label.empty() ? 1.0f : analysis.animeVerdict.margin);

    float originMin = 1.0f;
    float originSum = 0.0f;
    int unresolved = 0;
    for (const FieldOrigin& origin : info.origins) {
        originMin = std::min(originMin, origin.confidence);
        originSum += origin.confidence;
        unresolved += origin.unresolved ? 1 : 0;
    }
    // Null when no origin states the title; both uses below have to test for it.
    const FieldOrigin* title = originOf(info, Field::title);
    put(originMin);
    // Without origins the mean is 0 while the minimum above stays at 1, unlike the span pair,
    // where both are 1.
    put(info.origins.empty() ? 0.0f : originSum / static_cast<float>(info.origins.size()));
    put(title != nullptr ? title->confidence : 0.0f);
    put(static_cast<float>(unresolved));

    flag(!analysis.segmented);
    flag(info.fallback);
    flag(info.title.empty());
    flag(holdsYear(info.title));
    flag(std::any_of(info.title.begin(), info.title.end(), isDigit));
    put(std::log1p(words(info.title)));
    put(static_cast<float>(conflictingValues(info.origins)));

    const bool hasSeason = info.season.has_value();
    const bool hasEpisode = info.episode.has_value() || info.absoluteEpisode.has_value();
    // Each condition adds 0 or 1, so the sum runs from 0 to 10. An absolute episode counts as an
    // episode.
    const int stated = !info.title.empty() + info.year.has_value() + hasSeason + hasEpisode +
                       (info.screenSize != ResolutionTier::none) + (info.source != SourceKind::none) +
                       (info.videoCodec != VideoCodec::none) + !info.audioCodec.empty() +
                       !info.releaseGroup.empty() + !info.audioLanguages.empty();
    put(static_cast<float>(stated));
    put(static_cast<float>(info.audioLanguages.size() + info.subtitleLanguages.size()));
    flag(hasSeason);
    flag(hasEpisode);
    flag(info.year.has_value());
    flag(!info.releaseGroup.empty());
    // Set when the kind and the numbering contradict each other: a movie with a season or episode,
    // or a series with neither. A series whose air date holds a year is excused.
    flag((movieVerdict(analysis.contentKind) && (hasSeason || hasEpisode)) ||
         (seriesVerdict(analysis.contentKind) && !hasSeason && !hasEpisode && !info.airDate.year));

    const std::string_view name = info.name;
    // Counts bytes, not characters, to match the division by the size in bytes below. The mask
    // works whether char is signed or not.
    const auto nonAscii = std::count_if(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; });
    // The count is tested first so that a pure ASCII name skips both script scans.
    flag(nonAscii > 0 && model::holdsEastAsianText(name));
    flag(nonAscii > 0 && model::holdsCyrillicText(name));
    put(static_cast<float>(nonAscii) / static_cast<float>(std::max<std::size_t>(name.size(), 1)));
    flag(!name.empty() && (name.front() == '[' || name.front() == '('));
    put(std::log1p(static_cast<float>(name.size())));
    put(std::log1p(static_cast<float>(analysis.tokenCount)));

    put(doubt.titleBoundaryMargin);
    put(doubt.titleTypeMargin);
    put(doubt.groupBoundaryMargin);
    put(doubt.groupTypeMargin);
    put(static_cast<float>(
        std::count_if(analysis.spans.begin(), analysis.spans.end(), [](const SegmentedSpan& span) {
            return span.type == SpanType::main || span.type == SpanType::alt ||
                   span.type == SpanType::subtitlePart;
        })));
    put(uncoveredShare(name, analysis.spans));
    flag(info.year.has_value() && (hasSeason || hasEpisode));
    // A bare WEB tag is read as such; whether it was a download or a capture
    // is the reader's guess, and labelled sets disagree on it.
    flag(info.source == SourceKind::web);
    // Spoken or subtitled: a language list beside a subtitle tag is read either way.
    flag(!info.audioLanguages.empty() &&
         (!info.subtitleLanguages.empty() || info.multiSubs || info.hardSubs));
    // " - " cuts a name into pieces: title, subtitle, episode title, group.
    put(static_cast<float>(std::min<std::size_t>(occurrences(name, " - "), 4)));
    // The end must be checked before the cast, as a negative one would become a huge position. For
    // "Show.2018.S01" with the title ending at 4 the flag is set.
    flag(title != nullptr && title->end >= 0 && digitFollows(name, static_cast<std::size_t>(title->end)));
    return f;
}

}  // namespace quorvanite::certainty
