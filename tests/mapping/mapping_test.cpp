/*
 * Checks how releaseInfoFromAnalysis turns a name and its Analysis, which holds typed spans and
 * labelled verdicts, into a ReleaseInfo. Span tests build the analysis from pieces of the name's
 * text and read back both the field and its FieldOrigin, which keeps the cleaned value beside the
 * raw text and its offsets. Verdict tests fill an Analysis through setVerdict, sometimes with the
 * matching enumeration too, and check that marks in the name can correct a verdict. The order of
 * the origins matters, since several tests index into the list and verdict origins are expected
 * after span origins. The last two tests run the same mapping from several threads and over random
 * spans in malformed names.
 */
#include "quorvanite/mapping.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "mapping/mapping_fixture.hpp"

using namespace quorvanite;
using namespace mapping_fixture;
using model::releaseInfoFromAnalysis;

namespace {

// A usable span and a verdict are both present, so the empty title and the unknown kind show that
// the segmented flag alone switches the mapping off. The name is still trimmed of outer spaces and
// tabs, and revision keeps its resting value of 1, not 0.
TEST(Mapping, AnAnalysisThatWasNotSegmentedGivesOnlyTheName) {
    Analysis analysis = analysisOf("Title 2020", {{SpanType::main, "Title"}});
    analysis.segmented = false;
    setVerdict(analysis.contentKindVerdict, "movie", 0.9f);
    const ReleaseInfo info = releaseInfoFromAnalysis("  Title 2020 \t", analysis);
    EXPECT_EQ(info.name, "Title 2020");
    EXPECT_TRUE(info.title.empty());
    EXPECT_TRUE(info.origins.empty());
    EXPECT_TRUE(info.hdr.empty());
    EXPECT_EQ(info.contentKind, ContentKind::unknown);
    EXPECT_EQ(info.revision, 1);
}

// The name is nine bytes long with spaces at 5, 6 and 7. The span 0 to 99 must be dropped rather
// than clamped, because clamping would give the whole name as a title. The spans in the last two
// rows do cover the good text "Title", so there it is the type that makes the mapping skip them,
// including a type value that matches no enumerator used here.
TEST(Mapping, SpansOutsideTheNameOrEmptyLeaveNoTrace) {
    const std::string name = "Title   x";
    Analysis analysis;
    analysis.segmented = true;
    analysis.spans = {
        spanAt(SpanType::main, 0, 99),  // past the end
        spanAt(SpanType::main, 3, 3),   // empty
        spanAt(SpanType::main, 4, 2),   // reversed
        spanAt(SpanType::main, -1, 3),  // negative
        spanAt(SpanType::main, 5, 8),   // only spaces
        spanAt(SpanType::sizeTag, 0, 5), spanAt(SpanType::other, 0, 5),
        spanAt(SpanType::outside, 0, 5), spanAt(static_cast<SpanType>(200), 0, 5),
    };
    const ReleaseInfo info = releaseInfoFromAnalysis(name, analysis);
    EXPECT_TRUE(info.title.empty());
    EXPECT_TRUE(info.origins.empty());
    EXPECT_FALSE(info.hasTitle);
}

// The value is the cleaned title, while text keeps the raw bytes with their dots. The trailing dot
// belongs to the span, so the offsets run from 0 to 11 with the end exclusive: "The." is 4 bytes,
// "Matrix" 6 and the last dot 1.
TEST(Mapping, MainSpanRecordsTheCleanedTitleWithItsSpan) {
    const ReleaseInfo info = mapped("The.Matrix.1999", {{SpanType::main, "The.Matrix."}});
    EXPECT_EQ(info.title, "The Matrix");
    EXPECT_TRUE(info.hasTitle);
    ASSERT_EQ(info.origins.size(), 1u);
    const FieldOrigin& origin = info.origins[0];
    EXPECT_EQ(origin.field, Field::title);
    EXPECT_EQ(origin.value, "The Matrix");
    EXPECT_EQ(origin.text, "The.Matrix.");
    EXPECT_EQ(origin.begin, 0);
    EXPECT_EQ(origin.end, 11);
    EXPECT_FLOAT_EQ(origin.confidence, 0.9f);
    EXPECT_FALSE(origin.unresolved);
}

struct JoinCase {
    std::string_view name;
    std::string_view title;
    // Counts the origins recorded for the title. It stays 1 even when two pieces are joined,
    // because a join yields one title and not two records.
    int titleOrigins;
};

// A subtitle piece that comes before any title is held back until the main title arrives. It joins
// when the gap holds at most three separator characters and nothing else: " - " is three and
// joins, " -- " is four and does not. An empty gap joins as well, and the two parts are then put
// together with a space.
TEST(Mapping, ASubtitlePartJoinsAnAdjacentMainTitle) {
    const JoinCase cases[] = {
        {"Piece Main", "Piece Main", 1},
        {"Piece - Main", "Piece Main", 1},  // three separators
        {"Piece_.-Main", "Piece Main", 1},
        {"Piece -- Main", "Main", 1},  // four separators: the piece is dropped
        {"Piece x Main", "Main", 1},   // a letter in the gap
        {"PieceMain", "Piece Main", 1},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info =
            mapped(c.name, {{SpanType::subtitlePart, "Piece"}, {SpanType::main, "Main"}});
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(originCount(info, Field::title), c.titleOrigins);
        EXPECT_EQ(info.origins.size(), 1u);  // the pending piece itself records nothing
        // A piece that was too far away must vanish, not turn up as an alternative title.
        EXPECT_TRUE(info.alternativeTitles.empty());
    }
}

// Nothing is stored for a held piece until a title takes it, so a name that ends without one has
// neither a title nor an origin. In the second name "1080p" stands in the gap, which breaks the
// adjacency.
TEST(Mapping, APendingPieceWithoutAMainTitleIsDropped) {
    const ReleaseInfo info = mapped("Piece 1080p", {{SpanType::subtitlePart, "Piece"}});
    EXPECT_TRUE(info.title.empty());
    EXPECT_TRUE(info.origins.empty());
    // A main title that comes later but not adjacent does not take it either.
    const ReleaseInfo later =
        mapped("Piece 1080p Main", {{SpanType::subtitlePart, "Piece"}, {SpanType::main, "Main"}});
    EXPECT_EQ(later.title, "Main");
}

// Once a title exists, a subtitle part is attached to what it directly follows. "Part.Two" follows
// the title and "More" follows the episode title, each over " - ". The gap before "Far" is " [x]
// ", which contains a letter, so that part falls back to being an alternative title.
TEST(Mapping, SubtitlePartsExtendTheTitleTheEpisodeTitleOrAddAnAlternative) {
    const ReleaseInfo info =
        mapped("Show - Part.Two S01E01 Ep Name - More [x] Far", {{SpanType::main, "Show"},
                                                                 {SpanType::subtitlePart, "Part.Two"},
                                                                 {SpanType::seasonEpisodeMarker, "S01E01"},
                                                                 {SpanType::episodeTitle, "Ep Name"},
                                                                 {SpanType::subtitlePart, "More"},
                                                                 {SpanType::subtitlePart, "Far"}});
    EXPECT_EQ(info.title, "Show Part Two");
    EXPECT_EQ(info.episodeTitle, "Ep Name More");
    EXPECT_EQ(info.alternativeTitles, std::vector<std::string>{"Far"});
    ASSERT_GE(info.origins.size(), 2u);
    // The extension adds a second title origin after the one for "Show". Its value is the joined
    // title, but its text is just the span that caused the extension.
    EXPECT_EQ(info.origins[1].field, Field::title);
    EXPECT_EQ(info.origins[1].value, "Show Part Two");  // the whole extended title
    EXPECT_EQ(info.origins[1].text, "Part.Two");
    const FieldOrigin* episodeTitle = nullptr;
    // The loop has no break on purpose of the check: the episode title has an earlier origin for
    // "Ep Name", and the last one holds the extended value.
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == Field::episodeTitle) episodeTitle = &origin;
    }
    ASSERT_NE(episodeTitle, nullptr);
    EXPECT_EQ(episodeTitle->value, "Ep Name More");
}

// The first main span takes the title, and later main and alt spans are appended in name order.
// The span "..." holds only separators, so it cleans to an empty string. It still takes its place
// in the list, and its origin is marked unresolved.
TEST(Mapping, SecondMainAndAltSpansBecomeAlternativeTitles) {
    const ReleaseInfo info = mapped("First / Second / Third / ...", {{SpanType::main, "First"},
                                                                     {SpanType::main, "Second"},
                                                                     {SpanType::alt, "Third"},
                                                                     {SpanType::alt, "..."}});
    EXPECT_EQ(info.title, "First");
    // An alternative is kept even when it cleans to nothing.
    EXPECT_EQ(info.alternativeTitles, (std::vector<std::string>{"Second", "Third", ""}));
    ASSERT_EQ(info.origins.size(), 4u);
    EXPECT_EQ(info.origins[1].field, Field::alternateTitle);
    EXPECT_TRUE(info.origins[3].unresolved);
}

// With no main span, the first alternative moves into the title and leaves the alternatives list.
// Its existing origin changes field from alternateTitle to title. No origin is added for the move,
// which is why there are two for two spans.
TEST(Mapping, TitlePromotionTakesTheFirstAlternative) {
    const ReleaseInfo info = mapped("Alpha / Beta 720p", {{SpanType::alt, "Alpha"}, {SpanType::alt, "Beta"}});
    EXPECT_EQ(info.title, "Alpha");
    EXPECT_TRUE(info.hasTitle);
    EXPECT_EQ(info.alternativeTitles, std::vector<std::string>{"Beta"});
    ASSERT_EQ(info.origins.size(), 2u);
    EXPECT_EQ(info.origins[0].field, Field::title);
    EXPECT_EQ(info.origins[0].value, "Alpha");
    EXPECT_EQ(info.origins[1].field, Field::alternateTitle);
}

// For these two fields a later span never replaces an earlier value, yet it still leaves an
// origin. Reading the origins alone therefore does not tell which value won; the first one did.
TEST(Mapping, FranchisePrefixAndEpisodeTitleKeepTheFirstAndRecordEvery) {
    const ReleaseInfo info =
        mapped("Saga One Saga Two Ep.One Ep.Two", {{SpanType::franchisePrefix, "Saga One"},
                                                   {SpanType::franchisePrefix, "Saga Two"},
                                                   {SpanType::episodeTitle, "Ep.One"},
                                                   {SpanType::episodeTitle, "Ep.Two"}});
    EXPECT_EQ(info.franchisePrefix, "Saga One");
    EXPECT_EQ(info.episodeTitle, "Ep One");
    EXPECT_EQ(originCount(info, Field::franchisePrefix), 2);
    EXPECT_EQ(originCount(info, Field::episodeTitle), 2);
}

struct YearCase {
    std::string_view name;
    std::string_view yearText;
    // Empty both when the digits went to the title and when no year could be read. The title and
    // yearOrigins tell those outcomes apart.
    std::optional<int> year;
    std::string_view title;
    // Counts unresolved year origins too, so 1 does not mean that a year was found.
    int yearOrigins;
};

// A year span ends in one of three ways. A plausible year such as 1917 sets the year. A number too
// late to be a year, such as 2049, is treated like a subtitle piece: it extends an adjacent title
// or is dropped, without a year origin. Text with no year reading, such as 1889 or "ABCD", leaves
// the title alone and records an unresolved year origin. A range such as 1999-2004 gives its first
// year.
TEST(Mapping, YearSpansGiveAYearOrExtendTheTitle) {
    const YearCase cases[] = {
        {"Film 1917 1080p", "1917", 1917, "Film", 1},
        {"Film 2049 1080p", "2049", std::nullopt, "Film 2049", 0},  // too late for a year: a title word
        {"Film 1080p 2049", "2049", std::nullopt, "Film", 0},       // far from the title: pending, dropped
        {"Film 1889", "1889", std::nullopt, "Film", 1},             // no year reading: unresolved
        {"Film (1999-2004)", "1999-2004", 1999, "Film", 1},
        {"Film ABCD", "ABCD", std::nullopt, "Film", 1},  // unreadable: an unresolved year origin
    };
    for (const YearCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::main, "Film"}, {SpanType::year, c.yearText}});
        EXPECT_EQ(info.year, c.year);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(originCount(info, Field::year), c.yearOrigins);
    }
}

// Spans are handled in name order: 2049 is too late for a year and extends the title, which leaves
// the year free for 2017. The three origins are the main title, the extension and the year, so the
// title extension is recorded under title and not under year.
TEST(Mapping, AYearWordExtendsTheTitleAndRecordsTheWholeTitle) {
    const ReleaseInfo info =
        mapped("Blade.Runner.2049.2017",
               {{SpanType::main, "Blade.Runner"}, {SpanType::year, "2049"}, {SpanType::year, "2017"}});
    EXPECT_EQ(info.title, "Blade Runner 2049");
    EXPECT_EQ(info.year, 2017);
    ASSERT_EQ(info.origins.size(), 3u);
    EXPECT_EQ(info.origins[1].field, Field::title);
    EXPECT_EQ(info.origins[1].value, "Blade Runner 2049");
    EXPECT_EQ(info.origins[1].text, "2049");
    EXPECT_EQ(info.origins[2].field, Field::year);
    EXPECT_EQ(info.origins[2].value, "2017");
}

// A number too late for a year that stands before the title waits like a subtitle part and joins
// over the three characters of " - ". The year stays empty, since 2077 was used as a word.
TEST(Mapping, AYearPieceBeforeTheTitleJoinsIt) {
    const ReleaseInfo info =
        mapped("2077 - Origins", {{SpanType::year, "2077"}, {SpanType::main, "Origins"}});
    EXPECT_EQ(info.title, "2077 Origins");
    EXPECT_FALSE(info.year.has_value());
}

// A year span that holds a full date fills airDate, and its origin is written in the form
// 2021-03-04 whatever separators the name used. The year is then copied from the date when no span
// gave one. That copy is derived, so it leaves no year origin.
TEST(Mapping, AFullDateGivesTheAirDateAndLaterTheYear) {
    const ReleaseInfo info =
        mapped("Show 2021.03.04 720p", {{SpanType::main, "Show"}, {SpanType::year, "2021.03.04"}});
    EXPECT_EQ(info.airDate.year, 2021);
    EXPECT_EQ(info.airDate.month, 3);
    EXPECT_EQ(info.airDate.day, 4);
    EXPECT_EQ(info.year, 2021);
    EXPECT_EQ(originCount(info, Field::year), 0);
    const FieldOrigin* airDate = originOf(info, Field::airDate);
    ASSERT_NE(airDate, nullptr);
    EXPECT_EQ(airDate->value, "2021-03-04");
    // A year span keeps its own year.
    const ReleaseInfo both =
        mapped("Show 2019 2021.03.04",
               {{SpanType::main, "Show"}, {SpanType::year, "2019"}, {SpanType::year, "2021.03.04"}});
    EXPECT_EQ(both.year, 2019);
}

// The word "Complete" in a pack marker sets complete on top of pack, while "Batch" sets pack
// alone.
TEST(Mapping, PackSpecialAndVolumeMarkers) {
    const ReleaseInfo info =
        mapped("Show Complete.Series OVA Vol.1-3", {{SpanType::main, "Show"},
                                                    {SpanType::packMarker, "Complete.Series"},
                                                    {SpanType::specialMarker, "OVA"},
                                                    {SpanType::volumeMarker, "Vol.1-3"}});
    EXPECT_TRUE(info.pack);
    EXPECT_TRUE(info.complete);
    EXPECT_TRUE(info.special);
    // The volume marker has its origin filed under packMarker as well, so "Complete.Series" and
    // "Vol.1-3" make two.
    EXPECT_EQ(originCount(info, Field::packMarker), 2);
    const FieldOrigin* special = originOf(info, Field::specialMarker);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->value, "OVA");
    const ReleaseInfo batch =
        mapped("Show Batch", {{SpanType::main, "Show"}, {SpanType::packMarker, "Batch"}});
    EXPECT_TRUE(batch.pack);
    EXPECT_FALSE(batch.complete);
}

// The first season marker decides: "Season 1-3" gives season 1, end 3 and a pack. "Season 5" comes
// later and changes neither number, and "Season" has no number to read. Both still leave an
// origin, the last with an empty value.
TEST(Mapping, SeasonMarkersGiveTheFirstSeasonAndRanges) {
    const ReleaseInfo info =
        mapped("Show Season 1-3 Season 5 Season", {{SpanType::main, "Show"},
                                                   {SpanType::seasonMarker, "Season 1-3"},
                                                   {SpanType::seasonMarker, "Season 5"},
                                                   {SpanType::seasonMarker, "Season"}});
    EXPECT_EQ(info.season, 1);
    EXPECT_EQ(info.seasonEnd, 3);
    EXPECT_TRUE(info.pack);
    std::vector<std::string> values;
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == Field::season) values.push_back(origin.value);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"1", "5", ""}));
}

struct RangeCase {
    std::string_view name;
    std::string_view marker;
    int first;
    int last;
    // True only when a matching pair of brackets encloses the range and the range qualifies as a
    // whole pack.
    bool complete;
};

// The brackets are looked for in the name around the span, since the span covers just "01-12".
// Spaces inside the brackets are skipped, but the two brackets must match, so "[01-12)" is a plain
// range. The bare "[01-12]" puts both brackets at the very edges of the name, where the search
// must not run past either end.
TEST(Mapping, EpisodeRangesAndBracketedCompletePacks) {
    const RangeCase cases[] = {
        {"Show [01-12]", "01-12", 1, 12, true}, {"Show ( 01-12 )", "01-12", 1, 12, true},
        {"Show [01-09]", "01-09", 1, 9, false},  // single digits never look at the brackets
        {"Show 01-12", "01-12", 1, 12, false},  {"Show [01-12)", "01-12", 1, 12, false},
        {"[01-12]", "01-12", 1, 12, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const ReleaseInfo info = mapped(c.name, {{SpanType::episodeMarker, c.marker}});
        EXPECT_EQ(info.episode, c.first);
        EXPECT_EQ(info.episodeEnd, c.last);
        // Both ends count, so 01-12 gives 12 - 1 + 1 = 12 episodes.
        EXPECT_EQ(info.episodeCount, c.last - c.first + 1);
        // A range is a pack with or without brackets; the brackets affect complete only.
        EXPECT_TRUE(info.pack);
        EXPECT_EQ(info.complete, c.complete);
    }
}

// The count is the larger of two figures: how many numbers are written and how many the range
// covers. For "1 5" that is 2 against 5 - 1 + 1 = 5, so the gap between the numbers is filled.
TEST(Mapping, EpisodeRangeCountTakesTheLargerOfSpanAndStatedCount) {
    // 1 2 3 4 is a run of four numbers whose span is also four.
    const ReleaseInfo info = mapped("Show 1 2 3 4", {{SpanType::episodeMarker, "1 2 3 4"}});
    EXPECT_EQ(info.episode, 1);
    EXPECT_EQ(info.episodeEnd, 4);
    EXPECT_EQ(info.episodeCount, 4);
    // 1 5 spans five episodes though two numbers are written.
    const ReleaseInfo sparse = mapped("Show 1 5", {{SpanType::episodeMarker, "1 5"}});
    EXPECT_EQ(sparse.episodeCount, 5);
}

// Separate single episodes merge when each is one more than the last. E01 sets the episode, E02
// sets the end to 2, and E03 moves it to 3. The count and the pack flag follow from that, and each
// marker keeps its own origin.
TEST(Mapping, SingleEpisodesInARowGrowIntoARun) {
    const ReleaseInfo run = mapped("Show E01 E02 E03", {{SpanType::episodeMarker, "E01"},
                                                        {SpanType::episodeMarker, "E02"},
                                                        {SpanType::episodeMarker, "E03"}});
    EXPECT_EQ(run.episode, 1);
    EXPECT_EQ(run.episodeEnd, 3);
    EXPECT_EQ(run.episodeCount, 3);
    EXPECT_TRUE(run.pack);
    EXPECT_EQ(originCount(run, Field::episode), 3);

    // E03 is not the successor of 1, so it changes no number and leaves pack unset. It is still
    // recorded, which gives two episode origins.
    const ReleaseInfo gap =
        mapped("Show E01 E03", {{SpanType::episodeMarker, "E01"}, {SpanType::episodeMarker, "E03"}});
    EXPECT_EQ(gap.episode, 1);
    EXPECT_FALSE(gap.episodeEnd.has_value());
    EXPECT_FALSE(gap.pack);
    EXPECT_EQ(originCount(gap, Field::episode), 2);

    // A further episode of another season does not extend the run.
    const ReleaseInfo otherSeason = mapped(
        "Show S01E01 S02E02", {{SpanType::episodeMarker, "S01E01"}, {SpanType::episodeMarker, "S02E02"}});
    // Episode 2 would follow episode 1, so the differing season is the only thing that stops the
    // run here. The first season stays in place.
    EXPECT_EQ(otherSeason.season, 1);
    EXPECT_FALSE(otherSeason.episodeEnd.has_value());
}

// A marker such as 2x05 supplies both numbers, but its season is used only if none is set yet.
// With "Season 3" before it, the season stays 3 while the episode 5 is still taken.
TEST(Mapping, EpisodeMarkersStatingASeason) {
    const ReleaseInfo info = mapped("Show 2x05", {{SpanType::episodeMarker, "2x05"}});
    EXPECT_EQ(info.season, 2);
    EXPECT_EQ(info.episode, 5);
    // A season marker seen before keeps its season.
    const ReleaseInfo seen = mapped(
        "Show Season 3 2x05", {{SpanType::seasonMarker, "Season 3"}, {SpanType::episodeMarker, "2x05"}});
    EXPECT_EQ(seen.season, 3);
    EXPECT_EQ(seen.episode, 5);
    // An unreadable marker records an unresolved origin and nothing else.
    const ReleaseInfo unread = mapped("Show Special", {{SpanType::episodeMarker, "Special"}});
    EXPECT_FALSE(unread.episode.has_value());
    const FieldOrigin* episode = originOf(unread, Field::episode);
    ASSERT_NE(episode, nullptr);
    EXPECT_TRUE(episode->unresolved);
}

// One combined marker yields two origins, season first and episode second. Both hold the first
// number of their kind, so the end of the range shows in episodeEnd and not in the origins.
TEST(Mapping, CombinedMarkers) {
    const ReleaseInfo range =
        mapped("Show S01E01-S01E05", {{SpanType::seasonEpisodeMarker, "S01E01-S01E05"}});
    EXPECT_EQ(range.season, 1);
    EXPECT_EQ(range.episode, 1);
    EXPECT_EQ(range.episodeEnd, 5);
    EXPECT_EQ(range.episodeCount, 5);
    EXPECT_TRUE(range.pack);
    ASSERT_EQ(range.origins.size(), 2u);
    EXPECT_EQ(range.origins[0].field, Field::season);
    EXPECT_EQ(range.origins[0].value, "1");
    EXPECT_EQ(range.origins[1].field, Field::episode);
    EXPECT_EQ(range.origins[1].value, "1");

    // Not understood: no origin at all, unlike the other marker spans.
    const ReleaseInfo unread = mapped("Show Special", {{SpanType::seasonEpisodeMarker, "Special"}});
    EXPECT_TRUE(unread.origins.empty());

    // A second combined marker changes nothing and records nothing.
    const ReleaseInfo twice = mapped("Show S01E02 S03E04", {{SpanType::seasonEpisodeMarker, "S01E02"},
                                                            {SpanType::seasonEpisodeMarker, "S03E04"}});
    EXPECT_EQ(twice.season, 1);
    EXPECT_EQ(twice.episode, 2);
    EXPECT_EQ(twice.origins.size(), 2u);
}

// The name holds s01e02, but no span covers it, so the numbers come from a scan of the name's own
// text. Each half gets its own origin with exclusive ends: "s01" is 5 to 8 and "e02" is 8 to 11.
// The confidence is 1.0 because the scan does not take it from a span.
TEST(Mapping, WrittenOutSeasonAndEpisodeScan) {
    const std::string name = "Show.s01e02.720p";
    const ReleaseInfo info = mapped(name, {{SpanType::main, "Show"}});
    EXPECT_EQ(info.season, 1);
    EXPECT_EQ(info.episode, 2);
    const FieldOrigin* season = originOf(info, Field::season);
    const FieldOrigin* episode = originOf(info, Field::episode);
    ASSERT_NE(season, nullptr);
    ASSERT_NE(episode, nullptr);
    EXPECT_EQ(season->text, "s01");
    EXPECT_EQ(season->begin, 5);
    EXPECT_EQ(season->end, 8);
    EXPECT_FLOAT_EQ(season->confidence, 1.0f);
    EXPECT_EQ(episode->text, "e02");
    EXPECT_EQ(episode->begin, 8);
    EXPECT_EQ(episode->end, 11);
    EXPECT_FALSE(info.pack);

    // A marker span that was found stops the scan for its part only.
    const ReleaseInfo partly = mapped("Show Season 3 s01e02", {{SpanType::seasonMarker, "Season 3"}});
    EXPECT_EQ(partly.season, 3);
    EXPECT_EQ(partly.episode, 2);
    // The s01 in the name must add no second season origin, because the season marker already
    // supplied that part.
    EXPECT_EQ(originCount(partly, Field::season), 1);

    // Letters or digits glued before the s do not count.
    const ReleaseInfo glued = mapped("Shows01e02", {{SpanType::main, "Show"}});
    EXPECT_FALSE(glued.season.has_value());
}

// A verdict consists of a label with a confidence, and some have a separate enumeration in the
// Analysis. Where the enumeration was left unset, as for adult, numbering and pack scope, the
// result is looked up from the label. An empty label counts as no verdict. The anime verdict is
// copied with its confidence but gets no origin, as the expected list further down shows.
TEST(Mapping, VerdictsAreCopiedLookedUpAndRecordedInOrder) {
    Analysis analysis = analysisOf("Show S01E02", {{SpanType::main, "Show"}});
    setVerdict(analysis.contentKindVerdict, "live_action_series", 0.8f);
    analysis.contentKind = ContentKind::liveActionSeries;
    setVerdict(analysis.adultVerdict, "False", 0.7f);  // the enumeration left at 0: looked up again
    setVerdict(analysis.numberingKindVerdict, "season_episode", 0.6f);
    setVerdict(analysis.packScopeVerdict, "single", 0.5f);
    setVerdict(analysis.specialKindVerdict, "", 0.0f);  // not produced: no origin
    setVerdict(analysis.animeVerdict, "true", 0.4f);
    analysis.anime = true;
    const ReleaseInfo info = releaseInfoFromAnalysis("Show S01E02", analysis);

    EXPECT_EQ(info.contentKind, ContentKind::liveActionSeries);
    EXPECT_EQ(info.adultKind, AdultKind::no);
    EXPECT_EQ(info.numberingKind, NumberingKind::seasonEpisode);
    EXPECT_EQ(info.packScope, PackScope::single);
    EXPECT_EQ(info.specialKind, SpecialKind::unknown);
    EXPECT_TRUE(info.anime);
    EXPECT_FLOAT_EQ(info.contentConfidence, 0.8f);
    EXPECT_FLOAT_EQ(info.adultConfidence, 0.7f);
    EXPECT_FLOAT_EQ(info.numberingConfidence, 0.6f);
    EXPECT_FLOAT_EQ(info.packConfidence, 0.5f);
    EXPECT_FLOAT_EQ(info.animeConfidence, 0.4f);
    EXPECT_EQ(info.medium, MediumKind::video);

    std::vector<std::pair<Field, std::string>> verdicts;
    for (const FieldOrigin& origin : info.origins) {
        // Span origins carry real offsets, so -1 marks an origin that belongs to no place in the
        // name.
        if (origin.begin != -1) continue;
        EXPECT_TRUE(origin.text.empty());
        EXPECT_EQ(origin.end, -1);
        EXPECT_FALSE(origin.unresolved);
        verdicts.emplace_back(origin.field, origin.value);
    }
    // The medium comes first, although no verdict states it: it is derived from the content kind.
    // The origin keeps the label as it was given, so "False" is not rewritten.
    const std::vector<std::pair<Field, std::string>> expected = {
        {Field::medium, "video"},     {Field::contentKind, "live_action_series"},
        {Field::adultKind, "False"},  {Field::numberingKind, "season_episode"},
        {Field::packScope, "single"},
    };
    EXPECT_EQ(verdicts, expected);
    const FieldOrigin* medium = originOf(info, Field::medium);
    ASSERT_NE(medium, nullptr);
    // A derived medium borrows the confidence of the content kind verdict, 0.8 here.
    EXPECT_FLOAT_EQ(medium->confidence, 0.8f);
    // The verdict origins come after every span origin.
    EXPECT_EQ(info.origins.back().field, Field::packScope);
    EXPECT_EQ(info.origins[0].field, Field::title);
}

// What the name plainly shows outranks the content kind verdict. The table starts from the same
// live action series verdict throughout, so a row that expects another kind proves a correction,
// and the mkv, iso and TS rows prove that no correction happens.
TEST(Mapping, AContainerOrAGameGroupCorrectsTheContentKind) {
    struct Case {
        std::string name;
        std::vector<Piece> pieces;
        ContentKind kind;
        std::string recorded;  // the content kind's verdict origin
    };
    // The format may arrive in a fileExtension span, in a container span, at the end of the title
    // or as a release group, and it must be found in all four places. Dropping one of these
    // sources would leave the verdict standing in that row.
    const Case cases[] = {
        {"03 - Time.flac", {{SpanType::main, "Time"}, {SpanType::fileExtension, "flac"}}, ContentKind::music,
         "music"},
        {"Author - Title.m4b", {{SpanType::main, "Author - Title"}, {SpanType::container, "m4b"}},
         ContentKind::bookDocument, "book_document"},
        // The extension left inside the title piece still counts.
        {"Author - Title.epub", {{SpanType::main, "Author - Title.epub"}}, ContentKind::bookDocument,
         "book_document"},
        {"Comic 001.cbz", {{SpanType::main, "Comic"}, {SpanType::container, "cbz"}}, ContentKind::comicManga,
         "comic_manga"},
        // A format alone in its bracket, typed as a group, is the container.
        {"Magazine - March 2023 (PDF)", {{SpanType::main, "Magazine"}, {SpanType::releaseGroup, "PDF"}},
         ContentKind::bookDocument, "book_document"},
        // A console game package holds a game.
        {"Game Title [0100E5B00ABB0000][v0].nsp", {{SpanType::main, "Game Title"}, {SpanType::container, "nsp"}},
         ContentKind::game, "game"},
        // Video, software and disc images keep the verdict.
        {"Show.S01E01.mkv", {{SpanType::main, "Show"}, {SpanType::container, "mkv"}},
         ContentKind::liveActionSeries, "live_action_series"},
        {"Movie.2019.DVD9.iso", {{SpanType::main, "Movie"}, {SpanType::container, "iso"}},
         ContentKind::liveActionSeries, "live_action_series"},
        {"Show Name.TS", {{SpanType::main, "Show Name.TS"}}, ContentKind::liveActionSeries, "live_action_series"},
    };
    for (const Case& c : cases) {
        Analysis analysis = analysisOf(c.name, c.pieces);
        setVerdict(analysis.contentKindVerdict, "live_action_series", 0.8f);
        analysis.contentKind = ContentKind::liveActionSeries;
        const ReleaseInfo info = releaseInfoFromAnalysis(c.name, analysis);
        EXPECT_EQ(info.contentKind, c.kind) << c.name;
        // The recorded origin has to name the corrected kind. If it were written from the raw
        // verdict, it would contradict contentKind.
        std::string recorded;
        for (const FieldOrigin& origin : info.origins)
            if (origin.field == Field::contentKind) recorded = origin.value;
        EXPECT_EQ(recorded, c.recorded) << c.name;
    }
    // What a group that releases games alone signs is a game, not other software.
    Analysis repack = analysisOf("Game.Edition.v1.7.36.0-FitGirl Repack",
                                 {{SpanType::main, "Game.Edition"}, {SpanType::releaseGroup, "FitGirl"}});
    setVerdict(repack.contentKindVerdict, "software", 0.8f);
    repack.contentKind = ContentKind::software;
    const ReleaseInfo game = releaseInfoFromAnalysis("Game.Edition.v1.7.36.0-FitGirl Repack", repack);
    EXPECT_EQ(game.contentKind, ContentKind::game);
    // The medium has to be worked out after the correction, otherwise it would still say software.
    EXPECT_EQ(game.medium, MediumKind::game);
    // So does a Switch package named as a word, or an early access release.
    const std::pair<std::string_view, std::vector<Piece>> named[] = {
        {"Game Title v1.6.0 NSP", {{SpanType::main, "Game"}}},
        {"Game.II.v0.90692-Early.Access", {{SpanType::main, "Game"}, {SpanType::releaseGroup, "Early.Access"}}},
        {"Game 4 v1.105.332 + All DLCs [Repack]", {{SpanType::main, "Game 4"}}},
        {"Game II Build 16324157 Early Access", {{SpanType::main, "Game II"}, {SpanType::releaseGroup, "Access"}}},
    };
    for (const auto& [name, pieces] : named) {
        Analysis analysis = analysisOf(name, pieces);
        setVerdict(analysis.contentKindVerdict, "live_action_series", 0.8f);
        analysis.contentKind = ContentKind::liveActionSeries;
        const ReleaseInfo info = releaseInfoFromAnalysis(name, analysis);
        EXPECT_EQ(info.contentKind, ContentKind::game) << name;
        // Words such as "Early.Access" describe the release, so they must not survive as its group
        // even when a span typed them so.
        EXPECT_TRUE(info.releaseGroup.empty()) << name;
    }
    // A reader's credit in what reads as music, and a digital comic's mark in
    // a name that states nothing of a video.
    const std::tuple<std::string_view, std::string, ContentKind> marked[] = {
        {"Author - Title (Read by Someone) MP3", "music", ContentKind::bookDocument},
        {"Watchmen (1986-1987) (Complete) (Digital)", "live_action_movie", ContentKind::comicManga},
        {"Movie (Digital) 1080p", "live_action_movie", ContentKind::liveActionMovie},
    };
    for (const auto& [name, verdict, kind] : marked) {
        // The resolution needs a span of its own, so the 1080p name gets fixed pieces. The other
        // names use the text before the first " (" as the title, which gives "Author - Title" and
        // "Watchmen".
        const bool sized = name.find("1080p") != std::string_view::npos;
        Analysis analysis = sized ? analysisOf(name, {{SpanType::main, "Movie"}, {SpanType::resolution, "1080p"}})
                                  : analysisOf(name, {{SpanType::main, name.substr(0, name.find(" ("))}});
        // Only the label is set here, so for the row that keeps its verdict the movie kind has to
        // come from the label lookup.
        setVerdict(analysis.contentKindVerdict, verdict, 0.8f);
        const ReleaseInfo info = releaseInfoFromAnalysis(name, analysis);
        EXPECT_EQ(info.contentKind, kind) << name;
    }
    // No verdict is set at all. The extension is taken off the title and becomes the container,
    // and the remaining "Author - Title" is split at the dash into author and title.
    const Analysis inTitle = analysisOf("Author - Title.epub", {{SpanType::main, "Author - Title.epub"}});
    const ReleaseInfo book = releaseInfoFromAnalysis("Author - Title.epub", inTitle);
    EXPECT_EQ(book.title, "Title");
    EXPECT_EQ(book.author, "Author");
    EXPECT_EQ(book.container, "epub");
}

// Only the label is given, so the medium depends on looking it up. A label that is unknown, or
// known but without a medium like "other", gives none.
TEST(Mapping, MediumFollowsTheContentKind) {
    const std::pair<std::string_view, MediumKind> cases[] = {
        {"movie", MediumKind::video},       {"animated_series", MediumKind::video},
        {"music", MediumKind::music},       {"book_document", MediumKind::book},
        {"comic_manga", MediumKind::comic}, {"software", MediumKind::software},
        {"game", MediumKind::game},         {"other", MediumKind::none},
        {"no_such_kind", MediumKind::none},
    };
    for (const auto& [kind, medium] : cases) {
        SCOPED_TRACE(std::string(kind));
        Analysis analysis = analysisOf("Name", {{SpanType::main, "Name"}});
        setVerdict(analysis.contentKindVerdict, std::string(kind), 0.9f);
        const ReleaseInfo info = releaseInfoFromAnalysis("Name", analysis);
        EXPECT_EQ(info.medium, medium);
        // A medium of none is not recorded, so the absence of this origin is itself the sign that
        // nothing was derived.
        EXPECT_EQ(originCount(info, Field::medium), medium == MediumKind::none ? 0 : 1);
        EXPECT_EQ(originCount(info, Field::contentKind), 1);  // recorded even when not a known class
    }
}

// The name has no marker of any sort, so the flags can come only from the verdicts. Every listed
// scope except "single" means a pack, and only "complete" sets complete as well. Of the special
// kinds, "ova" and "special" set the flag, while "none", "movie" and an empty label do not.
TEST(Mapping, PackAndSpecialFlagsFollowTheVerdicts) {
    struct Case {
        std::string_view pack;
        std::string_view special;
        bool isPack;
        bool isComplete;
        bool isSpecial;
    };
    const Case cases[] = {
        {"single", "none", false, false, false},  {"episode_batch", "ova", true, false, true},
        {"volume", "special", true, false, true}, {"season", "movie", true, false, false},
        {"multi_season", "", true, false, false}, {"complete", "", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + "/" + std::string(c.special));
        Analysis analysis = analysisOf("Name", {{SpanType::main, "Name"}});
        setVerdict(analysis.packScopeVerdict, std::string(c.pack), 0.9f);
        setVerdict(analysis.specialKindVerdict, std::string(c.special), 0.9f);
        const ReleaseInfo info = releaseInfoFromAnalysis("Name", analysis);
        EXPECT_EQ(info.pack, c.isPack);
        EXPECT_EQ(info.complete, c.isComplete);
        EXPECT_EQ(info.special, c.isSpecial);
    }
}

// Maps a name under an absolute numbering verdict. The label and the enumeration are both set so
// that they agree, and the 0.7 confidence is what the numbering origin is later expected to carry.
ReleaseInfo mappedAbsolute(std::string_view name, std::initializer_list<Piece> pieces) {
    Analysis analysis = analysisOf(name, pieces);
    setVerdict(analysis.numberingKindVerdict, "absolute", 0.7f);
    analysis.numberingKind = NumberingKind::absolute;
    return releaseInfoFromAnalysis(name, analysis);
}

// A marker that states season and episode together contradicts absolute numbering, so the kind
// becomes season_episode and the numbers stay in season and episode. The origin takes the
// corrected label but keeps the verdict's confidence of 0.7.
TEST(Mapping, AnAbsoluteVerdictIsCorrectedByACombinedMarker) {
    const ReleaseInfo info = mappedAbsolute("Show S02E05", {{SpanType::seasonEpisodeMarker, "S02E05"}});
    EXPECT_EQ(info.numberingKind, NumberingKind::seasonEpisode);
    EXPECT_EQ(info.season, 2);
    EXPECT_EQ(info.episode, 5);
    EXPECT_FALSE(info.absoluteEpisode.has_value());
    const FieldOrigin* numbering = originOf(info, Field::numberingKind);
    ASSERT_NE(numbering, nullptr);
    EXPECT_EQ(numbering->value, "season_episode");
    EXPECT_FLOAT_EQ(numbering->confidence, 0.7f);

    // So is a combined marker typed as an episode; three bare digits are not one.
    const ReleaseInfo typedEpisode = mappedAbsolute("Show S02E05", {{SpanType::episodeMarker, "S02E05"}});
    EXPECT_EQ(typedEpisode.numberingKind, NumberingKind::seasonEpisode);
    EXPECT_EQ(typedEpisode.episode, 5);
    // The digits 105 could be split into season 1 and episode 5. Under an absolute verdict they
    // stay one number.
    const ReleaseInfo digits = mappedAbsolute("Show 105", {{SpanType::episodeMarker, "105"}});
    EXPECT_EQ(digits.absoluteEpisode, 105);
}

// When the verdict holds, the numbers read as episodes are moved, not copied: episode and
// episodeEnd end up empty, so a reader must look at absoluteEpisode instead.
TEST(Mapping, AnAbsoluteVerdictMovesTheEpisodesToAbsoluteNumbers) {
    const ReleaseInfo single = mappedAbsolute("Show E05", {{SpanType::episodeMarker, "E05"}});
    EXPECT_EQ(single.numberingKind, NumberingKind::absolute);
    EXPECT_EQ(single.absoluteEpisode, 5);
    EXPECT_FALSE(single.absoluteEpisodeEnd.has_value());
    EXPECT_FALSE(single.episode.has_value());
    EXPECT_EQ(originOf(single, Field::numberingKind)->value, "absolute");

    const ReleaseInfo range = mappedAbsolute("Show 101-112", {{SpanType::episodeMarker, "101-112"}});
    EXPECT_EQ(range.absoluteEpisode, 101);
    EXPECT_EQ(range.absoluteEpisodeEnd, 112);
    EXPECT_FALSE(range.episode.has_value());
    EXPECT_FALSE(range.episodeEnd.has_value());
    // The count stays where it was, since it does not depend on the numbering: 112 - 101 + 1 = 12.
    EXPECT_EQ(range.episodeCount, 12);

    // A season from a season marker is no combined marker: no correction.
    const ReleaseInfo seasonMarker =
        mappedAbsolute("Show S02 E05", {{SpanType::seasonMarker, "S02"}, {SpanType::episodeMarker, "E05"}});
    EXPECT_EQ(seasonMarker.numberingKind, NumberingKind::absolute);
    EXPECT_EQ(seasonMarker.absoluteEpisode, 5);

    // Episode 0 stays where it is.
    const ReleaseInfo zero = mappedAbsolute("Show E00", {{SpanType::episodeMarker, "E00"}});
    EXPECT_EQ(zero.episode, 0);
    EXPECT_FALSE(zero.absoluteEpisode.has_value());
}

// A compact summary of a record, to compare mappings made on different threads.
std::string summary(const ReleaseInfo& info) {
    // An absent number is written as -1, which keeps it distinct from a real 0 such as episode 0.
    std::string out = info.title + "|" + info.episodeTitle + "|" + std::to_string(info.season.value_or(-1)) +
                      "|" + std::to_string(info.episode.value_or(-1)) + "|" +
                      std::to_string(info.year.value_or(-1));
    // Including each origin's value and start offset, in list order, means that a reordered or
    // misplaced origin changes the summary too. Fields left out of this string are not compared
    // between the threads.
    for (const FieldOrigin& origin : info.origins)
        out += "|" + origin.value + "@" + std::to_string(origin.begin);
    return out;
}

// The expected summaries are made on one thread before the others start. Any state shared between
// calls to the mapping could then show up as a summary that differs from the single-threaded one.
TEST(Mapping, ManyThreadsMapAtOnce) {
    struct Input {
        std::string name;
        Analysis analysis;
    };
    // The inputs are chosen to reach different paths: a range with a date, a held piece with a
    // bracketed range, and a scan beside a season marker. They are const, so the threads can read
    // them together without a lock.
    const std::vector<Input> inputs = {
        {"Show.S01E01-S01E05.2021.03.04",
         analysisOf("Show.S01E01-S01E05.2021.03.04", {{SpanType::main, "Show"},
                                                      {SpanType::seasonEpisodeMarker, "S01E01-S01E05"},
                                                      {SpanType::year, "2021.03.04"}})},
        {"Piece - Film 1917 [01-12]",
         analysisOf("Piece - Film 1917 [01-12]", {{SpanType::subtitlePart, "Piece"},
                                                  {SpanType::main, "Film"},
                                                  {SpanType::year, "1917"},
                                                  {SpanType::episodeMarker, "01-12"}})},
        {"Show.s02e03.Season IV",
         analysisOf("Show.s02e03.Season IV", {{SpanType::seasonMarker, "Season IV"}})},
    };
    std::vector<std::string> expected;
    for (const Input& input : inputs)
        expected.push_back(summary(releaseInfoFromAnalysis(input.name, input.analysis)));

    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // Each thread writes only to its own element, so no lock or atomic is needed, and the
    // expectations are checked on the main thread after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index t is captured by value because the loop changes it while threads are already
        // running. The rest is captured by reference, which holds because the threads are joined
        // before those objects go out of scope.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Adding t shifts the starting input, so at the same round threads 0, 1 and 2 work
                // on three different names.
                const std::size_t which = static_cast<std::size_t>(round + t) % inputs.size();
                const Input& input = inputs[which];
                if (summary(releaseInfoFromAnalysis(input.name, input.analysis)) != expected[which])
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace

namespace {

// Nothing is checked about the values found, only that the mapping returns and that every origin
// lies inside the name. Cases are not meant to be sensible: spans may overlap, run backwards in
// the name or repeat.
TEST(Mapping, RandomSpansOverHostileNamesNeverFail) {
    // The bytes FF and FE never occur in valid UTF-8, and the C3 at the end of the second name
    // starts a character that is not finished. That name also opens with a real three-byte
    // character, which random offsets can cut in half. The empty name leaves no valid span at all.
    const std::string names[] = {
        "Show.S01E01-S01E05.2021.03.04 [01-12] \xFF\xFE",
        "\xE9\x80\xB2 - Part [01-12] s01e02 \xC3",
        "1920x1080 2049 1889 Vol.IV Second",
        "",
    };
    const SpanType types[] = {SpanType::main,          SpanType::alt,
                              SpanType::subtitlePart,  SpanType::franchisePrefix,
                              SpanType::episodeTitle,  SpanType::year,
                              SpanType::packMarker,    SpanType::specialMarker,
                              SpanType::volumeMarker,  SpanType::seasonMarker,
                              SpanType::episodeMarker, SpanType::seasonEpisodeMarker};
    // A fixed start value makes each run produce the same spans, so a failure can be repeated. The
    // state lives outside the loops, so it carries on from one name to the next and does not
    // restart.
    std::uint64_t state = 7;
    auto next = [&state](std::uint64_t bound) {
        // The unsigned multiplication wraps modulo 2^64, which is defined behaviour and part of
        // how the generator works.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the upper 31 bits, which vary better than the low ones in this kind of
        // generator and always fit a non-negative int32. The bound must not be zero because of the
        // modulo.
        return static_cast<std::int32_t>((state >> 33) % bound);
    };
    for (const std::string& name : names) {
        for (int round = 0; round < 300; ++round) {
            Analysis analysis;
            analysis.segmented = true;
            const int spans = next(8);
            for (int i = 0; i < spans; ++i) {
                // Gives a start from -1 up to the size of the name, so both the negative case and
                // a start at the very end come up. For the empty name that is -1 or 0, and the + 2
                // keeps the bound above zero.
                const std::int32_t begin = next(name.size() + 2) - 1;
                // Adds 0 to 11, so empty spans and spans that run past the end are produced as
                // well.
                const std::int32_t end = begin + next(12);
                analysis.spans.push_back(spanAt(types[next(std::size(types))], begin, end));
            }
            const ReleaseInfo info = releaseInfoFromAnalysis(name, analysis);
            for (const FieldOrigin& origin : info.origins) {
                // The lower bound of 0 holds because no verdict is set here. Verdict origins use
                // -1 for their offsets and would fail this check.
                EXPECT_GE(origin.begin, 0);
                EXPECT_LE(origin.end, static_cast<std::int32_t>(name.size()));
            }
        }
    }
}

}  // namespace
