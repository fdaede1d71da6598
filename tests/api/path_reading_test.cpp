// The text-only pieces of path parsing: cutting a path into parts, what one
// folder or file name says on its own, and decoding encoded names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/encoded_name.hpp"
#include "paths/folder_words.hpp"
#include "paths/path_names.hpp"
#include "paths/path_parts.hpp"

namespace quorvanite {
namespace {

// One row of the SplitPath table. The views point into string literals, so they stay valid for the
// whole test. An unset file means the path ends in a folder, which is a different result from a
// file with an empty name.
struct SplitCase {
    std::string_view path;
    std::vector<std::string_view> folders;
    std::optional<std::string_view> file;
    // How many of the folders carry the root flag, not which ones. A drive such as C: counts one,
    // a network host and its share count two, and a single leading slash counts none.
    std::size_t roots;
};

TEST(SplitPath, PartsOffsetsAndRoots) {
    // The dot rows fix how ".." works: it drops the folder before it, is ignored when nothing is
    // left to drop, and never removes a root, so "C:\..\x.mkv" keeps "C:". In "/a/b/.." the result
    // has no file, because the last part was a step up. Blanks around a part are cut off, and a
    // slash inside a title still splits it, as in "Fate/Zero - 01.mkv".
    const std::vector<SplitCase> cases = {
        {"/data/tv/Show/x.mkv", {"data", "tv", "Show"}, "x.mkv", 0},
        {"C:\\Movies\\Film (1999)\\film.mkv", {"C:", "Movies", "Film (1999)"}, "film.mkv", 1},
        {"\\\\nas\\share\\Show\\x.mkv", {"nas", "share", "Show"}, "x.mkv", 2},
        {"//nas/share/x.mkv", {"nas", "share"}, "x.mkv", 2},
        {"Show/Season 2/x.mkv", {"Show", "Season 2"}, "x.mkv", 0},
        {"mixed\\and/slashes\\x.mkv", {"mixed", "and", "slashes"}, "x.mkv", 0},
        {"/a/b/", {"a", "b"}, std::nullopt, 0},
        {"/a/b/..", {"a"}, std::nullopt, 0},
        {"./a/../b.mkv", {}, "b.mkv", 0},
        {"/a/../../b/c.mkv", {"b"}, "c.mkv", 0},
        {"C:\\..\\x.mkv", {"C:"}, "x.mkv", 1},
        {"////", {}, std::nullopt, 0},
        {"", {}, std::nullopt, 0},
        {"C:", {"C:"}, std::nullopt, 1},
        {"\\\\nas", {"nas"}, std::nullopt, 1},
        {"  / a / b.mkv  ", {"a"}, "b.mkv", 0},
        {"Fate/Zero - 01.mkv", {"Fate"}, "Zero - 01.mkv", 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        const PathLayout layout = splitPath(c.path);
        std::vector<std::string_view> folders;
        std::size_t roots = 0;
        for (const PathPart& part : layout.folders) {
            folders.push_back(part.text);
            roots += part.root ? 1 : 0;
            // The offset must lead back to the same text in the path as given, so it has to count
            // the blanks that were trimmed. In "  / a / b.mkv  " the folder "a" sits at offset 4
            // and the file at offset 8.
            EXPECT_EQ(c.path.substr(static_cast<std::size_t>(part.offset), part.text.size()), part.text);
        }
        EXPECT_EQ(folders, c.folders);
        EXPECT_EQ(roots, c.roots);
        // Fatal on a mismatch, because the checks below read both optionals and reading an empty
        // one is undefined.
        ASSERT_EQ(layout.file.has_value(), c.file.has_value());
        if (layout.file) {
            EXPECT_EQ(layout.file->text, *c.file);
            EXPECT_EQ(c.path.substr(static_cast<std::size_t>(layout.file->offset), layout.file->text.size()),
                      *c.file);
        }
    }
}

// Builds f0/ to f4095/ and a file behind them. A fixed limit on the number of folders would show
// up in the count, and a changed order in the last folder.
TEST(SplitPath, ManyFoldersAreKeptInOrder) {
    std::string path;
    for (int i = 0; i < 4096; ++i) path += "f" + std::to_string(i) + "/";
    path += "x.mkv";
    const PathLayout layout = splitPath(path);
    // Must be fatal: back() on an empty vector is undefined.
    ASSERT_EQ(layout.folders.size(), 4096u);
    EXPECT_EQ(layout.folders.back().text, "f4095");
    EXPECT_EQ(layout.file->text, "x.mkv");
}

TEST(SeasonOfFolder, SeasonWordsAndSpecials) {
    // The season word and its number must make up the whole folder name, so "Show S03" and
    // "S03E01" give nothing, and neither does a range such as "Seasons 1-3". An empty result is
    // not the same as 0, which is the season that "Specials" stands for.
    const std::vector<std::pair<std::string_view, std::optional<std::int32_t>>> cases = {
        {"Season 07", 7},  {"season.2", 2},   {"Saison 6", 6},    {"Staffel 2", 2},  {"Series 4", 4},
        {"Temporada 3", 3}, {"S03", 3},       {"s1", 1},          {"Specials", 0},   {"Season_10", 10},
        {"Show", {}},      {"Season", {}},    {"Show S03", {}},   {"S03E01", {}},    {"2019", {}},
        {"Seasons 1-3", {}}, {"Extras", {}},
    };
    for (const auto& [folder, season] : cases) EXPECT_EQ(seasonOfFolder(folder), season) << folder;
}

TEST(FolderRole, StorageDiscSubtitleAndExtraFolders) {
    // Letter case and the choice of space or underscore make no difference ("TV Shows",
    // "tv_shows"), and a number may follow some words, as in "volume1" or "Disc 2". A folder of
    // digits alone counts as storage, but digits inside a longer name do not make it so: "Movies
    // 1999 collection" stays named.
    const std::vector<std::pair<std::string_view, FolderRole>> cases = {
        {"downloads", FolderRole::storage}, {"Complete", FolderRole::storage}, {"TV Shows", FolderRole::storage},
        {"tv_shows", FolderRole::storage},  {"volume1", FolderRole::storage},  {"Plex", FolderRole::storage},
        {"NAS", FolderRole::storage},       {"mnt", FolderRole::storage},      {"1234", FolderRole::storage},
        {"home", FolderRole::home},         {"Users", FolderRole::home},       {"VIDEO_TS", FolderRole::disc},
        {"BDMV", FolderRole::disc},         {"STREAM", FolderRole::disc},      {"CD1", FolderRole::disc},
        {"Disc 2", FolderRole::disc},       {"Subs", FolderRole::subtitles},   {"Subtitles", FolderRole::subtitles},
        {"Sample", FolderRole::extras},     {"Featurettes", FolderRole::extras},
        {"Breaking Bad", FolderRole::named}, {"Show (2005)", FolderRole::named},
        {"Some.Show.S03.1080p.WEB-DL.DDP5.1.H.264-GRP", FolderRole::named}, {"Movies 1999 collection", FolderRole::named},
    };
    for (const auto& [folder, role] : cases) EXPECT_EQ(folderRole(folder), role) << folder;
    // Runs the word table through its own lookup, so a word added there is tested without a new
    // row here. It also catches a word listed twice with different roles, since one lookup can
    // match only one of them.
    for (const FolderWord& word : folderWords()) EXPECT_EQ(folderRole(word.word), word.role) << word.word;
}

TEST(FileStem, KnownExtensionsOnly) {
    EXPECT_EQ(fileStem("Show.S01E02.mkv"), "Show.S01E02");
    EXPECT_EQ(fileStem("VTS_01_1.VOB"), "VTS_01_1");
    EXPECT_EQ(fileStem("English.srt"), "English");
    // The text after the last dot is not a known extension here. Cutting at that dot anyway would
    // turn the audio tag DD5.1 into DD5.
    EXPECT_EQ(fileStem("Show.S01E02.720p.WEB-DL.DD5.1"), "Show.S01E02.720p.WEB-DL.DD5.1");
}

TEST(ThinName, NamesThatSayTooLittle) {
    // Several rows fix which reading wins. "grp-show-1080p" is an abbreviation, but with "sample"
    // at the end the same shape becomes a sample, while "Samples of Life" is an ordinary title. An
    // episode label has to come first: "S03E13 - Dunny" is thin, "Some Show - S02E05 - Title" is
    // not. "05x16" reads as season and episode, but the frame size in "1920x1080 Show" must not.
    const std::vector<std::pair<std::string_view, ThinName>> cases = {
        {"7f3a9c0d12", ThinName::hash},
        {"a3f19c0e7b2d4e6f8a1b3c5d7e9f0a2b", ThinName::hash},
        {"123e4567-e89b-12d3-a456-426614174000", ThinName::hash},
        {"grp-show-1080p", ThinName::abbreviation},
        {"rovers-twinpeaks-s03e09-1080p", ThinName::abbreviation},
        {"sample", ThinName::sample},
        {"grp-show-sample", ThinName::sample},
        {"Show.2010.720p.sample", ThinName::sample},
        {"VTS_01_1", ThinName::discFile},
        {"VIDEO_TS", ThinName::discFile},
        {"00800", ThinName::discFile},
        {"Ep. 02 - Title", ThinName::episodeLabel},
        {"Episode 3 - Title", ThinName::episodeLabel},
        {"02 - Title", ThinName::episodeLabel},
        {"S03E13 - Dunny", ThinName::episodeLabel},
        {"05x16 - Felina", ThinName::episodeLabel},
        {"1920x1080 Show", ThinName::no},
        {"English", ThinName::language},
        {"2_English", ThinName::language},
        {"eng.forced", ThinName::language},
        {"Show.S01E02.720p.HDTV.x264-GRP", ThinName::no},
        {"Some Show - S02E05 - Title", ThinName::no},
        {"[Group] Show - 08 [720p]", ThinName::no},
        {"2012.2009.1080p.BluRay", ThinName::no},
        {"Heat (1995)", ThinName::no},
        {"Samples of Life", ThinName::no},
    };
    for (const auto& [stem, thin] : cases) EXPECT_EQ(thinName(stem), thin) << stem;
}

TEST(DecodedName, PercentAndPlusForms) {
    struct Case {
        std::string_view given;
        std::optional<std::string_view> decoded;
    };
    // A plus sign turns into a space only where the whole name is written that way, and an escaped
    // plus stays a plus: "Show+Name%2B+S01" gives "Show Name+ S01". One bad escape, or a result
    // that is not clean text, rejects the whole name instead of decoding part of it.
    const std::vector<Case> cases = {
        {"Show%20Name%20S01E02%201080p.mkv", "Show Name S01E02 1080p.mkv"},
        {"Caf%C3%A9%20Society", "Caf\u00e9 Society"},
        {"Show+Name+S01E02+1080p", "Show Name S01E02 1080p"},
        {"Show+Name%2B+S01", "Show Name+ S01"},
        {"Show Name%20S01", std::nullopt},              // has a space: written as it stands
        {"Show%FF%FEName", std::nullopt},               // decodes to broken UTF-8
        {"Show%00Name", std::nullopt},                  // decodes to a NUL
        {"Show%2GName", std::nullopt},                  // no escape
        {"100%", std::nullopt},
        {"Show.DD+5.1.H.264", std::nullopt},            // '+' is part of a tag
        {"Show.Name.S01.HDR10+.DV+.mkv", std::nullopt},
        {"Show_Name+S01+E02", std::nullopt},
        {"Plain.Name.S01E02", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::optional<DecodedName> decoded = decodedName(c.given);
        ASSERT_EQ(decoded.has_value(), c.decoded.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->text, *c.decoded);
        // One entry for each decoded byte and one more for the end, so that an exclusive end
        // offset can be looked up like any other position.
        ASSERT_EQ(decoded->givenOffset.size(), decoded->text.size() + 1);
        // The extra entry is the length of the given text. For "Caf%C3%A9%20Society" the decoded
        // text has 13 bytes, so there are 14 entries and the last one is 19.
        EXPECT_EQ(decoded->givenOffset.back(), static_cast<std::int32_t>(c.given.size()));
    }
}

// Fills a result by hand with offsets into the decoded text, then checks that pointIntoGiven
// rewrites them for the encoded text. Each %20 takes three bytes where the decoded name has one,
// so positions shift by two after each escape.
TEST(DecodedName, SpansGoBackOntoTheGivenText) {
    const std::string given = "Show%20Name%20S01E02";
    const std::optional<DecodedName> decoded = decodedName(given);
    ASSERT_TRUE(decoded);
    ParseResult result;
    FieldOrigin title;
    title.field = Field::title;
    title.begin = 0;
    title.end = 9;  // "Show Name"
    title.text = "Show Name";
    FieldOrigin marker;
    marker.field = Field::season;
    marker.begin = 10;
    marker.end = 16;  // "S01E02"
    // A verdict about the whole name, with no place in the text. Its begin must come out as -1, so
    // it cannot be looked up in givenOffset like the others.
    FieldOrigin verdict;
    verdict.field = Field::contentKind;
    result.info.origins = {title, marker, verdict};
    result.analysis.spans = {SegmentedSpan{SpanType::main, "MAIN", 0, 9, 1.0f}};
    // Has to run after the origins and spans are filled in, as it changes those already in the
    // result.
    pointIntoGiven(result, *decoded, given);
    EXPECT_EQ(result.info.name, given);
    EXPECT_EQ(result.info.origins[0].begin, 0);
    // Decoded end 9 moves past one escape and becomes 11. The marker lies behind two escapes, so
    // its 10 to 16 becomes 14 to 20.
    EXPECT_EQ(result.info.origins[0].end, 11);
    // The text is cut anew from the given name, so the escape shows in it again.
    EXPECT_EQ(result.info.origins[0].text, "Show%20Name");
    EXPECT_EQ(result.info.origins[1].begin, 14);
    EXPECT_EQ(result.info.origins[1].end, 20);
    EXPECT_EQ(result.info.origins[1].text, "S01E02");
    EXPECT_EQ(result.info.origins[2].begin, -1);
    EXPECT_EQ(result.analysis.spans[0].end, 11);
}

}  // namespace
}  // namespace quorvanite
