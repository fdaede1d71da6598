/*
 * Checks the lookups for file extensions, streaming platforms, subtitle wording, software bitness
 * and checksums. It first tests the generated tables themselves, since a table out of order would
 * make lookups miss rows that are present. The remaining tests feed spellings to one group of
 * converters at a time. Rows that must be refused stand beside similar ones that must be accepted,
 * to mark where each rule ends.
 */
#include "convert/containers_platforms_subtitles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/generated/containers.hpp"
#include "convert/generated/platform_aliases.hpp"

namespace convert = quorvanite::convert;
using quorvanite::MediumKind;
using quorvanite::SubtitleFormat;

namespace {

// Both tables are searched by binary search.
TEST(GeneratedTables, SortedWithoutDuplicates) {
    const auto strictlyAscending = [](const auto& table) {
        // Looks for a neighbouring pair whose first key is not less than the second, which catches
        // duplicates as well as disorder. Reaching the end means there is no such pair.
        return std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                   return !(a.first < b.first);
               }) == table.end();
    };
    // The size is pinned, so a row gained or lost when the table is generated again fails here
    // until this number is changed too.
    EXPECT_EQ(convert::generated::containers.size(), 113u);
    EXPECT_TRUE(strictlyAscending(convert::generated::containers));
    EXPECT_EQ(convert::generated::platformAliases.size(), 40u);
    EXPECT_TRUE(strictlyAscending(convert::generated::platformAliases));
    // Every medium label other than "other" names a medium.
    for (const auto& [extension, medium] : convert::generated::containers) {
        // Compares two yes or no answers, so it fails both when a named medium is not understood
        // and when "other" gains one. It also looks up each row by its own key.
        EXPECT_EQ(convert::mediumOfContainer(extension) == MediumKind::none, medium == "other") << extension;
    }
}

TEST(Containers, MediumAndExtension) {
    EXPECT_EQ(convert::mediumOfContainer("mkv"), MediumKind::video);
    EXPECT_EQ(convert::mediumOfContainer("MKV"), MediumKind::video);
    EXPECT_EQ(convert::mediumOfContainer("cbz"), MediumKind::comic);
    EXPECT_EQ(convert::mediumOfContainer("m4b"), MediumKind::audiobook);
    EXPECT_EQ(convert::mediumOfContainer("srt"), MediumKind::subtitle);
    EXPECT_EQ(convert::mediumOfContainer("nfo"), MediumKind::none);
    EXPECT_EQ(convert::mediumOfContainer("xyz"), MediumKind::none);
    EXPECT_EQ(convert::mediumOfContainer(""), MediumKind::none);

    struct Case {
        std::string text;
        std::string value;
    };
    // The part after the last dot decides: "Movie.2020.mkv" gives "mkv", while "mkv." has nothing
    // after its dot and gives "". Spaces are trimmed at the ends but not removed inside, so "m k
    // v" fails.
    const Case cases[] = {
        {"mkv", "mkv"},  {"MKV", "mkv"},           {"Movie.2020.mkv", "mkv"},
        {".mkv", "mkv"}, {" .Flac ", "flac"},      {"nfo", ""},
        {"mkv.", ""},    {"abcdefghij", ""},       {"m k v", ""},
        {"", ""},        {"appimage", "appimage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::containerValue(c.text), c.value) << c.text;
    }
}

TEST(Platforms, AliasesAndUnknownTags) {
    struct Case {
        std::string text;
        std::string value;
    };
    // A tag without an alias comes back as a tag of its own, as "A.B" does, and "B-Global" is only
    // upper-cased. "iP" keeps its small i however it was written.
    const Case cases[] = {
        {"Amazon", "AMZN"}, {"Disney+", "DSNP"}, {"B-Global", "B-GLOBAL"},
        {"iPlayer", "iP"},  {"IP", "iP"},        {"i.P", "iP"},
        {"hulu", "HULU"},   {"A.B", "A.B"},      {" Apple TV ", "ATVP"},
        {"Netflix", "NF"},  {"NF", "NF"},        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::platformValue(c.text), c.value) << c.text;
    }
}

TEST(Subtitles, FormatAndFlags) {
    struct Case {
        std::string text;
        SubtitleFormat format;
    };
    // Related names share one format: "idx" belongs to vobsub, "SUP" to pgs and "ssa" to ass. A
    // language alone states no format.
    const Case cases[] = {
        {"VobSub", SubtitleFormat::vobsub}, {"idx", SubtitleFormat::vobsub},
        {"PGS", SubtitleFormat::pgs},       {"SUP", SubtitleFormat::pgs},
        {"srt", SubtitleFormat::srt},       {"WebVTT", SubtitleFormat::vtt},
        {"smi", SubtitleFormat::smi},       {"ssa", SubtitleFormat::ass},
        {"ASS", SubtitleFormat::ass},       {"", SubtitleFormat::none},
        {"English", SubtitleFormat::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::subtitleFormatValue(c.text), c.format) << c.text;
    }

    // Counts, brackets and separators may surround the subtitle word without changing the answer.
    for (const char* text : {"SRT", "2xSRT", "Soft.Subs", "CC", "[SUBS]", "subtitles", "SRTx2", " PGS "}) {
        EXPECT_TRUE(convert::statesSubtitlesOnly(text)) << text;
    }
    // "English.SRT" also names a language, so it does not speak of subtitles only.
    for (const char* text : {"English.SRT", "", "ENG"}) {
        EXPECT_FALSE(convert::statesSubtitlesOnly(text)) << text;
    }
    // Either a word for several or a count above one will do.
    for (const char* text : {"Multi-Subs", "SRTx3", "MultiSub", "Dual.Subs", "MSubs", "Multi2"}) {
        EXPECT_TRUE(convert::statesSeveralSubtitles(text)) << text;
    }
    // "Multi" alone could refer to something else, and "SRTx1" states a single track.
    for (const char* text : {"Multi", "SRT", "SRTx1", ""}) {
        EXPECT_FALSE(convert::statesSeveralSubtitles(text)) << text;
    }
    for (const char* text : {"x64", "32bit", "64-Bit", "x86", "x86_64"}) {
        EXPECT_TRUE(convert::statesSoftwareBitness(text)) << text;
    }
    // "x265" looks like "x64" or "x86" but is a codec, and "10bit" is a depth of colour.
    for (const char* text : {"x265", "10bit", ""}) {
        EXPECT_FALSE(convert::statesSoftwareBitness(text)) << text;
    }
}

TEST(Checksum, EightHexDigitsWithSeparators) {
    // Brackets, dashes, underscores and spaces are not counted: "{dead-beef}" still has exactly
    // eight hex digits.
    for (const char* text : {"[A1B2C3D4]", "(deadbeef)", "DEADBEEF", "{dead-beef}", "dead_beef "}) {
        EXPECT_TRUE(convert::isChecksum(text)) << text;
    }
    // Seven digits, nine digits and a letter beyond F all fail, and so does text after the closing
    // bracket.
    for (const char* text : {"A1B2C3D", "A1B2C3D4E", "A1B2C3G4", "[A1B2C3D4]x", "", "[]"}) {
        EXPECT_FALSE(convert::isChecksum(text)) << text;
    }
}

}  // namespace
