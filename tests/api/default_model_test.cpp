// Parses a few well-known names with the shipped model, through the class
// and through the C interface. Skipped until the model directory exists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quorvanite/parser.hpp"
#include "quorvanite/quorvanite.h"
#include "support/shipped_model.hpp"

namespace quorvanite {
namespace {

const std::string& modelDirectory = test::shippedModelDirectory;

class DefaultModel : public ::testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running, so no parser is ever built on a
    // directory that is not there.
    void SetUp() override {
        if (!test::shippedModelPresent()) GTEST_SKIP() << "no model in " << modelDirectory;
    }
};

TEST_F(DefaultModel, ParsesWellKnownNames) {
    Parser parser(modelDirectory);

    const ReleaseInfo movie = parser.parse("The.Matrix.1999.1080p.BluRay.x264-GROUP").info;
    EXPECT_EQ(movie.title, "The Matrix");
    EXPECT_EQ(movie.year, 1999);
    EXPECT_EQ(movie.screenSize, ResolutionTier::p1080);
    EXPECT_EQ(movie.source, SourceKind::bluRay);
    EXPECT_EQ(movie.videoCodec, VideoCodec::h264);
    EXPECT_EQ(movie.releaseGroup, "GROUP");
    EXPECT_FALSE(movie.fallback);

    const ReleaseInfo episode = parser.parse("Breaking.Bad.S01E02.720p.WEB-DL.DD5.1.H.264-NTb").info;
    EXPECT_EQ(episode.title, "Breaking Bad");
    EXPECT_EQ(episode.season, 1);
    EXPECT_EQ(episode.episode, 2);
    EXPECT_EQ(episode.screenSize, ResolutionTier::p720);
    EXPECT_EQ(episode.source, SourceKind::webDl);
    EXPECT_EQ(episode.releaseGroup, "NTb");

    const ReleaseInfo anime = parser.parse("[SubsPlease] Sousou no Frieren - 05 (1080p) [ABCD1234].mkv").info;
    EXPECT_EQ(anime.title, "Sousou no Frieren");
    EXPECT_EQ(anime.screenSize, ResolutionTier::p1080);
    EXPECT_EQ(anime.releaseGroup, "SubsPlease");
    EXPECT_EQ(anime.container, "mkv");
    // "- 05" comes without a season, so it can be read as an absolute number or as a plain
    // episode. Either is accepted, as long as the 5 lands in one of them.
    EXPECT_TRUE(anime.absoluteEpisode == 5 || anime.episode == 5);

    // Han and kana go through detection and transliteration before the network.
    const ParseResult cjk = parser.parse(
        "[\xE6\xA1\x9C\xE9\x83\xBD\xE5\xAD\x97\xE5\xB9\x95\xE7\xBB\x84] "
        "\xE8\x91\xAC\xE9\x80\x81\xE7\x9A\x84\xE8\x8A\x99\xE8\x8E\x89\xE8\x8E\xB2 "
        "\xE7\xAC\xAC"
        "05\xE8\xAF\x9D 1080p");
    // The two analysis flags prove that the name went through both the network and the
    // Chinese/Japanese stage; a title alone could also come from a fallback.
    EXPECT_TRUE(cjk.analysis.segmented);
    EXPECT_TRUE(cjk.analysis.chineseJapaneseEvaluated);
    EXPECT_TRUE(cjk.info.hasTitle);
    EXPECT_EQ(cjk.info.screenSize, ResolutionTier::p1080);
}

// A name past the network's window: the head is parsed as on its own, the
// tail is left unlabelled, and every span and origin lies inside the name.
TEST_F(DefaultModel, LongNamesGiveValidRecordsFromTheirWindow) {
    Parser parser(modelDirectory);
    // The trailing space keeps the tail from joining the group name: without it "NTb" and "a."
    // would run together.
    const std::string head = "Breaking.Bad.S01E02.720p.WEB-DL.DD5.1.H.264-NTb ";
    const ReleaseInfo alone = parser.parse(head).info;
    for (const std::string tail : {"a.", "a1", "S01E01.", "[x] ", "\xE6\xBC\xA2"}) {
        // Stops before the name would pass 16384 bytes. The head has 48 bytes, so the tail "a."
        // fits 8168 times and lands exactly on 16384, while "S01E01." fits 2333 times and stops at
        // 16379.
        std::string name = head;
        while (name.size() + tail.size() <= 16384) name += tail;
        SCOPED_TRACE(tail);
        const ParseResult result = parser.parse(name);
        EXPECT_TRUE(result.analysis.segmented);
        EXPECT_FALSE(result.info.fallback);
        // The parser trims the name it stores. This matters for the tail "[x] ", which leaves a
        // space at the end.
        EXPECT_EQ(result.info.name, std::string(name.substr(0, name.find_last_not_of(' ') + 1)));
        EXPECT_EQ(result.info.title, alone.title);
        EXPECT_EQ(result.info.season, 1);
        EXPECT_EQ(result.info.episode, 2);
        EXPECT_EQ(result.info.screenSize, ResolutionTier::p720);
        ASSERT_FALSE(result.analysis.spans.empty());
        // Spans must be in order, not empty and not overlapping. They may touch: 0 to 8 followed
        // by 8 to 9 passes, 7 to 9 after 0 to 8 fails.
        std::int32_t previousEnd = 0;
        for (const SegmentedSpan& span : result.analysis.spans) {
            EXPECT_LE(previousEnd, span.begin);
            EXPECT_LT(span.begin, span.end);
            EXPECT_LE(static_cast<std::size_t>(span.end), name.size());
            previousEnd = span.end;
        }
        for (const FieldOrigin& origin : result.info.origins) {
            // Both offsets at -1 mean the value has no place in the name, so there is no range to
            // check. Unlike a span, an origin with a place may be empty, with begin equal to end.
            if (origin.begin == -1 && origin.end == -1) continue;
            EXPECT_LE(0, origin.begin);
            EXPECT_LE(origin.begin, origin.end);
            EXPECT_LE(static_cast<std::size_t>(origin.end), name.size());
        }
    }
}

TEST_F(DefaultModel, ParsesThroughTheCInterface) {
    rp_parser* parser = nullptr;
    ASSERT_EQ(rp_parser_new(modelDirectory.c_str(), &parser), RP_OK) << rp_global_error_message();
    rp_result* result = nullptr;
    ASSERT_EQ(rp_parse(parser, "Movie.Title.2010.2160p.WEB-DL.DV.HDR10.HEVC-GRP.mkv", &result), RP_OK);
    // Freed before the result is read on purpose: a result must stay usable after its parser is
    // gone.
    rp_parser_free(parser);

    rp_release_view view;
    ASSERT_EQ(rp_view(result, &view), RP_OK);
    EXPECT_STREQ(view.title, "Movie Title");
    EXPECT_EQ(view.year, 2010);
    EXPECT_STREQ(rp_str(result, RP_STR_SCREEN_SIZE), "2160p");
    EXPECT_STREQ(rp_str(result, RP_STR_VIDEO_CODEC), "HEVC");
    EXPECT_STREQ(rp_str(result, RP_STR_RELEASE_GROUP), "GRP");
    // Tests a single bit, because the name also carries HDR10 and the mask can hold several
    // formats at once.
    EXPECT_NE(view.hdr_formats & RP_HDR_DOLBY_VISION, 0u);
    EXPECT_GT(view.token_count, 0);
    EXPECT_GT(view.origin_count, 0u);
    // The view's strings belong to the result, so this has to come after the last check that reads
    // them.
    rp_result_free(result);
}

}  // namespace
}  // namespace quorvanite
