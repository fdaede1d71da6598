/*
 * Checks how spellings of audio codecs, channel layouts, audio profiles and sample depths are
 * turned into canonical labels or a yes or no. Each test runs a table of texts through one
 * converter and prints the text when a row fails. Text that a converter does not recognise as its
 * own kind gives an empty label or false, which keeps codecs, profiles and video bit depths apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/audio.hpp"

namespace convert = quorvanite::convert;

namespace {

struct TextCase {
    std::string text;
    std::string value;
};

TEST(AudioCodecValue, NamesTheCodecBeforeAtmos) {
    // Atmos is the answer only when no codec stands beside it. Letter case, outer spaces and a
    // track count such as "2xAAC" do not matter, and "DTS-HD" without "MA" still gives "DTS-HD
    // MA".
    const TextCase cases[] = {
        {"TrueHD.Atmos.7.1", "TrueHD"},
        {"Atmos", "Atmos"},
        {" atmos ", "Atmos"},
        {"THD", "TrueHD"},
        {"DTS-HD.MA.5.1", "DTS-HD MA"},
        {"DTS-HD", "DTS-HD MA"},
        {"DTS-X", "DTS:X"},
        {"DTS", "DTS"},
        {"DD+5.1", "DDP"},
        {"DDP", "DDP"},
        {"EAC3", "DDP"},
        {"AC3", "DD"},
        {"DD5.1", "DD"},
        {"DD", "DD"},
        {"AAC2.0", "AAC"},
        {"2xAAC", "AAC"},
        {"AAC x2", "AAC"},
        {"ACC", "AAC"},
        {"FLAC", "FLAC"},
        {"Opus", "OPUS"},
        {"Ogg", "VORBIS"},
        {"ALAC", "ALAC"},
        {"LPCM", "PCM"},
        {"WAV", "PCM"},
        {"MP3", "MP3"},
        {"WMA", "WMA"},
        {"APE", "APE"},
        {"MP2", "MP2"},
        {"Unknown", ""},
        {"", ""},
        {"5.1", ""},
        // Trailing digits the layout rules leave are shed one at a time.
        {"DD2", "DD"},
        {"APE1", "APE"},
        {"WAV24", "PCM"},
        {"XY9", ""},
        {"Atmos.DD2", "DD"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(convert::audioCodecValue(c.text), c.value) << c.text;
    }
}

// Shedding stops after 32 digits, so a long run of digits costs little.
TEST(AudioCodecValue, ShedsAtMostThirtyTwoDigits) {
    // All 32 digits are shed and "DD" is left.
    EXPECT_EQ(convert::audioCodecValue("DD" + std::string(32, '1')), "DD");
    // One digit more than the limit: "DD1" is left, which names no codec.
    EXPECT_EQ(convert::audioCodecValue("DD" + std::string(33, '1')), "");
    // The answer would be empty in any case; the length is what this row exercises.
    EXPECT_EQ(convert::audioCodecValue("AB" + std::string(16000, '9')), "");
}

TEST(AudioChannelsValue, CanonicalLayouts) {
    // A plain count is read as a layout with its bass channel included: 6, "6CH" and "6.0" all
    // give 5.1, and 8 gives 7.1. A lone 1 stays "1", and "CH" without a number gives nothing.
    const TextCase cases[] = {
        {"5.1", "5.1"},  {"6CH", "5.1"},       {"8ch", "7.1"},       {"2", "2.0"}, {"7 1", "7.1"},
        {"7_1", "7.1"},  {"6.0", "5.1"},       {"8.0", "7.1"},       {"6", "5.1"}, {"8", "7.1"},
        {"1", "1"},      {"STEREO", "STEREO"}, {"stereo", "STEREO"}, {"CH", ""},   {"", ""},
        {"2.0.", "2.0"}, {"5.1ch", "5.1"},     {"C", "C"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(convert::audioChannelsValue(c.text), c.value) << c.text;
    }
}

TEST(AudioProfileValue, ProfilesOnly) {
    // "TrueHD" is a codec and not a profile, so it gives nothing here.
    const TextCase cases[] = {
        {"Dolby Atmos", "Atmos"}, {"DTS:X", "DTS:X"}, {"DTS-X", "DTS:X"}, {"Auro 3D", "Auro-3D"},
        {"AURO", "Auro-3D"},      {"TrueHD", ""},     {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(convert::audioProfileValue(c.text), c.value) << c.text;
    }
}

TEST(StatesAudioSampleDepth, BitsAndRates) {
    // Either a bit depth or a depth and rate pair such as "16-44" is enough, with or without
    // units.
    for (const char* text : {"24bit", "16-44", "24-96", "24bit 96kHz", "24 Bits", "32bit", "16Bit-48kHz"}) {
        EXPECT_TRUE(convert::statesAudioSampleDepth(text)) << text;
    }
    // 8 and 10 bits are left to the video bit depth, a bare "24" is too vague, and "1624bit" must
    // not match on its last digits.
    for (const char* text : {"10bit", "8bit", "", "24", "1624bit", "24-100"}) {
        EXPECT_FALSE(convert::statesAudioSampleDepth(text)) << text;
    }
}

}  // namespace
