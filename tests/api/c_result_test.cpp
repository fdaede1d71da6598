// The C accessors, lists, origins and view over hand-made results, so every
// field is checked against a known value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/c_handles.hpp"

namespace quorvanite {
namespace {

// Takes its arguments in the member order of FieldOrigin, which the braced return relies on. A
// begin and end of -1 stand for an origin without a place in the name.
FieldOrigin origin(Field field, std::string value, std::string text, std::int32_t begin, std::int32_t end,
                   float confidence, bool unresolved = false) {
    return {field, std::move(value), std::move(text), begin, end, confidence, unresolved};
}

// The shared record behind most tests here. Members left unset, such as the season end and the
// absolute episode, matter as much as the filled ones, because the tests expect them to read as 0.
// Changing a value here means changing the literals in several tests.
rp_result fullResult() {
    rp_result result;
    ReleaseInfo& info = result.value.info;
    info.name = "Title.2019.S01E02-E03.1080p.WEB-DL.HEVC.AAC5.1.HDR10.HLG-GRP.mkv";
    info.title = "Title";
    info.episodeTitle = "Pilot";
    // Set to empty on purpose: the view must give a null pointer for an empty string member, not a
    // pointer to "".
    info.franchisePrefix = "";
    info.platform = "";
    info.audioCodec = "AAC";
    info.audioChannels = "5.1";
    info.audioProfile = "LC";
    info.hdr = "HDR10";
    info.container = "mkv";
    info.releaseGroup = "GRP";
    info.screenSize = ResolutionTier::p1080;
    info.source = SourceKind::webDl;
    info.videoCodec = VideoCodec::hevc;
    info.medium = MediumKind::video;
    info.subtitleFormat = SubtitleFormat::ass;
    info.edition = EditionKind::extended;
    info.editions = {EditionKind::extended, EditionKind::directorsCut};
    info.year = 2019;
    info.season = 1;
    info.episode = 2;
    info.episodeEnd = 3;
    info.episodeCount = 2;
    info.revision = 2;
    info.realCount = 1;
    info.airDate = {2021, 3, 14};
    info.hasTitle = true;
    info.tenBit = true;
    info.multiSubs = true;
    info.anime = true;
    info.hdr10 = true;
    info.hlg = true;
    info.hybrid = true;  // no flag index
    info.contentKind = ContentKind::animatedSeries;
    info.numberingKind = NumberingKind::seasonEpisode;
    info.packScope = PackScope::single;
    info.specialKind = SpecialKind::none;
    info.adultKind = AdultKind::no;
    // Six different values, so an accessor or view field that reads its neighbour's confidence
    // fails the comparison.
    info.contentConfidence = 0.91f;
    info.adultConfidence = 0.92f;
    info.numberingConfidence = 0.93f;
    info.packConfidence = 0.94f;
    info.specialConfidence = 0.95f;
    info.animeConfidence = 0.96f;
    // The empty second entry separates an empty list item, which reads as "", from an index past
    // the end, which reads as null.
    info.alternativeTitles = {"Other Title", ""};
    info.releaseGroups = {"GRP", "Second"};
    info.audioLanguages = {"en", "ja"};
    // Each origin covers its own case: a plain one, a number whose record member is unset, an
    // unresolved one with text but no value, and one with a value but no place in the name. The
    // second is what sets the absolute episode's present bit in the view.
    info.origins = {origin(Field::title, "Title", "Title", 0, 5, 0.8f),
                    origin(Field::absoluteEpisode, "12", "12", 6, 8, 0.7f),
                    origin(Field::season, "", "S", 9, 10, 0.6f, true),
                    origin(Field::contentKind, "animated_series", "", -1, -1, 0.91f)};
    // The token count lives in the analysis and not in the info, yet callers read it through the
    // same integer accessor and view as the other numbers.
    result.value.analysis.tokenCount = 11;
    return result;
}

TEST(CResult, IndexedAccessors) {
    const rp_result result = fullResult();
    // The position in this list is the accessor index, so reordering the C string indices breaks
    // the test. Enum members come back as display text, for example p1080 as "1080p".
    const std::vector<const char*> strings = {"Title",    "1080p", "WEB-DL", nullptr, "HEVC", "AAC", "HDR10",
                                              "Extended", "GRP",   "mkv",    "video", "ASS",  "5.1", "LC"};
    for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
        if (strings[i] == nullptr)
            EXPECT_EQ(rp_str(&result, i), nullptr) << i;
        else
            EXPECT_STREQ(rp_str(&result, i), strings[i]) << i;
    }
    for (int index : {-1, 14, 1000}) EXPECT_EQ(rp_str(&result, index), nullptr);

    // Also in index order. An unset number and an index out of range both read as 0, so the value
    // alone does not tell a caller which of them it met.
    const std::vector<std::int32_t> ints = {2019, 1, 0, 2, 3, 0, 2, 11, 0};
    for (int i = 0; i < static_cast<int>(ints.size()); ++i) EXPECT_EQ(rp_int(&result, i), ints[i]) << i;
    for (int index : {-1, 9}) EXPECT_EQ(rp_int(&result, index), 0);

    // Starts below the first index, so a negative one must give 0 and not shift or read out of
    // bounds. The record also has hdr10 and hlg set; neither may show up as a flag, since they are
    // reported by the format mask checked next.
    for (int i = -1; i <= 17; ++i) {
        const bool set =
            i == RP_FLAG_HAS_TITLE || i == RP_FLAG_TEN_BIT || i == RP_FLAG_MULTI_SUBS || i == RP_FLAG_ANIME;
        EXPECT_EQ(rp_flag(&result, i), set ? 1 : 0) << i;
    }
    EXPECT_EQ(rp_hdr_formats(&result), static_cast<std::uint32_t>(RP_HDR_HDR10 | RP_HDR_HLG));
    // The year fills the low 16 bits, the month starts at bit 16 and the day at bit 24. 14 March
    // 2021 is therefore 0x0E0307E5: day 0x0E, month 0x03, year 0x07E5.
    EXPECT_EQ(rp_date_value(&result), 2021u | 3u << 16 | 14u << 24);
    // The codes are written as plain numbers because C callers see them as such; renumbering one
    // would go unnoticed if the test used the enum's name.
    EXPECT_EQ(rp_screen_size(&result), 3);
    EXPECT_EQ(rp_source(&result), 2);
    EXPECT_EQ(rp_video_codec_value(&result), 2);
    EXPECT_EQ(rp_medium(&result), 1);
    EXPECT_EQ(rp_subtitle_format_value(&result), 2);
    EXPECT_EQ(rp_content(&result), 4);
    EXPECT_EQ(rp_numbering(&result), 1);
    EXPECT_EQ(rp_pack(&result), 1);
    // The record says `none` for the special kind and `no` for adult, and both read as 1. The code
    // 0 stays free for a null result, so "decided as no" and "nothing there" remain distinct.
    EXPECT_EQ(rp_special(&result), 1);
    EXPECT_EQ(rp_adult(&result), 1);
    EXPECT_EQ(rp_anime(&result), 1);
    const float confidences[] = {0.91f, 0.92f, 0.93f, 0.94f, 0.95f, 0.96f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(rp_verdict_confidence(&result, i), confidences[i]);
    for (int index : {-1, 6}) EXPECT_EQ(rp_verdict_confidence(&result, index), 0.0f);
}

TEST(CResult, EmptyRecordReadsAsAbsent) {
    const rp_result result;
    for (int i = 0; i < 14; ++i) EXPECT_EQ(rp_str(&result, i), nullptr) << i;
    EXPECT_EQ(rp_int(&result, RP_INT_YEAR), 0);
    EXPECT_EQ(rp_date_value(&result), 0u);
    rp_release_view view;
    ASSERT_EQ(rp_view(&result, &view), RP_OK);
    EXPECT_EQ(view.present, 0u);
    // The one number here that does not start at 0: a record without any revision mark counts as
    // revision 1.
    EXPECT_EQ(view.revision, 1);
    EXPECT_EQ(view.flags, 0u);
    EXPECT_EQ(view.title, nullptr);
}

TEST(CResult, Lists) {
    const rp_result result = fullResult();
    ASSERT_EQ(rp_edition_count(&result), 2u);
    // Editions come back as integer codes, so past the end the answer is 0, where the string lists
    // give null.
    EXPECT_EQ(rp_edition_at(&result, 0), 11);
    EXPECT_EQ(rp_edition_at(&result, 1), 12);
    EXPECT_EQ(rp_edition_at(&result, 2), 0);

    ASSERT_EQ(rp_alternative_title_count(&result), 2u);
    EXPECT_STREQ(rp_alternative_title_at(&result, 0), "Other Title");
    EXPECT_STREQ(rp_alternative_title_at(&result, 1), "");  // empty, not null
    EXPECT_EQ(rp_alternative_title_at(&result, 2), nullptr);
    ASSERT_EQ(rp_release_group_count(&result), 2u);
    EXPECT_STREQ(rp_release_group_at(&result, 1), "Second");
    EXPECT_EQ(rp_release_group_at(&result, 2), nullptr);
    ASSERT_EQ(rp_language_count(&result), 2u);
    EXPECT_STREQ(rp_language_at(&result, 1), "ja");
    EXPECT_EQ(rp_language_at(&result, 2), nullptr);
    // This list is never filled in the record, so index 0 is already past its end.
    EXPECT_EQ(rp_subtitle_language_count(&result), 0u);
    EXPECT_EQ(rp_subtitle_language_at(&result, 0), nullptr);
}

TEST(CResult, Origins) {
    const rp_result result = fullResult();
    ASSERT_EQ(rp_origin_count(&result), 4u);

    rp_origin one;
    // Picks the unresolved origin: its value is an empty string, not null, while text and offsets
    // still say where in the name it was seen.
    ASSERT_EQ(rp_origin_at(&result, 2, &one), RP_OK);
    EXPECT_EQ(one.field, static_cast<std::uint32_t>(Field::season));
    EXPECT_STREQ(one.value, "");
    EXPECT_STREQ(one.text, "S");
    EXPECT_EQ(one.begin, 9);
    EXPECT_EQ(one.end, 10);
    EXPECT_FLOAT_EQ(one.confidence, 0.6f);
    EXPECT_EQ(one.unresolved, 1u);

    rp_origin untouched;
    // Filling the struct with a pattern makes a stray write visible. The three refused calls below
    // must leave it as it was, which the memcmp confirms.
    std::memset(&untouched, 0xAB, sizeof untouched);
    const rp_origin pattern = untouched;
    EXPECT_EQ(rp_origin_at(&result, 4, &untouched), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_origin_at(&result, 0, nullptr), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_origin_at(nullptr, 0, &untouched), RP_ERROR_ARGUMENT);
    EXPECT_EQ(std::memcmp(&untouched, &pattern, sizeof pattern), 0);

    rp_origin all[6];
    // The last argument is the room in the array, and the return value is the smaller of that and
    // the four origins: room for 0 gives 0, for 2 gives 2, for 6 gives 4.
    EXPECT_EQ(rp_origins_fill(&result, all, 0), 0u);
    EXPECT_EQ(rp_origins_fill(&result, all, 2), 2u);
    EXPECT_EQ(rp_origins_fill(&result, all, 6), 4u);
    EXPECT_EQ(rp_origins_fill(&result, nullptr, 6), 0u);
    // These entries come from the call with room for six; the call with a null array after it had
    // nowhere to write.
    EXPECT_STREQ(all[0].value, "Title");
    EXPECT_STREQ(all[3].value, "animated_series");
    EXPECT_STREQ(all[3].text, "");
    EXPECT_EQ(all[3].begin, -1);
    EXPECT_EQ(all[3].unresolved, 0u);
    EXPECT_EQ(all[3].field, static_cast<std::uint32_t>(Field::contentKind));
}

TEST(CResult, ViewMatchesTheRecord) {
    const rp_result result = fullResult();
    rp_release_view view;
    // Starts the view from garbage, so a field that rp_view forgets to set fails its check, even
    // one that is expected to be 0.
    std::memset(&view, 0xCD, sizeof view);
    ASSERT_EQ(rp_view(&result, &view), RP_OK);
    const ReleaseInfo& info = result.value.info;

    // Compares addresses, not text: the view borrows the record's string. A view is therefore
    // valid only while its result lives and that string is unchanged.
    EXPECT_EQ(view.title, info.title.c_str());
    EXPECT_STREQ(view.episode_title, "Pilot");
    EXPECT_EQ(view.franchise_prefix, nullptr);
    EXPECT_EQ(view.platform, nullptr);
    EXPECT_STREQ(view.audio_codec, "AAC");
    EXPECT_STREQ(view.audio_channels, "5.1");
    EXPECT_STREQ(view.audio_profile, "LC");
    EXPECT_STREQ(view.hdr, "HDR10");
    EXPECT_STREQ(view.container, "mkv");
    EXPECT_EQ(view.year, 2019);
    EXPECT_EQ(view.season, 1);
    EXPECT_EQ(view.season_end, 0);
    EXPECT_EQ(view.episode, 2);
    EXPECT_EQ(view.episode_end, 3);
    EXPECT_EQ(view.absolute_episode, 0);
    EXPECT_EQ(view.absolute_episode_end, 0);
    EXPECT_EQ(view.episode_count, 2);
    EXPECT_EQ(view.token_count, 11);
    EXPECT_EQ(view.revision, 2);
    EXPECT_EQ(view.real_count, 1);
    EXPECT_EQ(view.screen_size, 3);
    EXPECT_EQ(view.source, 2);
    EXPECT_EQ(view.video_codec, 2);
    EXPECT_EQ(view.medium, 1);
    EXPECT_EQ(view.content_kind, 4);
    EXPECT_EQ(view.numbering_kind, 1);
    EXPECT_EQ(view.special_kind, 1);
    EXPECT_EQ(view.adult_kind, 1);
    EXPECT_EQ(view.pack_scope, 1);
    EXPECT_EQ(view.subtitle_format, 2);
    EXPECT_EQ(view.has_title, 1);
    EXPECT_EQ(view.pack, 0);
    EXPECT_EQ(view.special, 0);
    EXPECT_EQ(view.fallback, 0);
    EXPECT_EQ(view.air_date.year, 2021);
    EXPECT_EQ(view.air_date.month, 3);
    EXPECT_EQ(view.air_date.day, 14);
    EXPECT_FLOAT_EQ(view.content_confidence, 0.91f);
    EXPECT_FLOAT_EQ(view.adult_confidence, 0.92f);
    EXPECT_FLOAT_EQ(view.numbering_confidence, 0.93f);
    EXPECT_FLOAT_EQ(view.pack_confidence, 0.94f);
    EXPECT_FLOAT_EQ(view.special_confidence, 0.95f);
    EXPECT_FLOAT_EQ(view.anime_confidence, 0.96f);
    EXPECT_EQ(view.edition_count, 2u);
    EXPECT_EQ(view.release_group_count, 2u);
    EXPECT_EQ(view.language_count, 2u);
    EXPECT_EQ(view.subtitle_language_count, 0u);
    EXPECT_EQ(view.alternative_title_count, 2u);
    EXPECT_EQ(view.origin_count, 4u);
    // A flag's index is its bit position, so bit i of this word must agree with rp_flag for index
    // i.
    EXPECT_EQ(view.flags, 1u << RP_FLAG_HAS_TITLE | 1u << RP_FLAG_TEN_BIT | 1u << RP_FLAG_MULTI_SUBS |
                              1u << RP_FLAG_ANIME);
    EXPECT_EQ(view.hdr_formats, static_cast<std::uint32_t>(RP_HDR_HDR10 | RP_HDR_HLG));
    // Members present, plus absolute_episode through its origin; the season
    // origin is empty so it adds nothing, but season is present anyway.
    EXPECT_EQ(view.present,
              static_cast<std::uint32_t>(RP_PRESENT_YEAR | RP_PRESENT_SEASON | RP_PRESENT_EPISODE |
                                         RP_PRESENT_EPISODE_END | RP_PRESENT_EPISODE_COUNT |
                                         RP_PRESENT_ABSOLUTE_EPISODE));
}

// The numbers in the record are all unset here, so the present bits can come only from origins.
// Year "2019" and season "3" set theirs, while the episode's origin has an empty value and sets
// none.
TEST(CResult, PresentBitsFromOriginsOfClearedNumbers) {
    rp_result result;
    result.value.info.origins = {origin(Field::year, "2019", "2019", 0, 4, 1.0f),
                                 origin(Field::episode, "", "E", 5, 6, 1.0f, true),
                                 origin(Field::season, "3", "S3", 7, 9, 1.0f)};
    rp_release_view view;
    ASSERT_EQ(rp_view(&result, &view), RP_OK);
    // The number reads 0 although its present bit is set, so a caller has to test the bit to learn
    // that the name held a year.
    EXPECT_EQ(view.year, 0);
    EXPECT_EQ(view.present, static_cast<std::uint32_t>(RP_PRESENT_YEAR | RP_PRESENT_SEASON));
    // With the origins gone the same record must lose both bits, which shows that a view is
    // computed afresh by each call.
    result.value.info.origins.clear();
    ASSERT_EQ(rp_view(&result, &view), RP_OK);
    EXPECT_EQ(view.present, 0u);
}

TEST(CResult, NullResultGivesNeutralValues) {
    EXPECT_EQ(rp_str(nullptr, RP_STR_TITLE), nullptr);
    EXPECT_EQ(rp_int(nullptr, RP_INT_TOKEN_COUNT), 0);
    EXPECT_EQ(rp_flag(nullptr, RP_FLAG_HAS_TITLE), 0);
    EXPECT_EQ(rp_hdr_formats(nullptr), 0u);
    EXPECT_EQ(rp_date_value(nullptr), 0u);
    // The braced list compiles only if these functions share one signature. Accessors that take an
    // index as well are checked apart from it.
    for (auto accessor :
         {rp_screen_size, rp_source, rp_video_codec_value, rp_medium, rp_subtitle_format_value, rp_content,
          rp_numbering, rp_pack, rp_special, rp_adult, rp_anime})
        EXPECT_EQ(accessor(nullptr), 0);
    EXPECT_EQ(rp_verdict_confidence(nullptr, RP_VERDICT_CONTENT), 0.0f);
    for (auto count : {rp_edition_count, rp_alternative_title_count, rp_release_group_count,
                       rp_language_count, rp_subtitle_language_count, rp_origin_count})
        EXPECT_EQ(count(nullptr), 0u);
    EXPECT_EQ(rp_edition_at(nullptr, 0), 0);
    for (auto at : {rp_alternative_title_at, rp_release_group_at, rp_language_at, rp_subtitle_language_at})
        EXPECT_EQ(at(nullptr, 0), nullptr);
    // Left uninitialised because both calls below must refuse the null result before the struct
    // matters.
    rp_origin origin;
    EXPECT_EQ(rp_origin_at(nullptr, 0, &origin), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_origins_fill(nullptr, &origin, 1), 0u);
    rp_release_view view;
    EXPECT_EQ(rp_view(nullptr, &view), RP_ERROR_ARGUMENT);
    const rp_result result;
    EXPECT_EQ(rp_view(&result, nullptr), RP_ERROR_ARGUMENT);
    // Freeing null must do nothing, so cleanup code can call these without a check. Returning
    // normally is the whole test.
    rp_result_free(nullptr);
    rp_parser_free(nullptr);
}

}  // namespace
}  // namespace quorvanite
