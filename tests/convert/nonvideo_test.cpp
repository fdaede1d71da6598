/*
 * Checks the readers for names of music, books, software, games and comics. They take a piece of
 * text and return the credit, version, platform or number found in it, with an empty value where
 * there is none. Each test is a table of inputs and expected values, and the input is printed when
 * a check fails. Texts that only look like a match stand beside the real ones, so loosening a
 * pattern tends to break a row.
 */
#include "convert/nonvideo.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace convert = quorvanite::convert;

namespace {

// Shared by the artist and the author tests. Two empty fields mean that no credit was read, while
// an empty person beside a filled work means that only the work was recognized.
struct CreditCase {
    std::string_view title;
    std::string_view person;
    std::string_view work;
};

TEST(NonVideoReaders, ArtistAndAlbum) {
    // A dash inside a name must not split it when a spaced dash follows: "Aztec Two-Step - Naked"
    // divides at the second dash. Dots and underscores turn into spaces, yet "E.M.D." keeps its
    // dots. Trailing release details such as "-NMR" or "(Deluxe Edition)" are left out of the
    // album.
    const CreditCase cases[] = {
        {"Artist_Name-Album_Name", "Artist Name", "Album Name"},
        {"Artist.Name-Album.Name", "Artist Name", "Album Name"},
        {"Aztec Two-Step - Naked", "Aztec Two-Step", "Naked"},
        {"Shinedown-Us and Them-NMR", "Shinedown", "Us and Them"},
        {"E.M.D.-Baby_Goodbye_(at_Melodifestivalen_Final_2009)", "E.M.D.", "Baby Goodbye"},
        {"VA_-_100_Percent_Hardstyle__Selected_by_Zenith_DJ", "VA", "100 Percent Hardstyle"},
        {"Various Artists - No New York", "VA", "No New York"},
        {"Childish Gambino - Awaken, My Love Album", "Childish Gambino", "Awaken, My Love"},
        {"Urban_Psycho_Resistance-To_Hate_and_Forget-10_inch-EP", "Urban Psycho Resistance",
         "To Hate and Forget"},
        {"Little Mix - Salute (Deluxe Edition)", "Little Mix", "Salute"},
        {"Album Without Artist", "", ""},
        {"X-Men Soundtracks", "", ""},
        {"Detective-Conan-656 Site", "", ""},
    };
    for (const CreditCase& c : cases) {
        const convert::Credit credit = convert::artistAndAlbum(c.title);
        EXPECT_EQ(credit.person.value, c.person) << c.title;
        EXPECT_EQ(credit.work.value, c.work) << c.title;
        // The offsets refer to the original title, not to the rewritten value: "Various Artists"
        // becomes "VA", so the length of the value says nothing about the span. At least one byte
        // must separate the person from the work. Without a person the offsets are not checked.
        if (credit.person.found()) {
            EXPECT_LT(credit.person.end, credit.work.begin) << c.title;
            EXPECT_LE(credit.work.end, c.title.size()) << c.title;
        }
    }
}

TEST(NonVideoReaders, AuthorAndWork) {
    // The last "by" divides the work from its author, so "Stand by Me by Stephen King" keeps
    // "Stand by Me" whole. A publisher in front of the dash is dropped rather than taken for an
    // author.
    const CreditCase cases[] = {
        {"City of Bones by Cassandra Clare", "Cassandra Clare", "City of Bones"},
        {"Stand by Me by Stephen King", "Stephen King", "Stand by Me"},
        {"Imaginary Obligations by F. M. Colby", "F. M. Colby", "Imaginary Obligations"},
        {"Author Name - The Title", "Author Name", "The Title"},
        {"Author.Name.-.The.Title", "Author Name", "The Title"},
        {"Packt.-.Mastering.Go", "", "Mastering Go"},
        {"No.Starch.Press.-.The.Linux.Command.Line", "", "The Linux Command Line"},
        {"A Title Alone", "", ""},
    };
    for (const CreditCase& c : cases) {
        const convert::Credit credit = convert::authorAndWork(c.title);
        EXPECT_EQ(credit.person.value, c.person) << c.title;
        EXPECT_EQ(credit.work.value, c.work) << c.title;
    }
}

TEST(NonVideoReaders, Versions) {
    // Here the whole text is the candidate. A leading year is dropped from "2024.25.1.0.77" but
    // stays in "2024.1", and a lone "2019" is no version.
    const std::pair<std::string_view, std::string_view> values[] = {
        {"v1.2.3", "1.2.3"},
        {"V2.20", "2.20"},
        {"16.0.5", "16.0.5"},
        {"21H2", "21H2"},
        {"Build 1234", "1234"},
        {"v0.90692", "0.90692"},
        {"2024.25.1.0.77", "25.1.0.77"},
        {"2024.1", "2024.1"},
        {"1080p", ""},
        {"Portable", ""},
        {"2019", ""},
    };
    for (const auto& [text, version] : values) EXPECT_EQ(convert::versionValue(text), version) << text;

    // Here the version sits somewhere inside a title. "Windows 10 21H2" must give "21H2" and not
    // the bare 10.
    const std::pair<std::string_view, std::string_view> inside[] = {
        {"Product.2024.25.1.0.77", "25.1.0.77"},
        {"Title Update v1.1.0", "1.1.0"},
        {"Windows 10 21H2", "21H2"},
        {"Half Life", ""},
    };
    for (const auto& [text, version] : inside) EXPECT_EQ(convert::versionIn(text).value, version) << text;
}

TEST(NonVideoReaders, PlatformsAndArchitectures) {
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"NSW", "Switch", ""},       {"PS4", "PS4", ""},     {"XBOX360", "Xbox 360", ""},
        {"Wii", "Wii", ""},          {"MacOS", "macOS", ""}, {"Linux", "Linux", ""},
        {"WiN64", "Windows", "x64"}, {"x64", "", "x64"},     {"ARM64", "", "ARM64"},
        {"(x86)", "", "x86"},        {"AMZN", "", ""},       {"iOS", "iOS", ""},
    };
    // Both readers see the same text and answer independently: "WiN64" gives a platform and an
    // architecture, "x64" only the latter.
    for (const auto& [text, device, architecture] : cases) {
        EXPECT_EQ(convert::devicePlatformValue(text), device) << text;
        EXPECT_EQ(convert::architectureValue(text), architecture) << text;
    }
}

TEST(NonVideoReaders, WorkNumbers) {
    struct Case {
        std::string_view text;
        // An empty optional means that the number is not named, which the comparisons below keep
        // distinct from a number 0.
        std::optional<int> volume, issue, chapter;
    };
    const Case cases[] = {
        {"#026", {}, 26, {}},
        {"No.26", {}, 26, {}},
        {"Issue 1", {}, 1, {}},
        {"Vol.03", 3, {}, {}},
        {"v01", 1, {}, {}},
        {"Bd.2", 2, {}, {}},
        {"Tome 4", 4, {}, {}},
        {"第3巻", 3, {}, {}},
        {"Ch.0001", {}, {}, 1},
        {"Vol.05 No.130", 5, 130, {}},
        {"v02 c015", 2, {}, 15},
        {"Title - c1001 (v98)", 98, {}, 1001},
        {"Title Without Numbers", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // One call fills all three numbers, in whatever order the text has them: "Title - c1001
        // (v98)" gives volume 98 and chapter 1001. Leading zeros do not count, so "Ch.0001" is
        // chapter 1.
        const convert::WorkNumbers numbers = convert::workNumbersIn(c.text);
        EXPECT_EQ(numbers.volume, c.volume) << c.text;
        EXPECT_EQ(numbers.issue, c.issue) << c.text;
        EXPECT_EQ(numbers.chapter, c.chapter) << c.text;
    }
}

TEST(NonVideoReaders, TitleBeforeReleaseWords) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Teeworlds_EUR", "Teeworlds"},
        {"Game Title Update", "Game Title"},
        {"Game.Title.eShop", "Game.Title"},
        {"Game Title", "Game Title"},
        {"Update", "Update"},  // a title that is only the word stays
    };
    // The function returns how many bytes of the title to keep, and the separator before the
    // release word goes too: "Teeworlds_EUR" gives 9. The kept part is not rewritten, so
    // "Game.Title" retains its dot.
    for (const auto& [title, kept] : cases)
        EXPECT_EQ(title.substr(0, convert::titleBeforeReleaseWords(title)), kept) << title;
}

}  // namespace
