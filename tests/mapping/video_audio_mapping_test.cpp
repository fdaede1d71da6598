/*
 * Checks how the typed spans of a release name become the video, audio, subtitle, edition and
 * group fields of a ReleaseInfo. A test names the pieces of a release with their span types, maps
 * them through the fixture and compares the fields with the expected ones. Many tests also read
 * the recorded origins, which show what each span stated even where the field kept another span's
 * value. The order of the pieces matters, since some fields keep the first value, some the last
 * and some the highest ranked.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mapping/mapping_fixture.hpp"
#include "quorvanite/mapping.hpp"

using namespace quorvanite;
using namespace mapping_fixture;

namespace {

// The values of the field's origins, in the order recorded.
std::vector<std::string> originValues(const ReleaseInfo& info, Field field) {
    // The origins of all fields share one list, so this filters it and keeps its order and its
    // duplicates. An empty string in the result is an origin without a value; an empty result
    // means that the field has no origin at all.
    std::vector<std::string> values;
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == field) values.push_back(origin.value);
    }
    return values;
}

using Values = std::vector<std::string>;

// With a connective near enough, the second size is the result even though it is lower; otherwise
// the higher one stays. The gap in "1080p to 720p" is four bytes and in "1080p->720p" two, both
// within the limit.
TEST(VideoMapping, ADownscaleNeedsAConnectiveWithinEightBytes) {
    struct Case {
        std::string name;
        // The second span is "720p" in every row, so only the first one needs a column.
        std::string from;  // first resolution span
        ResolutionTier screenSize;
        bool downscaled;
    };
    const Case cases[] = {
        {"Movie 1080p to 720p", "1080p", ResolutionTier::p720, true},
        {"Movie.1080p->720p", "1080p", ResolutionTier::p720, true},
        {"Movie 1080p > 720p", "1080p", ResolutionTier::p720, true},
        // The span took the connective with it; the gap starts before it.
        {"Movie.1080p.to.720p", "1080p.to", ResolutionTier::p720, true},
        // Nine bytes between the sizes.
        {"Movie 1080p to      720p", "1080p", ResolutionTier::p1080, false},
        // No connective: the highest size wins.
        {"Movie 1080p 720p", "1080p", ResolutionTier::p1080, false},
        {"Movie 1080p and 720p", "1080p", ResolutionTier::p1080, false},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info =
            mapped(c.name, {{SpanType::resolution, c.from}, {SpanType::resolution, "720p"}});
        EXPECT_EQ(info.screenSize, c.screenSize) << c.name;
        EXPECT_EQ(info.downscaled, c.downscaled) << c.name;
        // A downscale leaves exactly one origin. Without one there must be none, not an origin
        // that says "no".
        EXPECT_EQ(originValues(info, Field::downscaled), c.downscaled ? Values{"yes"} : Values{}) << c.name;
        // Both sizes are recorded in every row, whichever of them the field takes.
        EXPECT_EQ(originValues(info, Field::quality), (Values{"1080p", "720p"})) << c.name;
    }
}

// Frame size spans compete with resolution spans for the same field, and 2160p wins here from the
// middle. "1o8op" is read as 1080p, with the letter o standing for zero, while "999" is no known
// size and keeps an origin with an empty value.
TEST(VideoMapping, TheHighestResolutionWinsAndUnknownSizesStayUnresolved) {
    const ReleaseInfo info = mapped("Movie 1080p 2160p 1o8op 999", {{SpanType::resolution, "1080p"},
                                                                    {SpanType::frameSize, "2160p"},
                                                                    {SpanType::resolution, "1o8op"},
                                                                    {SpanType::resolution, "999"}});
    EXPECT_EQ(info.screenSize, ResolutionTier::p2160);
    EXPECT_EQ(originValues(info, Field::quality), (Values{"1080p", "2160p", "1080p", ""}));
    // The "999" span comes last, so its origin is the last in the list.
    EXPECT_TRUE(info.origins.back().unresolved);

    // A size in digits outranks a word's, before or after it.
    const std::pair<std::string, std::vector<Piece>> wordAndDigits[] = {
        {"Movie 1992 4K BluRay 1080p", {{SpanType::resolution, "4K"}, {SpanType::resolution, "1080p"}}},
        {"Movie.720p.BluRay.x264-FHD", {{SpanType::resolution, "720p"}, {SpanType::resolution, "FHD"}}},
    };
    // By height alone 4K would beat 1080p and FHD would beat 720p. Both rows expect the size in
    // digits instead, once after the word and once before it. The entries match wordAndDigits by
    // index, so a row added there needs its result at the same position here.
    const ResolutionTier expected[] = {ResolutionTier::p1080, ResolutionTier::p720};
    for (std::size_t i = 0; i < std::size(wordAndDigits); ++i) {
        EXPECT_EQ(mapped(wordAndDigits[i].first, wordAndDigits[i].second).screenSize, expected[i])
            << wordAndDigits[i].first;
    }
}

// A bare UHD in a source span counts as a Blu-ray source, but only until a more specific one turns
// up. A WEB-DL after it replaces it, and a WEB-DL before it is not replaced.
TEST(VideoMapping, ABareUhdSourceGivesWayToASpecificOne) {
    const ReleaseInfo uhdFirst =
        mapped("Movie UHD BluRay", {{SpanType::sourceType, "UHD"}, {SpanType::sourceType, "BluRay"}});
    EXPECT_EQ(uhdFirst.source, SourceKind::bluRay);
    // The bare UHD also stated the size.
    EXPECT_EQ(uhdFirst.screenSize, ResolutionTier::p2160);

    const ReleaseInfo webAfterUhd =
        mapped("Movie UHD WEB-DL", {{SpanType::sourceType, "UHD"}, {SpanType::sourceType, "WEB-DL"}});
    EXPECT_EQ(webAfterUhd.source, SourceKind::webDl);

    const ReleaseInfo webFirst =
        mapped("Movie WEB-DL UHD", {{SpanType::sourceType, "WEB-DL"}, {SpanType::sourceType, "UHD"}});
    EXPECT_EQ(webFirst.source, SourceKind::webDl);
    // The second value shows what the bare UHD was read as. It is recorded although the field
    // keeps WEB-DL.
    EXPECT_EQ(originValues(webFirst, Field::releaseSource), (Values{"WEB-DL", "BluRay"}));
}

// One source span can fill several fields at once, so each case here checks the source together
// with the flags, size or year that came with it.
TEST(VideoMapping, SourceTokensCarryRemuxLightEncodeHybridAndHdr) {
    const ReleaseInfo remux =
        mapped("Movie 1080p BD.Remux Hybrid",
               {{SpanType::resolution, "1080p"}, {SpanType::sourceType, "BD.Remux Hybrid"}});
    EXPECT_EQ(remux.source, SourceKind::bluRay);
    EXPECT_TRUE(remux.remux);
    EXPECT_TRUE(remux.hybrid);
    EXPECT_EQ(remux.screenSize, ResolutionTier::p1080);

    const ReleaseInfo light = mapped("Movie HDLight", {{SpanType::sourceType, "HDLight"}});
    // HDLight tells how the release was encoded and not where it came from. The source stays none,
    // yet the origin is filed under the release source because that is the type of its span.
    EXPECT_EQ(light.source, SourceKind::none);
    EXPECT_TRUE(light.lightEncode);
    EXPECT_EQ(originValues(light, Field::releaseSource), Values{"light encode"});

    // A single token has to yield four facts: the Blu-ray source, the 2160p size, HDR10 and Dolby
    // Vision. Both flags stay set, while the hdr text names only the preferred format.
    const ReleaseInfo dv = mapped("Movie UHDR-DV", {{SpanType::sourceType, "UHDR-DV"}});
    EXPECT_EQ(dv.source, SourceKind::bluRay);
    EXPECT_EQ(dv.screenSize, ResolutionTier::p2160);
    EXPECT_TRUE(dv.hdr10);
    EXPECT_TRUE(dv.dolbyVision);
    EXPECT_EQ(dv.hdr, "DV");

    // A year joined to the source is the year.
    const ReleaseInfo dated = mapped("Brave.2012.R5.DVDRip", {{SpanType::sourceType, "2012.R5"}});
    // The span runs over "2012.R5" as one piece. The year must be taken off the front before the
    // rest can be read as a source, here DVD.
    EXPECT_EQ(dated.year, 2012);
    EXPECT_EQ(dated.source, SourceKind::dvd);
    EXPECT_EQ(originValues(dated, Field::year), Values{"2012"});
}

// Neither half of a joined token may hide the other, so the loop asks for both a source and a
// codec without naming which. The plain WEB-DL after it is the counterexample: with nothing joined
// on, no codec may appear.
TEST(VideoMapping, ACodecWrittenOntoTheSourceIsTheCodec) {
    for (const std::string_view token : {"WEB-DLx264", "PDTVx264", "HDTVx265"}) {
        const ReleaseInfo info = mapped("Show.S02E59." + std::string(token) + "-GRP", {{SpanType::sourceType, token}});
        EXPECT_NE(info.source, SourceKind::none) << token;
        EXPECT_NE(info.videoCodec, VideoCodec::none) << token;
    }
    EXPECT_EQ(mapped("Show.S02E59.WEB-DL-GRP", {{SpanType::sourceType, "WEB-DL"}}).videoCodec, VideoCodec::none);
}

// The hdr text holds one format chosen by rank, not by position, which is why DV with HDR10 and
// HLG with HDR10 are tried in both orders. In the last row a plain "HDR" counts as HDR10 and
// outranks the "SDR" before it.
TEST(VideoMapping, HdrPrefersDolbyVisionThenHdr10PlusThenHlgThenHdr10) {
    struct Case {
        std::string first;
        std::string second;
        std::string hdr;
    };
    const Case cases[] = {
        {"HDR10", "DV", "DV"},   {"DV", "HDR10", "DV"},       {"HLG", "HDR10", "HLG"},
        {"HDR10", "HLG", "HLG"}, {"HDR10+", "HLG", "HDR10+"}, {"SDR", "HDR", "HDR10"},
    };
    for (const Case& c : cases) {
        const std::string name = "Movie " + c.first + " " + c.second;
        const ReleaseInfo info = mapped(name, {{SpanType::hdr, c.first}, {SpanType::hdr, c.second}});
        EXPECT_EQ(info.hdr, c.hdr) << name;
    }
    const ReleaseInfo both = mapped("Movie HDR10 DV", {{SpanType::hdr, "HDR10"}, {SpanType::hdr, "DV"}});
    // The flags are not ranked: each stated format sets its own, and the formats nobody stated
    // stay false.
    EXPECT_TRUE(both.hdr10);
    EXPECT_TRUE(both.dolbyVision);
    EXPECT_FALSE(both.hdr10Plus || both.hlg);
    EXPECT_EQ(originValues(both, Field::hdr), (Values{"HDR10", "DV"}));

    const ReleaseInfo sdr = mapped("Movie 1080p", {{SpanType::resolution, "1080p"}});
    // Without any HDR span a video reads as "SDR" with no flag set. The music test in
    // nonvideo_mapping_test.cpp expects an empty text instead.
    EXPECT_EQ(sdr.hdr, "SDR");
    EXPECT_FALSE(sdr.hdr10 || sdr.dolbyVision || sdr.hdr10Plus || sdr.hlg);
}

// Later spans of the same kind add an origin but do not change the field: NF after AMZN and x264
// after x265 show up only in the origins. The "HEVC10" in this name is in no span; it gets its own
// case below.
TEST(VideoMapping, CodecBitDepthAndPlatformKeepTheFirstValue) {
    const ReleaseInfo info = mapped("Movie AMZN NF x265 HEVC10 x264 10bit", {{SpanType::platform, "AMZN"},
                                                                             {SpanType::platform, "NF"},
                                                                             {SpanType::codec, "x265"},
                                                                             {SpanType::codec, "x264"},
                                                                             {SpanType::bitDepth, "10bit"}});
    EXPECT_EQ(info.platform, "AMZN");
    EXPECT_EQ(originValues(info, Field::platform), (Values{"AMZN", "NF"}));
    EXPECT_EQ(info.videoCodec, VideoCodec::hevc);
    EXPECT_EQ(originValues(info, Field::codec), (Values{"HEVC", "H.264"}));
    EXPECT_TRUE(info.tenBit);

    // One codec span gives both the codec and the bit depth, without a bit depth span.
    const ReleaseInfo codecTenBit = mapped("Movie HEVC10", {{SpanType::codec, "HEVC10"}});
    EXPECT_TRUE(codecTenBit.tenBit);
    EXPECT_EQ(codecTenBit.videoCodec, VideoCodec::hevc);
}

// The number decides what such a span means. 10 and 8 are video depths, 24 is an audio sample
// depth, and "x64" speaks of software and sets the medium as well. Only the first of these sets
// tenBit.
TEST(VideoMapping, BitDepthSpansAlsoReadSampleDepthAndSoftwareBitness) {
    struct Case {
        std::string text;
        std::string value;
        bool tenBit;
        MediumKind medium;
    };
    const Case cases[] = {
        {"10bit", "10bit", true, MediumKind::none},
        {"8bit", "8bit", false, MediumKind::none},
        {"24bit", "audio sample depth", false, MediumKind::none},
        {"x64", "software bitness", false, MediumKind::software},
        {"Wide", "", false, MediumKind::none},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped("Thing " + c.text, {{SpanType::bitDepth, c.text}});
        // Each text leaves exactly one origin. For "Wide" that is one with an empty value, which
        // is not the same as none.
        EXPECT_EQ(originValues(info, Field::bitDepth), Values{c.value}) << c.text;
        EXPECT_EQ(info.tenBit, c.tenBit) << c.text;
        EXPECT_EQ(info.medium, c.medium) << c.text;
    }
    // A codec with its depth appended fills both fields although the span is typed as a depth.
    const ReleaseInfo codec = mapped("Movie x265-10", {{SpanType::bitDepth, "x265-10"}});
    EXPECT_EQ(codec.videoCodec, VideoCodec::hevc);
    EXPECT_TRUE(codec.tenBit);
    // An audio codec written onto the depth is the audio codec.
    EXPECT_EQ(mapped("Album (2013) [WEB FLAC24-bit]", {{SpanType::bitDepth, "FLAC24-bit"}}).audioCodec, "FLAC");

    // Zero-padded episode numbers joined by a dash are a run of episodes.
    const ReleaseInfo run = mapped("Show HD [1080p] (001-220)", {{SpanType::bitDepth, "001-220"}});
    // The zeros drop, so "001-220" gives 1 and 220. Read as episodes, the span must leave no bit
    // depth origin, not even an empty one.
    EXPECT_EQ(run.episode, 1);
    EXPECT_EQ(run.episodeEnd, 220);
    EXPECT_TRUE(originValues(run, Field::bitDepth).empty());
    // A run has to ascend. With the higher number first the span gives no episode at all.
    EXPECT_EQ(mapped("Show (220-001)", {{SpanType::bitDepth, "220-001"}}).episode, std::nullopt);
}

// The revision starts at 1, as the lone REAL shows. PROPER or REPACK raises it by one, and both
// together still by only one. A number sets the base: "v2" gives 2, "v3.PROPER" gives 3 + 1 = 4,
// and "REPACK2" gives 3. REAL is counted on its own and leaves the revision alone.
TEST(EditionMapping, ProperRepackRealAndRevision) {
    struct Case {
        std::string text;
        std::string value;
        bool proper;
        bool repack;
        std::int32_t revision;
        std::int32_t realCount;
    };
    const Case cases[] = {
        {"PROPER.REPACK", "proper+repack", true, true, 2, 0},
        {"REPACK", "repack", false, true, 2, 0},
        {"REPACK2", "repack", false, true, 3, 0},
        {"v2", "", false, false, 2, 0},
        {"v3.PROPER", "proper", true, false, 4, 0},
        {"REAL.REAL.PROPER", "proper", true, false, 2, 2},
        {"REAL", "", false, false, 1, 1},
        {"RERIP", "repack", false, true, 2, 0},
        {"Extended.PROPER", "Extended", true, false, 2, 0},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped("Movie " + c.text, {{SpanType::edition, c.text}});
        // "v2" and "REAL" name no edition or tag, so their origin has an empty value even though
        // they change the revision or the count.
        EXPECT_EQ(originValues(info, Field::edition), Values{c.value}) << c.text;
        EXPECT_EQ(info.proper, c.proper) << c.text;
        EXPECT_EQ(info.repack, c.repack) << c.text;
        EXPECT_EQ(info.revision, c.revision) << c.text;
        EXPECT_EQ(info.realCount, c.realCount) << c.text;
    }
    // REAL counts add up over spans.
    const ReleaseInfo twice =
        mapped("Movie REAL PROPER REAL", {{SpanType::edition, "REAL PROPER"}, {SpanType::edition, "REAL"}});
    // One REAL from each span: 1 + 1 = 2. Overwriting the count with the last span's would give 1.
    EXPECT_EQ(twice.realCount, 2);
}

// One edition span may hold several tags. Each sets its own flag, and the origin joins their names
// with a plus in the order written. "AI.Upscaled" is two words but a single tag.
TEST(EditionMapping, TagWordsJoinInOrder) {
    const ReleaseInfo info =
        mapped("Movie AI.Upscaled.Hybrid.3D.REMUX", {{SpanType::edition, "AI.Upscaled.Hybrid.3D.REMUX"}});
    EXPECT_TRUE(info.aiUpscale);
    EXPECT_TRUE(info.hybrid);
    EXPECT_TRUE(info.threeD);
    EXPECT_TRUE(info.remux);
    EXPECT_EQ(originValues(info, Field::edition), Values{"ai upscale+hybrid+3D+remux"});

    const ReleaseInfo light = mapped("Movie Light.Version", {{SpanType::edition, "Light.Version"}});
    EXPECT_TRUE(light.lightEncode);
    EXPECT_EQ(originValues(light, Field::edition), Values{"light encode"});
}

// Three spans give two editions, because the repeated one is entered once. The list is sorted by
// enum value and not by appearance, so Remastered comes before the Director's Cut that was written
// first, and the primary edition is the head of that list.
TEST(EditionMapping, EditionsEndInValueOrderAndTheSmallestIsPrimary) {
    const ReleaseInfo info =
        mapped("Movie Directors.Cut Remastered Directors.Cut", {{SpanType::edition, "Directors.Cut"},
                                                                {SpanType::edition, "Remastered"},
                                                                {SpanType::edition, "Directors.Cut"}});
    EXPECT_EQ(info.editions, (std::vector<EditionKind>{EditionKind::remastered, EditionKind::directorsCut}));
    EXPECT_EQ(info.edition, EditionKind::remastered);
    // The origins are neither sorted nor freed of duplicates: one for each span, in the order of
    // the name.
    EXPECT_EQ(originValues(info, Field::edition), (Values{"Director's Cut", "Remastered", "Director's Cut"}));

    // PROPER fills flags only. With no edition named, the list stays empty and the primary one
    // stays none.
    const ReleaseInfo none = mapped("Movie PROPER", {{SpanType::edition, "PROPER"}});
    EXPECT_TRUE(none.editions.empty());
    EXPECT_EQ(none.edition, EditionKind::none);
}

// A checksum keeps its brackets in the recorded value. A "3D" typed as a checksum moves to its
// proper field and leaves no checksum origin, while a text that is neither stays as an unresolved
// origin with an empty value.
TEST(TagMapping, ChecksumsAndThreeDMarksInChecksumSpans) {
    const ReleaseInfo crc = mapped("Show [A1B2C3D4]", {{SpanType::crc32, "[A1B2C3D4]"}});
    EXPECT_EQ(originValues(crc, Field::crc32), Values{"[A1B2C3D4]"});
    EXPECT_FALSE(crc.threeD);

    const ReleaseInfo threeD = mapped("Movie 3D", {{SpanType::crc32, "3D"}});
    EXPECT_TRUE(threeD.threeD);
    EXPECT_EQ(originValues(threeD, Field::threeD), Values{"yes"});
    EXPECT_TRUE(originValues(threeD, Field::crc32).empty());

    const ReleaseInfo junk = mapped("Movie XYZ", {{SpanType::crc32, "XYZ"}});
    EXPECT_EQ(originValues(junk, Field::crc32), Values{""});
    EXPECT_TRUE(junk.origins.front().unresolved);
}

// The layout scan after the title skips its pattern for an ASCII rest
// without "3d", "sbs" or "ou", in any case; a rest with other characters is
// always matched (the long s matches "s" without case).
TEST(TagMapping, StereoscopicLayoutsAfterTheTitle) {
    // "House" contains "ou", so that name gets past the quick check and the pattern itself must
    // turn it down. The two escaped bytes are the long s in UTF-8. The literal is split after them
    // because a hex escape takes in every hex digit that follows, and the B of "BS" is one.
    const std::pair<std::string_view, bool> cases[] = {
        {"Movie.2019.HSBS.1080p", true},
        {"Movie.2019.half-sbs", true},
        {"Movie.Full.OU.x264", true},
        {"Movie.3d.BluRay", true},
        {"Movie.2019.1080p.x264", false},
        {"Movie.House.2019", false},
        {"Movie.Half.\xC5\xBF"
         "BS",
         true},
    };
    for (const auto& [name, threeD] : cases) {
        SCOPED_TRACE(std::string(name));
        // Only the title has a span, so the layout has to be found in the plain text that follows
        // it.
        const ReleaseInfo info = mapped(name, {{SpanType::main, "Movie"}});
        EXPECT_EQ(info.threeD, threeD);
    }
}

// Container and file extension spans fill the same field. A later known one replaces the container
// and with it the medium: after "mkv", "srt" turns a video into a subtitle and sets the subtitle
// format too. An unknown one such as "nfo" replaces nothing and leaves an empty origin.
TEST(TagMapping, TheLastContainerDecidesTheMedium) {
    const ReleaseInfo video = mapped("Movie.mkv", {{SpanType::fileExtension, "mkv"}});
    EXPECT_EQ(video.container, "mkv");
    EXPECT_EQ(video.medium, MediumKind::video);

    const ReleaseInfo subtitle =
        mapped("Movie.mkv.srt", {{SpanType::container, "mkv"}, {SpanType::fileExtension, "srt"}});
    EXPECT_EQ(subtitle.container, "srt");
    EXPECT_EQ(subtitle.medium, MediumKind::subtitle);
    EXPECT_EQ(subtitle.subtitleFormat, SubtitleFormat::srt);

    const ReleaseInfo unknown =
        mapped("Movie.mkv.nfo", {{SpanType::container, "mkv"}, {SpanType::fileExtension, "nfo"}});
    EXPECT_EQ(unknown.container, "mkv");
    EXPECT_EQ(originValues(unknown, Field::container), (Values{"mkv", ""}));
}

TEST(TagMapping, AStereoscopicLayoutAfterTheTitle) {
    const std::string name = "Avatar 2009 Half-SBS 1080p";
    const ReleaseInfo info = mapped(name, {{SpanType::main, "Avatar"}, {SpanType::resolution, "1080p"}});
    EXPECT_TRUE(info.threeD);
    const FieldOrigin* origin = originOf(info, Field::threeD);
    // Stops the test here on a missing origin, since the lines below dereference the pointer.
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->value, "yes");
    EXPECT_EQ(origin->text, "Half-SBS");
    // "Avatar 2009 " takes 12 bytes and "Half-SBS" 8, so the range is 12 to 20 with the end
    // exclusive. No span covers the layout, and its origin still gets full confidence.
    EXPECT_EQ(origin->begin, 12);
    EXPECT_EQ(origin->end, 20);
    EXPECT_FLOAT_EQ(origin->confidence, 1.0f);

    // A layout inside the title is not looked at, nor are bare SBS words.
    EXPECT_FALSE(mapped("Half-SBS Story 2009", {{SpanType::main, "Half-SBS Story"}}).threeD);
    EXPECT_FALSE(mapped("Story SBS 2009", {{SpanType::main, "Story"}}).threeD);
    // Without a title nothing is scanned.
    EXPECT_FALSE(mapped("2009 3D 1080p", {{SpanType::resolution, "1080p"}}).threeD);
    // A 3D tag already found leaves no second origin.
    const ReleaseInfo tagged =
        mapped("Avatar 3D HSBS", {{SpanType::main, "Avatar"}, {SpanType::edition, "3D"}});
    // The flag comes from the edition span, whose origin is filed under the edition. The scan must
    // therefore not add one of its own for the HSBS that follows.
    EXPECT_EQ(originCount(tagged, Field::threeD), 0);
    EXPECT_TRUE(tagged.threeD);
}

// Codecs, channels and features each keep their first value but share one origin field, so the
// origins interleave in the order of the name. The codec span covers only "DD"; the plus is read
// from the character after it.
TEST(AudioMapping, CodecsChannelsAndProfilesKeepTheFirstValue) {
    const ReleaseInfo info =
        mapped("Movie DD+ 5.1 AAC 6CH 2.0 Atmos DTS:X", {{SpanType::audioCodec, "DD"},
                                                         {SpanType::audioChannels, "5.1"},
                                                         {SpanType::audioCodec, "AAC"},
                                                         {SpanType::audioChannels, "6CH"},
                                                         {SpanType::audioChannels, "2.0"},
                                                         {SpanType::audioFeature, "Atmos"},
                                                         {SpanType::audioFeature, "DTS:X"}});
    // The plus right after the span belongs to the codec.
    EXPECT_EQ(info.audioCodec, "DDP");
    EXPECT_EQ(info.audioChannels, "5.1");
    EXPECT_EQ(info.audioProfile, "Atmos");
    // Seven spans give seven origins. "6CH" is recorded as "5.1", the spelling used for the same
    // layout.
    EXPECT_EQ(originValues(info, Field::audio),
              (Values{"DDP", "5.1", "AAC", "5.1", "2.0", "Atmos", "DTS:X"}));

    // A group joined to the codec that ends the name is the group; codec
    // words after a dash stay with the codec.
    const ReleaseInfo glued = mapped("Movie.2019.HDCAM.AAC-QRips", {{SpanType::audioCodec, "AAC-QRips"}});
    EXPECT_EQ(glued.audioCodec, "AAC");
    EXPECT_EQ(glued.releaseGroup, "QRips");
    for (std::string_view name :
         {"Movie.2019.DTS-HD", "Movie.2019.TrueHD-Atmos", "Movie.2019.AAC-QRips.x264"}) {
        SCOPED_TRACE(std::string(name));
        // "Movie.2019." is 11 bytes long, so the codec starts at 11. It runs to the end of the
        // name, except before ".x264", where it is the 9 bytes of "AAC-QRips". In that row the
        // joined word does not end the name and so is no group.
        const std::string_view codec =
            name.substr(11, name.find(".x264") == std::string_view::npos ? name.size() - 11 : 9);
        EXPECT_EQ(mapped(name, {{SpanType::audioCodec, codec}}).releaseGroup, "");
    }

    // Nor is a codec word after the codec's dash that the segmenter typed as a
    // group; a group after channels ("DD5.1-EX") stays the group.
    const ReleaseInfo split = mapped("Movie 2016 DD-EX x264-Grp", {{SpanType::audioCodec, "DD"},
                                                                  {SpanType::releaseGroup, "EX"},
                                                                  {SpanType::releaseGroup, "Grp"}});
    // With EX passed over, the next group span supplies the group. Were it kept, it would win by
    // coming first.
    EXPECT_EQ(split.releaseGroup, "Grp");
    const ReleaseInfo channels = mapped(
        "Movie.2016.DD5.1-EX", {{SpanType::audioCodec, "DD"}, {SpanType::audioChannels, "5.1"},
                                {SpanType::releaseGroup, "EX"}});
    EXPECT_EQ(channels.releaseGroup, "EX");

    // A video codec's spelling in an audio codec span is the video codec.
    const ReleaseInfo mpeg = mapped("Bad Boys 2 1080i.mpg2.rus.ts", {{SpanType::audioCodec, "mpg2"}});
    EXPECT_EQ(mpeg.videoCodec, VideoCodec::mpeg2);
    EXPECT_EQ(mpeg.audioCodec, "");
    // So is one in an episode span; an episode of digits stays an episode.
    const ReleaseInfo asEpisode = mapped("Bad Boys 2 1080i.mpg2.rus.ts", {{SpanType::episodeMarker, "mpg2"}});
    EXPECT_EQ(asEpisode.videoCodec, VideoCodec::mpeg2);
    EXPECT_FALSE(asEpisode.episode.has_value());
    const ReleaseInfo digits = mapped("[DB]_Bleach_265_[B4A04EC9].avi", {{SpanType::episodeMarker, "265"}});
    EXPECT_EQ(digits.episode, 265);
    EXPECT_EQ(digits.videoCodec, VideoCodec::none);
}

// A span may list several languages, and its origin joins them with a slash. The list holds each
// language once, so the second "eng" adds an origin but no entry. Two languages alone do not make
// the release multi-audio.
TEST(AudioMapping, LanguagesDubsAndMultiAudio) {
    const ReleaseInfo languages =
        mapped("Movie ENG.JPN eng", {{SpanType::audioLanguage, "ENG.JPN"}, {SpanType::audioLanguage, "eng"}});
    EXPECT_EQ(languages.audioLanguages, (Values{"eng", "jpn"}));
    EXPECT_EQ(originValues(languages, Field::audioLanguage), (Values{"eng/jpn", "eng"}));
    EXPECT_FALSE(languages.multiAudio);

    struct Case {
        std::string text;
        std::string value;
        bool englishDub;
    };
    // A dub tag without a language means an English dub. With a language, the origin names that
    // language and the flag is set only for English. "MULTi-Subs" is about subtitles and must not
    // count as multi audio.
    const Case cases[] = {
        {"[Dub]", "english dub", true},  {"Dubbed", "english dub", true},
        {"ENG.Dub", "eng", true},        {"JPN.Dub", "jpn", false},
        {"MULTi", "multi audio", false}, {"Multi-Audio", "multi audio", false},
        {"MULTi-Subs", "", false},       {"Whatever", "", false},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped("Movie " + c.text, {{SpanType::audioLanguage, c.text}});
        EXPECT_EQ(originValues(info, Field::audioLanguage), Values{c.value}) << c.text;
        EXPECT_EQ(info.englishDub, c.englishDub) << c.text;
    }

    // After a multi-audio tag a bare dub tag reads as multi audio.
    const ReleaseInfo multi =
        mapped("Movie MULTi [Dub]", {{SpanType::audioLanguage, "MULTi"}, {SpanType::audioLanguage, "[Dub]"}});
    EXPECT_EQ(originValues(multi, Field::audioLanguage), (Values{"multi audio", "multi audio"}));
    EXPECT_TRUE(multi.multiAudio);
    // The bare dub still sets the flag, although its recorded value differs here.
    EXPECT_TRUE(multi.englishDub);

    // Three languages make a multi-audio release without any tag.
    const ReleaseInfo three =
        mapped("Movie ENG ITA FRE", {{SpanType::audioLanguage, "ENG ITA"}, {SpanType::audioLanguage, "FRE"}});
    // Languages add up over the spans in order of appearance, two from the first and one from the
    // second, and the count of three sets the flag. "FRE" is stored under the code "fra".
    EXPECT_EQ(three.audioLanguages, (Values{"eng", "ita", "fra"}));
    EXPECT_TRUE(three.multiAudio);
}

// After German, "ML" stands for a second language, and that language is English. Its origin
// therefore reads "eng" and not the text of the tag.
TEST(AudioMapping, GermanMultiLanguageTagAddsEnglish) {
    const ReleaseInfo german = mapped("Movie.2023.German.ML.EAC3",
                                      {{SpanType::audioLanguage, "German"}, {SpanType::audioLanguage, "ML"}});
    EXPECT_EQ(german.audioLanguages, (Values{"deu", "eng"}));
    EXPECT_EQ(originValues(german, Field::audioLanguage), (Values{"deu", "eng"}));
    // Alone, or after another language, the tag names nothing.
    EXPECT_TRUE(mapped("Movie.2023.ML", {{SpanType::audioLanguage, "ML"}}).audioLanguages.empty());
    EXPECT_EQ(mapped("Movie.ITA.ML", {{SpanType::audioLanguage, "ITA"}, {SpanType::audioLanguage, "ML"}})
                  .audioLanguages,
              Values{"ita"});
}

// Spans of an open type are read by their look and their surroundings: a known height, a broadcast
// standard or a language code in brackets. Rows where one condition is missing expect nothing,
// such as 721, which is no known height, or "PL" outside brackets.
TEST(OtherSpanMapping, HeightsStandardsAndBracketedLanguageCodes) {
    struct Case {
        std::string name;
        std::vector<Piece> pieces;
        ResolutionTier screenSize;
        SourceKind source;
        Values languages;
    };
    const Case cases[] = {
        // A bare height fills the resolution only when no span gave one.
        {"Show.2016.05.18.720.HDTV", {{SpanType::other, "720"}, {SpanType::sourceType, "HDTV"}},
         ResolutionTier::p720, SourceKind::hdtv, {}},
        {"Show 720 1080p", {{SpanType::other, "720"}, {SpanType::resolution, "1080p"}},
         ResolutionTier::p1080, SourceKind::none, {}},
        {"Show 1080p 720", {{SpanType::resolution, "1080p"}, {SpanType::other, "720"}},
         ResolutionTier::p1080, SourceKind::none, {}},
        {"Show 721", {{SpanType::other, "721"}}, ResolutionTier::none, SourceKind::none, {}},
        // Typed as the episode's title or a second episode, a height is one too.
        {"[G]Show_05_1080.BD", {{SpanType::episodeMarker, "05"}, {SpanType::episodeTitle, "1080"}},
         ResolutionTier::p1080, SourceKind::none, {}},
        {"Show - 05 - 720", {{SpanType::episodeMarker, "05"}, {SpanType::episodeMarker, "720"}},
         ResolutionTier::p720, SourceKind::none, {}},
        // NTSC and PAL are DVD standards unless a source is named.
        {"The.Series.S01E13.NTSC.x264", {{SpanType::other, "NTSC"}}, ResolutionTier::none, SourceKind::dvd, {}},
        {"Movie.PAL.BluRay", {{SpanType::other, "PAL"}, {SpanType::sourceType, "BluRay"}}, ResolutionTier::none,
         SourceKind::bluRay, {}},
        // A language code is one only alone in its bracket and in capitals.
        {"Show [1080p][PL][x264]", {{SpanType::other, "PL"}}, ResolutionTier::none, SourceKind::none, {"pol"}},
        {"Show (ITA)", {{SpanType::other, "ITA"}}, ResolutionTier::none, SourceKind::none, {"ita"}},
        {"Show PL 1080", {{SpanType::other, "PL"}}, ResolutionTier::none, SourceKind::none, {}},
        {"Show [it]", {{SpanType::other, "it"}}, ResolutionTier::none, SourceKind::none, {}},
        {"Show [XYZ]", {{SpanType::other, "XYZ"}}, ResolutionTier::none, SourceKind::none, {}},
    };
    // Each row checks all three fields, so a none or an empty list also demands that the span did
    // not spill over into a field it has no bearing on.
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped(c.name, c.pieces);
        EXPECT_EQ(info.screenSize, c.screenSize) << c.name;
        EXPECT_EQ(info.source, c.source) << c.name;
        EXPECT_EQ(info.audioLanguages, c.languages) << c.name;
    }
    // The standard is recorded as the source it implies, not as "NTSC".
    EXPECT_EQ(originValues(mapped("The.Series.S01E13.NTSC", {{SpanType::other, "NTSC"}}), Field::releaseSource),
              Values{"DVD"});
}

// The tag sets dualAudio by itself. An English dub is claimed only when the same tag also says so.
TEST(AudioMapping, DualAudioTags) {
    const ReleaseInfo plain = mapped("Movie Dual Audio", {{SpanType::dualAudioTag, "Dual Audio"}});
    EXPECT_TRUE(plain.dualAudio);
    EXPECT_FALSE(plain.englishDub);
    EXPECT_EQ(originValues(plain, Field::dualAudio), Values{"yes"});

    const ReleaseInfo dub =
        mapped("Movie Dual.Audio.Eng.Dub", {{SpanType::dualAudioTag, "Dual.Audio.Eng.Dub"}});
    EXPECT_TRUE(dub.englishDub);
}

TEST(SubtitleMapping, LanguagesFormatsAndMarkers) {
    struct Case {
        std::string text;
        Values values;  // subtitle_language then subtitle_format origins
        Values languages;
        SubtitleFormat format;
        bool multiSubs;
    };
    // A lone "SRT" leaves two origins, one under the language and one under the format, whereas in
    // "ENG.SRT" the language origin holds only "eng". "ESub" implies English. Markers such as
    // "Soft.Subs" get a value but add no language.
    const Case cases[] = {
        {"ENG.ITA", {"eng/ita"}, {"eng", "ita"}, SubtitleFormat::none, false},
        {"ESub", {"eng"}, {"eng"}, SubtitleFormat::none, false},
        {"SRT", {"SRT", "SRT"}, {}, SubtitleFormat::srt, false},
        {"ENG.SRT", {"eng", "SRT"}, {"eng"}, SubtitleFormat::srt, false},
        {"Multi-Subs", {"several"}, {}, SubtitleFormat::none, true},
        {"Soft.Subs", {"subtitles"}, {}, SubtitleFormat::none, false},
        {"Whatever", {""}, {}, SubtitleFormat::none, false},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped("Movie " + c.text, {{SpanType::subtitleLanguage, c.text}});
        // Puts all language origins before the format ones whatever order they were recorded in,
        // so a row can list both in one column.
        Values values = originValues(info, Field::subtitleLanguage);
        for (const std::string& value : originValues(info, Field::subtitleFormat)) values.push_back(value);
        EXPECT_EQ(values, c.values) << c.text;
        EXPECT_EQ(info.subtitleLanguages, c.languages) << c.text;
        EXPECT_EQ(info.subtitleFormat, c.format) << c.text;
        EXPECT_EQ(info.multiSubs, c.multiSubs) << c.text;
    }
    // The first stated format stays.
    const ReleaseInfo two =
        mapped("Movie PGS SRT", {{SpanType::subtitleLanguage, "PGS"}, {SpanType::subtitleLanguage, "SRT"}});
    EXPECT_EQ(two.subtitleFormat, SubtitleFormat::pgs);
}

// Negative wording has to win over the words it contains: "without hardsubs" includes "hardsubs"
// and still means no. If the tag names a language, the origin records that language in place of
// "yes".
TEST(SubtitleMapping, HardSubtitleTags) {
    struct Case {
        std::string text;
        std::string value;
        bool hard;
    };
    const Case cases[] = {
        {"HardSubs", "yes", true}, {"ENG.Hardsub", "eng", true},      {"soft subs", "no", false},
        {"no subs", "no", false},  {"without hardsubs", "no", false},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mapped("Movie " + c.text, {{SpanType::hardsubTag, c.text}});
        EXPECT_EQ(originValues(info, Field::hardSubs), Values{c.value}) << c.text;
        EXPECT_EQ(info.hardSubs, c.hard) << c.text;
    }
    // A later soft tag does not clear an earlier hard one.
    const ReleaseInfo both =
        mapped("Movie HC softsubs", {{SpanType::hardsubTag, "HC"}, {SpanType::hardsubTag, "softsubs"}});
    // The flag only goes from false to true. The later "no" is still recorded as an origin.
    EXPECT_TRUE(both.hardSubs);
    EXPECT_EQ(originValues(both, Field::hardSubs), (Values{"yes", "no"}));
}

// Dashes and brackets come off a group before it is stored, while banners and tracker tags keep
// their brackets. "[grp]" differs from "GRP" only in case, so the list holds one entry, though
// both have an origin. A codec typed as a group is rejected and leaves an empty origin.
TEST(GroupMapping, GroupsBannersAndTrackers) {
    const ReleaseInfo info =
        mapped("[Site.com] Movie 1080p-GRP [grp] x264 [RARBG]", {{SpanType::siteBanner, "[Site.com]"},
                                                                 {SpanType::releaseGroup, "-GRP"},
                                                                 {SpanType::releaseGroup, "[grp]"},
                                                                 {SpanType::releaseGroup, "x264"},
                                                                 {SpanType::trackerTag, "[RARBG]"}});
    EXPECT_EQ(info.releaseGroup, "GRP");
    EXPECT_EQ(info.releaseGroups, Values{"GRP"});
    EXPECT_EQ(originValues(info, Field::releaseGroup), (Values{"GRP", "grp", ""}));
    EXPECT_EQ(originValues(info, Field::siteBanner), Values{"[Site.com]"});
    EXPECT_EQ(originValues(info, Field::trackerTag), Values{"[RARBG]"});

    // A re-encode tag after the codec's dash is no group, dashed or not.
    for (const std::string tag : {"reenc", "re-enc", "ReEnc", "re-encoded"}) {
        // The tag's span comes before the real group's, so keeping the first group without regard
        // to such words would return the tag.
        const std::string name = "Show.S02E14.X264-" + tag + ".GROUP";
        const ReleaseInfo reencoded =
            mapped(name, {{SpanType::releaseGroup, tag}, {SpanType::releaseGroup, "GROUP"}});
        EXPECT_EQ(reencoded.releaseGroup, "GROUP") << tag;
    }
}

}  // namespace
