/*
 * Fixes the parts of the public result types that callers depend on: enum numbers, label texts,
 * default values, and what copying and moving do. Sizes and selected numbers are checked while
 * compiling. The vocabulary tests then walk the enums by number and compare each text with
 * hand-written lists whose order carries the meaning. The remaining tests build records directly,
 * without running the parser, and look at fresh, copied and moved-from states and at the lookup of
 * a field's origin.
 */
#include "quorvanite/release_info.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvanite {
namespace {

// The C interface and the model schema speak these numbers, so they are pinned here.
static_assert(sizeof(ResolutionTier) == 1 && sizeof(SourceKind) == 1 && sizeof(VideoCodec) == 1);
static_assert(sizeof(MediumKind) == 1 && sizeof(SubtitleFormat) == 1 && sizeof(EditionKind) == 1);
static_assert(sizeof(ContentKind) == 1 && sizeof(AdultKind) == 1 && sizeof(AnimeKind) == 1);
static_assert(sizeof(NumberingKind) == 1 && sizeof(PackScope) == 1 && sizeof(SpecialKind) == 1);
static_assert(sizeof(Accuracy) == 1 && sizeof(Field) == 1 && sizeof(SpanType) == 1);
// The size alone would also allow a signed byte, in which values above 127 turn negative.
static_assert(std::is_same_v<std::underlying_type_t<SpanType>, std::uint8_t>);
// Only chosen values are fixed here, not whole enums. Where enumerators are numbered by position,
// one inserted ahead of these shifts them and stops the build, while one added behind them goes
// unnoticed.
static_assert(static_cast<int>(ContentKind::series) == 12 && static_cast<int>(ContentKind::movie) == 11);
static_assert(static_cast<int>(AdultKind::yes) == 2 && static_cast<int>(AnimeKind::no) == 1);
static_assert(static_cast<int>(NumberingKind::volume) == 3 && static_cast<int>(NumberingKind::none) == 5);
static_assert(static_cast<int>(PackScope::volume) == 3 && static_cast<int>(PackScope::complete) == 6);
static_assert(static_cast<int>(SpecialKind::none) == 1 && static_cast<int>(SpecialKind::movie) == 4);
static_assert(static_cast<int>(Accuracy::exact) == 0 && static_cast<int>(Accuracy::fast) == 1);
// The combined marker comes after outside, so outside is not the highest value and must not be
// used as a count. The same two positions, 35 and 36, appear at the end of expectedSpanTypeKeys.
static_assert(static_cast<int>(SpanType::outside) == 35 &&
              static_cast<int>(SpanType::seasonEpisodeMarker) == 36);
static_assert(static_cast<int>(Field::franchisePrefix) == 46);
// Four bytes leave no room for a 32-bit year beside the month and day.
static_assert(sizeof(ReleaseDate) == 4);

// Expected texts, indexed by value; slot 0 (no label) is left out of each list.
struct LabelTable {
    const char* name;
    std::vector<std::string_view> labels;  // labels of values 1..n
    // Takes a plain int so that lookups for different enum types fit into one table type.
    std::string_view (*lookUp)(int);
};

template <typename Enumeration>
std::string_view labelOf(int value) {
    // The cast selects the label overload for this enum. Each instance has the same signature,
    // which lets LabelTable store it as a plain function pointer.
    return label(static_cast<Enumeration>(value));
}

// Position is value: the first text belongs to value 1, so "1080p" in third place is value 3. A
// text inserted in the middle moves all later ones to a new number, which the C interface would
// see as a change of meaning.
std::vector<LabelTable> labelTables() {
    return {
        {"ResolutionTier", {"480p", "720p", "1080p", "1440p", "2160p", "4320p"}, labelOf<ResolutionTier>},
        {"SourceKind",
         {"BluRay", "WEB-DL", "WEBRip", "HDTV", "DVD", "CAM", "Screener", "DCP", "Film", "WEB", "HDRip"},
         labelOf<SourceKind>},
        {"VideoCodec",
         {"AV1", "HEVC", "H.264", "XviD", "MPEG-2", "VP9", "VC-1", "WMV", "VVC", "VP8", "RealVideo"},
         labelOf<VideoCodec>},
        {"MediumKind",
         {"video", "music", "audiobook", "book", "comic", "software", "game", "image", "subtitle", "archive"},
         labelOf<MediumKind>},
        {"SubtitleFormat", {"SRT", "ASS", "VOBSUB", "PGS", "VTT", "SMI"}, labelOf<SubtitleFormat>},
        {"EditionKind",
         {"IMAX",         "Criterion",      "Open Matte",       "Remastered",    "Unrated",
          "Uncut",        "Uncensored",     "Special Edition",  "Deluxe",        "Redux",
          "Extended",     "Director's Cut", "Final Cut",        "Theatrical",    "Despecialized",
          "Assembly Cut", "Anniversary",    "Signature",        "Imperial",      "Diamond",
          "2in1",         "Preair",         "Internal",         "Limited",       "Untouched",
          "Dirfix",       "Custom",         "Widescreen",       "Download",      "Retail",
          "Collector",    "Final",          "Original",         "Fix",           "Complete Edition",
          "Unabridged",   "Re-encode",      "Numbered Edition", "Regional",      "High Quality",
          "Ultimate",     "Censored",       "Fan Edit",         "Bootleg",       "Unofficial",
          "Bonus",        "Festival",       "Multi-Disc",       "Alternate Cut", "Shortened",
          "Leaked",       "Colorized",      "Fullscreen",       "Standard",      "Creditless",
          "Re-recorded",  "Commentary",     "Explicit",         "Reissue",       "Original Aspect Ratio",
          "Restored"},
         labelOf<EditionKind>},
    };
}

// Checks for "no text" as opposed to an empty text. A view of an empty literal would pass the
// first check but has a non-null pointer, so the second one tells the two apart.
void expectNullView(std::string_view view) {
    EXPECT_TRUE(view.empty());
    EXPECT_EQ(view.data(), nullptr);
}

TEST(Vocabulary, LabelsMatchTheirValuesAndAreCStrings) {
    for (const LabelTable& table : labelTables()) {
        SCOPED_TRACE(table.name);
        // The number of labels is also the highest value that has one, since the values run from 1
        // without gaps.
        const int count = static_cast<int>(table.labels.size());
        std::set<std::string_view> seen;
        for (int value = 1; value <= count; ++value) {
            const std::string_view text = table.lookUp(value);
            // The list has no slot for value 0, hence the shift by one.
            EXPECT_EQ(text, table.labels[value - 1]) << "value " << value;
            // The C interface hands these out as NUL-terminated strings.
            ASSERT_NE(text.data(), nullptr);
            // Reads one byte beyond the view on purpose, where a string literal has its
            // terminator. A label cut out of a longer literal would show the next character here.
            EXPECT_EQ(text.data()[text.size()], '\0');
            EXPECT_TRUE(seen.insert(text).second) << "duplicate label " << text;
        }
        expectNullView(table.lookUp(0));
        // The first value after the list must have no label, so a label added to the library but
        // not to the table fails here: ResolutionTier lists six, and 7 must give null. 127 and 128
        // lie on either side of the signed byte limit, and 255 is the largest byte.
        for (int outside : {count + 1, 127, 128, 255}) expectNullView(table.lookUp(outside));
    }
    // The loop above works with bare numbers only. These lines tie enumerator names to texts,
    // which would catch two names that had swapped values.
    EXPECT_EQ(label(ResolutionTier::p1080), "1080p");
    EXPECT_EQ(label(EditionKind::explicitContent), "Explicit");
    EXPECT_EQ(label(EditionKind::restored), "Restored");
}

// The index is the Field value. Unlike the label lists, slot 0 is a real entry here, title, and
// franchise_prefix stands at 46 as the compile-time check demands.
const std::vector<std::string_view> expectedFieldKeys = {
    "title",
    "subtitle",
    "alternate_title",
    "episode_title",
    "year",
    "air_date",
    "season",
    "episode",
    "absolute_episode",
    "pack_marker",
    "special_marker",
    "quality",
    "release_source",
    "platform",
    "edition",
    "codec",
    "hdr",
    "bit_depth",
    "remux",
    "proper",
    "repack",
    "ai_upscale",
    "hybrid",
    "light_encode",
    "three_d",
    "downscaled",
    "audio",
    "audio_language",
    "subtitle_language",
    "dual_audio",
    "multi_audio",
    "multi_subs",
    "english_dub",
    "hard_subs",
    "subtitle_format",
    "release_group",
    "site_banner",
    "tracker_tag",
    "container",
    "crc32",
    "medium",
    "content_kind",
    "adult_kind",
    "numbering_kind",
    "pack_scope",
    "special_kind",
    "franchise_prefix",
    "artist",
    "album",
    "author",
    "version",
    "architecture",
    "volume",
    "issue",
    "chapter",
};

// The index is the SpanType value, and slot 0 is the text for unknown types. Keys are compared
// exactly, so the capitals in "MAIN", "ALT" and "O" count.
const std::vector<std::string_view> expectedSpanTypeKeys = {
    "unknown",
    "MAIN",
    "ALT",
    "subtitle_part",
    "franchise_prefix",
    "episode_title",
    "pack_marker",
    "special_marker",
    "year",
    "edition",
    "resolution",
    "frame_size",
    "source_type",
    "platform",
    "codec",
    "bit_depth",
    "hdr",
    "audio_codec",
    "audio_feature",
    "audio_channels",
    "audio_language",
    "subtitle_language",
    "dual_audio_tag",
    "hardsub_tag",
    "release_group",
    "site_banner",
    "tracker_tag",
    "season_marker",
    "episode_marker",
    "volume_marker",
    "container",
    "file_extension",
    "size_tag",
    "crc32",
    "other",
    "O",
    "season_episode_marker",
};

TEST(Vocabulary, FieldKeysRoundTrip) {
    // Must be fatal, because the loop indexes the list up to 54 without a bounds check.
    ASSERT_EQ(expectedFieldKeys.size(), 55u);
    std::vector<std::pair<std::string_view, int>> reverse;
    for (int value = 0; value < 55; ++value) {
        const std::string_view key = fieldName(static_cast<Field>(value));
        EXPECT_EQ(key, expectedFieldKeys[value]) << "value " << value;
        ASSERT_NE(key.data(), nullptr);
        EXPECT_EQ(key.data()[key.size()], '\0');
        reverse.emplace_back(key, value);
    }
    // Origin keys must name exactly one field each.
    for (const auto& [key, value] : reverse) {
        // Each key is compared with all of them, itself included, so a unique key gives exactly 1
        // and a shared one gives 2 or more.
        int matches = 0;
        for (const auto& [other, otherValue] : reverse) matches += other == key ? 1 : 0;
        EXPECT_EQ(matches, 1) << key;
    }
    EXPECT_EQ(fieldName(Field::franchisePrefix), "franchise_prefix");
    EXPECT_EQ(fieldName(Field::releaseGroup), "release_group");
    // 55 is the first number after the last field. Numbers without a field give a null view, not a
    // placeholder text.
    for (int outside : {55, 200, 255}) expectNullView(fieldName(static_cast<Field>(outside)));
}

TEST(Vocabulary, SpanTypeKeysRoundTrip) {
    // Guards the indexing below, which runs up to 36.
    ASSERT_EQ(expectedSpanTypeKeys.size(), 37u);
    std::set<std::string_view> seen;
    for (int value = 0; value < 37; ++value) {
        const std::string_view key = spanTypeName(static_cast<SpanType>(value));
        EXPECT_EQ(key, expectedSpanTypeKeys[value]) << "value " << value;
        EXPECT_EQ(key.data()[key.size()], '\0');
        EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << key;
    }
    EXPECT_EQ(spanTypeName(SpanType::seasonEpisodeMarker), "season_episode_marker");
    EXPECT_EQ(spanTypeName(SpanType::outside), "O");
    // Differs from fieldName and label: a number outside the enum gives the text "unknown" instead
    // of a null view, so callers can print the result without a null check.
    for (int outside : {37, 128, 255}) EXPECT_EQ(spanTypeName(static_cast<SpanType>(outside)), "unknown");
}

TEST(ReleaseInfo, FreshRecordIsEmptyExceptRevision) {
    const ReleaseInfo info;
    // The one number that starts at 1. Code that resets a record by zeroing it would break this.
    EXPECT_EQ(info.revision, 1);
    EXPECT_EQ(info.realCount, 0);
    // The members are listed by hand through pointers, which avoids copies. A member added to
    // ReleaseInfo is covered only once it is entered here as well.
    for (const std::string* text :
         {&info.name, &info.container, &info.title, &info.episodeTitle, &info.franchisePrefix, &info.platform,
          &info.audioCodec, &info.audioChannels, &info.audioProfile, &info.hdr, &info.releaseGroup}) {
        EXPECT_TRUE(text->empty());
    }
    for (const std::vector<std::string>* list :
         {&info.alternativeTitles, &info.releaseGroups, &info.audioLanguages, &info.subtitleLanguages}) {
        EXPECT_TRUE(list->empty());
    }
    EXPECT_TRUE(info.editions.empty());
    EXPECT_TRUE(info.origins.empty());
    // These are unset, not 0, because 0 can be a real value: a folder named "Specials" is read as
    // season 0.
    for (const std::optional<std::int32_t>* number :
         {&info.year, &info.season, &info.seasonEnd, &info.episode, &info.episodeEnd, &info.absoluteEpisode,
          &info.absoluteEpisodeEnd, &info.episodeCount}) {
        EXPECT_FALSE(number->has_value());
    }
    for (bool flag : {info.proper,     info.repack,      info.pack,       info.special,     info.complete,
                      info.hdr10,      info.dolbyVision, info.hdr10Plus,  info.hlg,         info.remux,
                      info.aiUpscale,  info.tenBit,      info.hybrid,     info.lightEncode, info.threeD,
                      info.downscaled, info.dualAudio,   info.englishDub, info.multiAudio,  info.multiSubs,
                      info.hardSubs,   info.anime,       info.hasTitle,   info.fallback}) {
        EXPECT_FALSE(flag);
    }
    // The date has no optional around it, so a missing date shows as zeros in all three parts.
    EXPECT_EQ(info.airDate.year, 0);
    EXPECT_EQ(info.airDate.month, 0);
    EXPECT_EQ(info.airDate.day, 0);
    // Zero is the slot without a label in each enum that has labels, so a fresh record makes no
    // statement about any of these.
    for (int value :
         {int(info.medium), int(info.screenSize), int(info.source), int(info.edition), int(info.videoCodec),
          int(info.subtitleFormat), int(info.contentKind), int(info.numberingKind), int(info.packScope),
          int(info.specialKind), int(info.adultKind)}) {
        EXPECT_EQ(value, 0);
    }
    for (float confidence : {info.contentConfidence, info.animeConfidence, info.numberingConfidence,
                             info.packConfidence, info.specialConfidence, info.adultConfidence}) {
        EXPECT_EQ(confidence, 0.0f);
    }
}

// The standard only promises that a moved-from string is valid, not that it is empty. ReleaseInfo
// promises more, and this test holds it to that for both ways of moving.
TEST(ReleaseInfo, MovedFromRecordHoldsNoTextOrLists) {
    ReleaseInfo info;
    // Long enough that common string implementations keep it in a separate buffer, which a move
    // can hand over. The short title takes the other path, where the characters themselves have to
    // be copied.
    info.name = "A Rather Long Release Name That Does Not Fit In Place.2019.1080p";
    info.title = "T";  // short enough to live inside the string object
    info.hdr = "SDR";
    info.alternativeTitles = {"Alt"};
    info.editions = {EditionKind::imax};
    info.releaseGroups = {"GRP"};
    info.audioLanguages = {"en", "ja"};
    // The braces fill FieldOrigin by position, so a change in the order of its members can put
    // values in the wrong place here without a compile error.
    info.origins.push_back({Field::title, "T", "T", 0, 1, 0.9f, false});

    ReleaseInfo moved = std::move(info);
    EXPECT_EQ(moved.title, "T");
    ASSERT_EQ(moved.origins.size(), 1u);
    // Reading the source after the move is the point of this test, not a slip.
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.title.empty());
    EXPECT_TRUE(info.hdr.empty());
    EXPECT_TRUE(info.alternativeTitles.empty());
    EXPECT_TRUE(info.editions.empty());
    EXPECT_TRUE(info.releaseGroups.empty());
    EXPECT_TRUE(info.audioLanguages.empty());
    EXPECT_TRUE(info.origins.empty());

    // Move assignment is a separate function from the move constructor and could leave its source
    // in another state, so the record is passed on a second time.
    ReleaseInfo assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.title, "T");
    EXPECT_TRUE(moved.title.empty());
    EXPECT_TRUE(moved.origins.empty());
}

TEST(ReleaseInfo, OriginOfFindsTheFirstRecordOfAField) {
    ReleaseInfo info;
    EXPECT_EQ(originOf(info, Field::title), nullptr);

    // The year goes in first so that the first title sits at index 1. A lookup that returned the
    // front entry, whatever its field, would fail.
    info.origins.push_back({Field::year, "2019", "2019", 10, 14, 0.5f, false});
    info.origins.push_back({Field::title, "First", "First", 0, 5, 0.9f, false});
    info.origins.push_back({Field::title, "Second", "Second", 20, 26, 0.8f, false});
    const FieldOrigin* first = originOf(info, Field::title);
    ASSERT_NE(first, nullptr);
    // Compares addresses: the result points into info.origins and is not a copy. It therefore
    // becomes invalid when the vector reallocates or the record goes away.
    EXPECT_EQ(first, &info.origins[1]);
    EXPECT_EQ(first->value, "First");
    EXPECT_EQ(originOf(info, Field::season), nullptr);
    // A number that names no field must simply find nothing. It must not be used as an index.
    EXPECT_EQ(originOf(info, static_cast<Field>(255)), nullptr);
}

TEST(Analysis, DefaultIsTheEmptyAnalysis) {
    const Analysis analysis;
    EXPECT_FALSE(analysis.segmented);
    EXPECT_TRUE(analysis.spans.empty());
    // An empty label with confidence 0 means that no verdict was given.
    for (const SegmentedField* verdict :
         {&analysis.contentKindVerdict, &analysis.adultVerdict, &analysis.numberingKindVerdict,
          &analysis.packScopeVerdict, &analysis.specialKindVerdict, &analysis.animeVerdict}) {
        EXPECT_TRUE(verdict->label.empty());
        EXPECT_EQ(verdict->confidence, 0.0f);
    }
    // Unknown means not judged and is a value of its own. NumberingKind and SpecialKind also have
    // a none, at 5 and 1, which is an actual finding.
    EXPECT_EQ(analysis.contentKind, ContentKind::unknown);
    EXPECT_EQ(analysis.adultKind, AdultKind::unknown);
    EXPECT_EQ(analysis.numberingKind, NumberingKind::unknown);
    EXPECT_EQ(analysis.packScope, PackScope::unknown);
    EXPECT_EQ(analysis.specialKind, SpecialKind::unknown);
    EXPECT_FALSE(analysis.anime);
    EXPECT_FALSE(analysis.chineseJapaneseEvaluated);
    EXPECT_FALSE(analysis.chineseJapaneseJapanese);
    EXPECT_FALSE(analysis.kernelDemoted);
    EXPECT_TRUE(analysis.kernelPath.empty());
    EXPECT_EQ(analysis.tokenCount, 0);
    for (float number : {analysis.chineseJapaneseProbability, analysis.encodeMicros, analysis.runMicros,
                         analysis.convolutionMicros, analysis.matrixMicros, analysis.attentionMicros}) {
        EXPECT_EQ(number, 0.0f);
    }

    // Checks that the defaults survive nesting: revision must still be 1 when the record is
    // created as part of a ParseResult.
    const ParseResult result;
    EXPECT_EQ(result.info.revision, 1);
    EXPECT_FALSE(result.analysis.segmented);
}

TEST(Analysis, CopyKeepsSpansAndMoveEmptiesTheSource) {
    Analysis analysis;
    analysis.segmented = true;
    // Offsets are half-open: 4 to 9 covers five bytes, the length of a text such as "1080p".
    analysis.spans.push_back({SpanType::resolution, "resolution", 4, 9, 0.75f});
    analysis.contentKindVerdict = {"live_action_movie", 0.6f};

    const Analysis copy = analysis;
    ASSERT_EQ(copy.spans.size(), 1u);
    EXPECT_EQ(copy.spans[0].typeName, "resolution");
    EXPECT_EQ(copy.spans[0].end, 9);
    EXPECT_EQ(copy.contentKindVerdict.label, "live_action_movie");
    // The copy must leave its source alone, in contrast to the move below, after which the source
    // has no spans.
    EXPECT_EQ(analysis.spans.size(), 1u);

    const Analysis moved = std::move(analysis);
    EXPECT_EQ(moved.spans.size(), 1u);
    EXPECT_TRUE(analysis.spans.empty());
}

}  // namespace
}  // namespace quorvanite
