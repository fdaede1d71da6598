/*
 * Checks how video codecs, HDR formats and bit depths are read from release text. Codec lookup
 * gives a single enum value, while the HDR and bit depth lookups also report the words they
 * matched and where those stand. Many rows hold two competing spellings, so they fix the order in
 * which the converters try their patterns. A text with no match gives empty words and offsets of
 * -1.
 */
#include "convert/codec_hdr_bit_depth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace convert = quorvanite::convert;
using convert::HdrFormat;
using quorvanite::VideoCodec;

namespace {

TEST(CodecValue, FirstMatchingStepDecides) {
    struct Case {
        std::string token;
        VideoCodec codec;
    };
    // Order decides where spellings overlap: "MPEG-4" must be tried before plain "MPEG", or it
    // would come out as mpeg2. "AV1.x265" gives av1 although x265 also matches. "Main10" and
    // "Hi10P" imply a codec without naming one.
    const Case cases[] = {
        {"x265", VideoCodec::hevc},   {"H.265", VideoCodec::hevc},     {"HEVC", VideoCodec::hevc},
        {"x264", VideoCodec::h264},   {"H264", VideoCodec::h264},      {"AVC", VideoCodec::h264},
        {"XviD", VideoCodec::xvid},   {"DivX", VideoCodec::xvid},      {"MPEG-4", VideoCodec::xvid},
        {"MPEG", VideoCodec::mpeg2},  {"MPEG2", VideoCodec::mpeg2},    {"H.262", VideoCodec::mpeg2},
        {"Main10", VideoCodec::hevc}, {"Hi10P", VideoCodec::h264},     {"HEVC.Main10", VideoCodec::hevc},
        {"AV1", VideoCodec::av1},     {"AV1.x265", VideoCodec::av1},   {"VP9", VideoCodec::vp9},
        {"VC-1", VideoCodec::vc1},    {"WMV3", VideoCodec::wmv},       {"H.266", VideoCodec::vvc},
        {"VP8", VideoCodec::vp8},     {"RV40", VideoCodec::realVideo}, {"", VideoCodec::none},
        {"Theora", VideoCodec::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::codecValue(c.token), c.codec) << c.token;
    }
}

TEST(HdrValue, TableRowsThenRunTogetherFallback) {
    struct Case {
        std::string text;
        HdrFormat format;
        std::string label;
        std::string words;
        // Offsets into the text as given, with the end one past the last character; both are -1
        // when nothing matches.
        std::int32_t start;
        std::int32_t end;
    };
    // In "HDR10+.DV" the first six characters and the dot are passed over, so DV spans 7 to 9.
    // "BluRay" gives the same format as "SDR", so only the empty label tells no match from a
    // stated SDR.
    const Case cases[] = {
        // Dolby Vision is tried first, wherever it stands.
        {"HDR10+.DV", HdrFormat::dolbyVision, "DV", "DV", 7, 9},
        {"DoVi.P8", HdrFormat::dolbyVision, "DV", "DoVi", 0, 4},
        {"Dolby.Vision", HdrFormat::dolbyVision, "DV", "Dolby.Vision", 0, 12},
        {"HDR10+", HdrFormat::hdr10Plus, "HDR10+", "HDR10+", 0, 6},
        {"HDR10Plus", HdrFormat::hdr10Plus, "HDR10+", "HDR10Plus", 0, 9},
        {"HLG", HdrFormat::hlg, "HLG", "HLG", 0, 3},
        {"HDR", HdrFormat::hdr10, "HDR10", "HDR", 0, 3},
        {"HDR10", HdrFormat::hdr10, "HDR10", "HDR10", 0, 5},
        {"SDR", HdrFormat::sdr, "SDR", "SDR", 0, 3},
        // No row matches these; the whole text is the span.
        {"DVHDR", HdrFormat::dolbyVision, "DV", "DVHDR", 0, 5},
        {"xHDR10P", HdrFormat::hdr10Plus, "HDR10+", "xHDR10P", 0, 7},
        {"UHDR", HdrFormat::hdr10, "HDR10", "UHDR", 0, 4},
        {"BluRay", HdrFormat::sdr, "", "", -1, -1},
        {"", HdrFormat::sdr, "", "", -1, -1},
    };
    for (const Case& c : cases) {
        const convert::HdrMatch m = convert::hdrValue(c.text);
        EXPECT_EQ(m.format, c.format) << c.text;
        EXPECT_EQ(m.label, c.label) << c.text;
        // The reported words keep the spelling of the input, so "DoVi" stays "DoVi" while its
        // label is "DV".
        EXPECT_EQ(m.text, c.words) << c.text;
        EXPECT_EQ(m.start, c.start) << c.text;
        EXPECT_EQ(m.end, c.end) << c.text;
    }
}

TEST(HdrFormatLabel, LabelsAndOutOfRange) {
    EXPECT_EQ(convert::hdrFormatLabel(HdrFormat::sdr), "SDR");
    EXPECT_EQ(convert::hdrFormatLabel(HdrFormat::hlg), "HLG");
    EXPECT_EQ(convert::hdrFormatLabel(HdrFormat::hdr10), "HDR10");
    EXPECT_EQ(convert::hdrFormatLabel(HdrFormat::hdr10Plus), "HDR10+");
    EXPECT_EQ(convert::hdrFormatLabel(HdrFormat::dolbyVision), "DV");
    // A value outside the labelled formats gives an empty label.
    EXPECT_EQ(convert::hdrFormatLabel(static_cast<HdrFormat>(9)), "");
}

TEST(BitDepthIn, SpellingsAndTheBareNumber) {
    struct Case {
        std::string text;
        std::string label;
        std::string words;
    };
    // The words can be shorter than the token: "HEVC10" and "x265-10" yield only "10", while
    // "Main10" and "Hi10P" count as a whole. "100" must not be read as 10, and "24bit" is an audio
    // depth.
    const Case cases[] = {
        {"10bit", "10bit", "10bit"},
        {"10-bit", "10bit", "10-bit"},
        {"10 bits", "10bit", "10 bits"},
        {"Hi10P", "10bit", "Hi10P"},
        {"HEVC10", "10bit", "10"},
        {"YUV420P10", "10bit", "YUV420P10"},
        {"Main10", "10bit", "Main10"},
        {"x265-10", "10bit", "10"},
        {"8bit", "8bit", "8bit"},
        {"12bits", "12bit", "12bits"},
        {"10", "10bit", "10"},
        {" 12 ", "12bit", "12"},
        {"24bit", "", ""},
        {"", "", ""},
        {"100", "", ""},
    };
    for (const Case& c : cases) {
        const convert::SpellingMatch m = convert::bitDepthIn(c.text);
        EXPECT_EQ(m.label, c.label) << c.text;
        EXPECT_EQ(m.text, c.words) << c.text;
    }
    // Surrounding spaces are skipped but still counted: in " 10 " the number spans 1 to 3.
    const convert::SpellingMatch bare = convert::bitDepthIn(" 10 ");
    EXPECT_EQ(bare.start, 1);
    EXPECT_EQ(bare.end, 3);
    // The start tells a caller that nothing was found, without a look at the label.
    EXPECT_EQ(convert::bitDepthIn("24bit").start, -1);
}

}  // namespace
