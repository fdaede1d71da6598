#include "convert/resolution_source.hpp"

#include <gtest/gtest.h>

#include <string>

namespace convert = quorvanite::convert;
using quorvanite::ResolutionTier;
using quorvanite::SourceKind;

namespace {

TEST(ResolutionValue, ReducesEveryStatedSizeToOneTier) {
    struct Case {
        std::string text;
        ResolutionTier tier;
    };
    const Case cases[] = {
        // Scan lines, interlaced and with a frame rate; the letter o as zero.
        {"1080p", ResolutionTier::p1080},
        {"1080i", ResolutionTier::p1080},
        {"1080p60", ResolutionTier::p1080},
        {"1o8op", ResolutionTier::p1080},
        {"720P", ResolutionTier::p720},
        {"576p", ResolutionTier::p480},
        {"2160p", ResolutionTier::p2160},
        // Bare line counts; 900 is as near 720 as 1080 and goes to the smaller.
        {"900", ResolutionTier::p720},
        {"1080", ResolutionTier::p1080},
        {"7680", ResolutionTier::p4320},
        {"1920", ResolutionTier::none},
        {"2020", ResolutionTier::none},
        // Dimensions: the width implies the height of a cropped frame.
        {"1920x800", ResolutionTier::p1080},
        {"1920 X 1080", ResolutionTier::p1080},
        {"3840x1600", ResolutionTier::p2160},
        {"7680x4320", ResolutionTier::p4320},
        {"1280*720", ResolutionTier::p720},
        {"320x180", ResolutionTier::none},
        // A scan-line number above 2559 is a width.
        {"4320p", ResolutionTier::p2160},
        // Words; the UHD word gives way to a numeric size beside it, 4K does not.
        {"4K", ResolutionTier::p2160},
        {"UHD", ResolutionTier::p2160},
        {"Ultra-HD", ResolutionTier::p2160},
        {"UHD 1080p", ResolutionTier::p1080},
        {"4K 1080p", ResolutionTier::p2160},
        {"8K", ResolutionTier::p4320},
        {"FullHD", ResolutionTier::p1080},
        {"Full.HD", ResolutionTier::p1080},
        {"SD", ResolutionTier::p480},
        {"4\xD0\x9A", ResolutionTier::p2160},  // Cyrillic Ka
        // k-notation.
        {"2K", ResolutionTier::p1080},
        {"3K", ResolutionTier::p1440},
        {"5K", ResolutionTier::p2160},
        {"6K", ResolutionTier::p4320},
        {"9-K", ResolutionTier::p4320},
        // The highest stated size wins.
        {"720p.1080p", ResolutionTier::p1080},
        // Nothing to read.
        {"", ResolutionTier::none},
        {"HD", ResolutionTier::none},
        {"4KX", ResolutionTier::none},
        {"SDR", ResolutionTier::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::resolutionValue(c.text), c.tier) << c.text;
    }
}

TEST(SourceValue, MapsTokensToSources) {
    struct Case {
        std::string token;
        SourceKind source;
    };
    const Case cases[] = {
        {"BluRay.1080p", SourceKind::bluRay},
        {"Blu-Ray", SourceKind::bluRay},
        {"BDRip", SourceKind::bluRay},
        {"BD", SourceKind::bluRay},
        {"BD50", SourceKind::bluRay},
        {"UHD", SourceKind::bluRay},
        {"UHDR", SourceKind::bluRay},
        {"BDREMUX", SourceKind::bluRay},
        {"\xE8\x93\x9D\xE5\x85\x89", SourceKind::bluRay},  // Chinese for Blu-ray
        // The WEB family: DL before RIP, except a rip of the download (WEBDLRIP).
        {"WEB-DL", SourceKind::webDl},
        {"AMZN.WEB-DL", SourceKind::webDl},
        {"WEBDLRIP", SourceKind::webRip},
        {"WEBRIPDL", SourceKind::webDl},
        {"WEBRip", SourceKind::webRip},
        {"WEB", SourceKind::web},
        {"WEBSCR", SourceKind::screener},
        {"NF.RIP", SourceKind::webRip},
        {"NFDL", SourceKind::webDl},
        {"DLMux", SourceKind::webDl},
        {"VODHD", SourceKind::webDl},
        {"HDTV", SourceKind::hdtv},
        {"PDTV", SourceKind::hdtv},
        {"TV", SourceKind::hdtv},
        {"DVDRip", SourceKind::dvd},
        {"R5", SourceKind::dvd},
        {"HDRip", SourceKind::hdRip},
        {"TS", SourceKind::cam},
        {"HDCAM", SourceKind::cam},
        {"TeleSync", SourceKind::cam},
        {"35mm", SourceKind::film},
        {"DCP", SourceKind::dcp},
        {"Screener", SourceKind::screener},
        {"4K", SourceKind::none},
        {"", SourceKind::none},
        {"Netflix", SourceKind::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::sourceValue(c.token), c.source) << c.token;
    }
}

// Spellings read beyond the basic table; each neighbour row shows the reading
// the new one must not disturb.
TEST(SourceValue, ReadsSceneAndStreamingSpellings) {
    struct Case {
        std::string token;
        SourceKind source;
    };
    const Case cases[] = {
        // Camera copies.
        {"HQCAM", SourceKind::cam},
        {"HQ-CAM", SourceKind::cam},
        {"NEWCAM", SourceKind::cam},
        {"CAMHD", SourceKind::cam},
        {"TSRip", SourceKind::cam},
        {"S-Print", SourceKind::cam},
        {"S Print", SourceKind::cam},
        {"TC1080P", SourceKind::cam},
        // Screeners that name a DVD or a quality are screeners, not DVDs.
        {"DVDScr", SourceKind::screener},
        {"DVD-Screener", SourceKind::screener},
        {"DVDSCREENER", SourceKind::screener},
        {"HDSCR", SourceKind::screener},
        {"BDScr", SourceKind::screener},
        {"PreDVD", SourceKind::screener},
        {"PreDVDRip", SourceKind::screener},
        {"DVD", SourceKind::dvd},
        {"DVDR", SourceKind::dvd},
        // Web captures and streaming services with their stream quality.
        {"WEBMux", SourceKind::webRip},
        {"WEBCap", SourceKind::webRip},
        {"WebHD", SourceKind::webDl},
        {"WEB-HD", SourceKind::webDl},
        {"WEBDLRip", SourceKind::webRip},
        {"AmazonHD", SourceKind::webDl},
        {"AmazonSD", SourceKind::webDl},
        {"NetflixUHD", SourceKind::webDl},
        {"NetflixHD", SourceKind::webDl},
        {"MaxdomeHD", SourceKind::webDl},
        {"DisneyHD", SourceKind::webDl},
        {"HBOMaxHD", SourceKind::webDl},
        {"iTunesHD", SourceKind::webDl},
        {"Amazon", SourceKind::none},
        {"NetflixHDR", SourceKind::none},
        // Broadcast captures and Blu-ray re-encodes.
        {"Raw-HD", SourceKind::hdtv},
        {"BDLight", SourceKind::bluRay},
        {"BRRipMux", SourceKind::bluRay},
        {"BR.Rip", SourceKind::bluRay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::sourceValue(c.token), c.source) << c.token;
    }
}

TEST(SourceToken, Predicates) {
    EXPECT_TRUE(convert::sourceTokenIsRemux("BD.Remux"));
    EXPECT_TRUE(convert::sourceTokenIsRemux("REMUX"));
    EXPECT_FALSE(convert::sourceTokenIsRemux("BluRay"));
    EXPECT_TRUE(convert::sourceTokenIsLightEncode("HDLight"));
    EXPECT_TRUE(convert::sourceTokenIsLightEncode("micro-HD"));
    EXPECT_FALSE(convert::sourceTokenIsLightEncode("HD"));
    for (const char* bare : {"UHD", "4K", "UHDR", "UHD-R-DV", "Ultra.HD"}) {
        EXPECT_TRUE(convert::sourceTokenIsBareUhd(bare)) << bare;
    }
    EXPECT_FALSE(convert::sourceTokenIsBareUhd("UHD.BluRay"));
}

// A scan size glued to the end of a token is dropped before the token is
// read: three or four digits and a final P or PI, nothing shorter, and only
// the last four digits of a longer run.
TEST(SourceToken, TrailingScanSizeIsDropped) {
    for (const char* bare : {"UHD.2160p", "UHD-576pi", "4K 2160P", "UHD 480p", "Ultra.HD.1080PI"})
        EXPECT_TRUE(convert::sourceTokenIsBareUhd(bare)) << bare;
    for (const char* other : {"UHD.60p", "UHD.12160p", "UHD.2160", "UHD.2160pix", "UHD.2160\u0440"})
        EXPECT_FALSE(convert::sourceTokenIsBareUhd(other)) << other;
}

TEST(SourceToken, ExtrasOfCompoundTokens) {
    const convert::SourceExtras dv = convert::sourceTokenExtras("UHDR-DV");
    EXPECT_EQ(dv.resolution, ResolutionTier::p2160);
    EXPECT_TRUE(dv.hdr);
    EXPECT_TRUE(dv.dolbyVision);
    const convert::SourceExtras hdr = convert::sourceTokenExtras("uhdr");
    EXPECT_EQ(hdr.resolution, ResolutionTier::p2160);
    EXPECT_TRUE(hdr.hdr);
    EXPECT_FALSE(hdr.dolbyVision);
    const convert::SourceExtras uhd = convert::sourceTokenExtras("4K");
    EXPECT_EQ(uhd.resolution, ResolutionTier::p2160);
    EXPECT_FALSE(uhd.hdr);
    const convert::SourceExtras none = convert::sourceTokenExtras("BluRay");
    EXPECT_EQ(none.resolution, ResolutionTier::none);
    EXPECT_FALSE(none.hdr || none.dolbyVision);
}

// The readings of one token, cleaned once, are each single reading.
TEST(SourceToken, ReadingsAgreeWithEachReading) {
    for (const char* token : {"BD.Remux", "UHDR-DV", "4K", "uhd", "MicroHD", "HDLight", "WEB-DL",
                              "BluRay.1080p", "HDTV", "REMUX", "", "\xE8\x93\x9D\xE5\x85\x89"}) {
        SCOPED_TRACE(token);
        const convert::SourceReadings readings = convert::sourceReadings(token);
        EXPECT_EQ(readings.source, convert::sourceValue(token));
        EXPECT_EQ(readings.remux, convert::sourceTokenIsRemux(token));
        EXPECT_EQ(readings.lightEncode, convert::sourceTokenIsLightEncode(token));
        EXPECT_EQ(readings.bareUhd, convert::sourceTokenIsBareUhd(token));
        const convert::SourceExtras extras = convert::sourceTokenExtras(token);
        EXPECT_EQ(readings.extras.resolution, extras.resolution);
        EXPECT_EQ(readings.extras.hdr, extras.hdr);
        EXPECT_EQ(readings.extras.dolbyVision, extras.dolbyVision);
    }
    // Every field is set somewhere above.
    EXPECT_TRUE(convert::sourceReadings("BD.Remux").remux);
    EXPECT_TRUE(convert::sourceReadings("MicroHD").lightEncode);
    EXPECT_TRUE(convert::sourceReadings("UHDR-DV").extras.dolbyVision);
    EXPECT_TRUE(convert::sourceReadings("4K").bareUhd);
    EXPECT_EQ(convert::sourceReadings("WEB-DL").source, SourceKind::webDl);
}

}  // namespace
