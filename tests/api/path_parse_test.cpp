// Parser::parsePath over the shipped model: a table of path shapes with the
// values each must give, where the spans point, and paths that are not paths
// at all. Skipped until the model directory exists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/parser.hpp"
#include "support/shipped_model.hpp"

namespace quorvanite {
namespace {

const std::string& modelDirectory = test::shippedModelDirectory;

// Without the model directory the parser stays null and SetUp skips each test, which is what lets
// the test bodies use the parser without a check of their own.
class PathParse : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (test::shippedModelPresent()) parser = new Parser(modelDirectory);
    }
    static void TearDownTestSuite() {
        delete parser;
        // Clearing the pointer matters when the suite runs again in one process: set-up assigns it
        // only if the model is present, so a stale value would get past the check in SetUp.
        parser = nullptr;
    }
    void SetUp() override {
        if (parser == nullptr) GTEST_SKIP() << "no model in " << modelDirectory;
    }
    static Parser* parser;
};
Parser* PathParse::parser = nullptr;

// Unset is not the same as zero: the specials row expects season 0, the film rows no season at
// all.
constexpr std::optional<std::int32_t> none = std::nullopt;

// One path and the values it must give. An empty group means the record must hold no group, and
// shape serves only to label failures.
struct PathCase {
    const char* shape;
    std::string_view path;
    std::string_view title;
    std::optional<std::int32_t> year;
    std::optional<std::int32_t> season;
    std::optional<std::int32_t> episode;  // or the absolute number of a name without another
    std::string_view group;
};

// Every origin with a span names the bytes of the path it came from.
void expectSpansInPath(const ParseResult& result, std::string_view path) {
    for (const FieldOrigin& origin : result.info.origins) {
        if (origin.begin < 0) continue;
        // These two stop the helper on failure, because substr throws when begin lies past the end
        // of the path. They leave only the helper, not the calling test.
        ASSERT_LE(origin.begin, origin.end) << fieldName(origin.field);
        ASSERT_LE(origin.end, static_cast<std::int32_t>(path.size())) << fieldName(origin.field);
        EXPECT_EQ(path.substr(static_cast<std::size_t>(origin.begin),
                              static_cast<std::size_t>(origin.end - origin.begin)),
                  origin.text)
            << fieldName(origin.field) << " in " << path;
    }
    for (const SegmentedSpan& span : result.analysis.spans) {
        EXPECT_GE(span.begin, 0);
        EXPECT_LE(span.begin, span.end);
        EXPECT_LE(span.end, static_cast<std::int32_t>(path.size()));
    }
}

TEST_F(PathParse, PathShapes) {
    // The rows differ in which part of the path holds each value. A hash as file name leaves the
    // values to the release folder, so 7f3a9c0d12.mkv still gives Some Show, season 3 and GRP. In
    // the rovers row the title comes from the folder, while episode 9 stands only in the file. The
    // ingot row expects the group in the file's lower case, but the rovers row, where the file has
    // the group in front, expects the folder's ROVERS.
    const std::vector<PathCase> cases = {
        {"posix library", "/data/tv/Some Show (2019)/Season 02/Some Show - S02E05 - Title.mkv", "Some Show", 2019,
         2, 5, ""},
        {"posix movie library", "/srv/media/Movies/Heat (1995)/Heat (1995).mkv", "Heat", 1995, none, none, ""},
        {"movie release in a library folder",
         "/volume1/video/Movies/The Matrix (1999)/The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv", "The Matrix",
         1999, none, none, "GROUP"},
        {"windows drive", "D:\\TV\\Fargo\\Season 3\\Fargo - 3x05 - The House of Special Purpose.mkv", "Fargo",
         none, 3, 5, ""},
        {"windows user videos", "C:\\Users\\Anna\\Videos\\Planet Earth II (2016)\\Planet Earth II - S01E02.mp4",
         "Planet Earth II", 2016, 1, 2, ""},
        {"unc share", "\\\\nas\\video\\Series\\Show\\Season 2\\show.s02e07.hdtv.x264-grp.mkv", "Show", none, 2, 7,
         "grp"},
        {"unc share with forward slashes", "//fileserver/share/movies/The Thing (1982)/The.Thing.1982.mkv",
         "The Thing", 1982, none, none, ""},
        {"relative path", "Show/Season 2/[Group] Show S2 - 08 [720p].mkv", "Show", none, 2, 8, "Group"},
        {"saison folder", "/data/tv/Lupin (2021)/Saison 1/Lupin - S01E04.mkv", "Lupin", 2021, 1, 4, ""},
        {"staffel folder", "/data/tv/Dark (2017)/Staffel 2/Dark - 03.mkv", "Dark", 2017, 2, 3, ""},
        {"S03 folder", "/data/tv/Better Call Saul/S04/Better.Call.Saul.S04E07.720p.WEB-DL-TBS.mkv",
         "Better Call Saul", none, 4, 7, "TBS"},
        {"specials folder", "/data/tv/The Simpsons/Specials/The Simpsons - S00E01.mkv", "The Simpsons", none, 0, 1,
         ""},
        {"bare episode label", "/tv/Breaking Bad/Season 1/Ep. 02 - Cat's in the Bag.mkv", "Breaking Bad", none, 1,
         2, ""},
        {"numbered episode label", "/tv/Sherlock/Season 2/02 - The Hounds of Baskerville.mkv", "Sherlock", none, 2,
         2, ""},
        {"season and episode only", "/media/Series/Bluey (2018)/Season 3/S03E13 - Dunny.mkv", "Bluey", 2018, 3, 13,
         ""},
        {"download folder with hashed file",
         "/downloads/complete/Some.Show.S03.1080p.WEB-DL.DDP5.1.H.264-GRP/7f3a9c0d12.mkv", "Some Show", none, 3,
         none, "GRP"},
        {"download folder with a long hash",
         "/share/Download/Shogun.2024.S01.1080p.WEB-DL-NTb/a3f19c0e7b2d4e6f8a1b3c5d7e9f0a2b.mkv", "Shogun", 2024, 1,
         none, "NTb"},
        {"episode release folder with hashed file",
         "/downloads/The.Last.of.Us.S01E03.2160p.WEB-DL.DDP5.1.HEVC-CMRG/e3a9f0c1d2b34567.mkv", "The Last of Us",
         none, 1, 3, "CMRG"},
        {"scene abbreviation", "/downloads/incomplete/Oppenheimer.2023.1080p.BluRay.x264-SPARKS/sparks-opp-1080p.mkv",
         "Oppenheimer", 2023, none, none, "SPARKS"},
        {"scene abbreviation of an episode",
         "/srv/torrents/complete/Twin.Peaks.S03.1080p.BluRay.x264-ROVERS/rovers-twinpeaks-s03e09-1080p.mkv",
         "Twin Peaks", none, 3, 9, "ROVERS"},
        {"sample in a sample folder",
         "/mnt/media/Movies/The.Matrix.1999.1080p.BluRay.x264-GRP/Sample/grp-matrix-sample.mkv", "The Matrix", 1999,
         none, none, "GRP"},
        {"dvd folder", "D:\\Movies\\Some Film (1995)\\VIDEO_TS\\VTS_01_1.VOB", "Some Film", 1995, none, none, ""},
        {"dvd menu file", "D:\\Movies\\Amelie (2001)\\VIDEO_TS\\VIDEO_TS.IFO", "Amelie", 2001, none, none, ""},
        {"blu-ray stream", "E:\\Films\\Inception.2010.1080p.BluRay.AVC.DTS-HD.MA.5.1-FGT\\BDMV\\STREAM\\00800.m2ts",
         "Inception", 2010, none, none, "FGT"},
        {"second disc of a set", "/srv/torrents/Pulp.Fiction.1994.DVDRip.XviD-SAPHiRE/CD2/saphire-pf-cd2.avi",
         "Pulp Fiction", 1994, none, none, "SAPHiRE"},
        {"subtitle in a subs folder", "/tv/Breaking.Bad.S01E02.720p.WEB-DL-NTb/Subs/English.srt", "Breaking Bad",
         none, 1, 2, "NTb"},
        {"numbered subtitle in a subs folder", "/downloads/Parasite.2019.1080p.BluRay.x264-FGT/Subs/2_English.srt",
         "Parasite", 2019, none, none, "FGT"},
        {"anime batch", "/anime/[SubsPlease] Dandadan (01-12) (1080p) [Batch]/[SubsPlease] Dandadan - 04 (1080p).mkv",
         "Dandadan", none, none, 4, "SubsPlease"},
        {"anime season folder", "/data/media/anime/Frieren/Season 1/Frieren - 15.mkv", "Frieren", none, 1, 15, ""},
        {"anime library with a group file",
         "//nas/video/anime/Mushishi/Season 1/[Coalgirls] Mushishi - 07 (1920x1080 Blu-Ray FLAC) [4C3F1A2B].mkv",
         "Mushishi", none, 1, 7, "Coalgirls"},
        {"release in a download folder", "/home/sam/Downloads/The.Bear.S03E04.1080p.WEB-DL.DDP5.1.H.264-FLUX.mkv",
         "The Bear", none, 3, 4, "FLUX"},
        {"release folder without a file", "/downloads/complete/Foundation.S02.2160p.WEB-DL.DV.HEVC-CRFW/",
         "Foundation", none, 2, none, "CRFW"},
        {"season folder without a file", "/srv/media/TV/Stranger Things/Season 4/", "Stranger Things", none, 4,
         none, ""},
        {"extras folder", "/srv/media/Movies/Alien (1979)/Featurettes/Making Of.mkv", "Alien", 1979, none, none, ""},
        {"lower-cased file under its release folder",
         "/srv/torrents/The.Wire.S01.720p.BluRay.x264-iNGOT/the.wire.s01e01.720p.bluray.x264-ingot.mkv", "The Wire",
         none, 1, 1, "ingot"},
        {"renamed file in a release folder", "/data/usenet/complete/Silo.S02E01.2160p.WEB-DL-FLUX/abc.mkv", "Silo",
         none, 2, 1, "FLUX"},
        {"bare title under a plain folder", "/media/movies/Westerns/Rio Bravo.mkv", "Rio Bravo", none, none, none,
         ""},
        {"url-encoded folders", "/home/user/Videos/Mad%20Max%20(2015)/Mad%20Max%20(2015).mkv", "Mad Max", 2015,
         none, none, ""},
        {"plus-encoded file", "/home/user/Videos/The+Expanse+S02E05+720p+WEB-DL-GRP.mkv", "The Expanse", none, 2, 5,
         "GRP"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + ": " + std::string(c.path));
        const ParseResult result = parser->parsePath(c.path);
        const ReleaseInfo& info = result.info;
        EXPECT_EQ(info.name, c.path);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.year, c.year);
        EXPECT_EQ(info.season, c.season);
        // Either number may hold the expected value, with the plain episode first. A row such as
        // Dandadan - 04, with no season, passes whether the 4 is read as an episode or as an
        // absolute number.
        EXPECT_EQ(info.episode ? info.episode : info.absoluteEpisode, c.episode);
        EXPECT_EQ(info.releaseGroup, c.group);
        expectSpansInPath(result, c.path);
    }
}

TEST_F(PathParse, ValuesFromAFolderPointIntoThatFolder) {
    // Folder and file both hold the title and the season, but only the folder holds the year, so
    // the offsets show which part each value came from.
    const std::string path = "/tv/Some Show (2019)/Season 02/Some Show - S02E05 - Title.mkv";
    const ParseResult result = parser->parsePath(path);
    const FieldOrigin* year = originOf(result.info, Field::year);
    ASSERT_NE(year, nullptr);
    // The year starts at byte 15: four bytes for /tv/ and eleven for Some Show, the space after it
    // and the opening bracket.
    EXPECT_EQ(year->begin, static_cast<std::int32_t>(path.find("2019")));
    EXPECT_EQ(year->text, "2019");
    const FieldOrigin* season = originOf(result.info, Field::season);
    ASSERT_NE(season, nullptr);
    // The file says S02 itself, so the season is the file's.
    EXPECT_EQ(season->begin, static_cast<std::int32_t>(path.find("S02")));
    const FieldOrigin* title = originOf(result.info, Field::title);
    ASSERT_NE(title, nullptr);
    // Some Show also stands at byte 4, in the folder. The last slash is at byte 30, so this bound
    // admits only the file's copy.
    EXPECT_GE(title->begin, static_cast<std::int32_t>(path.rfind('/')));

    // The file name is a bare hash, so the group must come from the folder. Each doubled backslash
    // is one byte in the path, which puts GRP at byte 28.
    const std::string hashed = "D:\\dl\\Show.S03.1080p.WEB-DL-GRP\\7f3a9c0d12.mkv";
    const ParseResult fromFolder = parser->parsePath(hashed);
    const FieldOrigin* group = originOf(fromFolder.info, Field::releaseGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->begin, static_cast<std::int32_t>(hashed.find("GRP")));
    const ParseResult underSeason = parser->parsePath("/tv/Show/Season 07/Show - 03.mkv");
    const FieldOrigin* seasonFolder = originOf(underSeason.info, Field::season);
    ASSERT_NE(seasonFolder, nullptr);
    // The origin covers the folder's whole label, not just the digits, and starts after the nine
    // bytes of /tv/Show/.
    EXPECT_EQ(seasonFolder->text, "Season 07");
    EXPECT_EQ(seasonFolder->begin, 9);
}

TEST_F(PathParse, TheFileNameWinsOverItsFolders) {
    // The folder says season 1 and a group; the file says season 2 and none.
    const ReleaseInfo info =
        parser->parsePath("/dl/Show.S01.1080p.WEB-DL-GRP/Show.S02E03.720p.HDTV.x264-OTHER.mkv").info;
    // Folder and file disagree on season, resolution and group, and the file's value is expected
    // for each. Episode 3 stands only in the file.
    EXPECT_EQ(info.season, 2);
    EXPECT_EQ(info.episode, 3);
    EXPECT_EQ(info.screenSize, ResolutionTier::p720);
    EXPECT_EQ(info.releaseGroup, "OTHER");
    // A season folder fills only a season the file leaves out.
    EXPECT_EQ(parser->parsePath("/tv/Show/Season 5/Show.S04E01.mkv").info.season, 4);
}

TEST_F(PathParse, StorageFoldersNeverGiveATitle) {
    // The first path ends in a hash with nothing but storage folders above it. The other four end
    // in a separator and so have no file name, which leaves only folders to read; a season folder
    // is no title either.
    for (const char* path : {"/mnt/media/downloads/complete/7f3a9c0d12.mkv", "D:\\Movies\\", "/home/alice/",
                             "\\\\nas\\share\\", "/volume1/Plex/TV Shows/Season 2/"}) {
        SCOPED_TRACE(path);
        const ReleaseInfo info = parser->parsePath(path).info;
        EXPECT_EQ(info.title, "");
        EXPECT_FALSE(info.hasTitle);
    }
}

TEST_F(PathParse, SlashIsASeparatorOnlyInPaths) {
    const ReleaseInfo name = parser->parse("Fate/Zero - 03 [1080p].mkv").info;
    EXPECT_NE(name.title.find("Fate"), std::string::npos) << name.title;
    // As a path the same text is a folder Fate holding a file Zero - 03, and the title must come
    // from the file alone.
    const ReleaseInfo path = parser->parsePath("Fate/Zero - 03 [1080p].mkv").info;
    EXPECT_EQ(path.title.find("Fate"), std::string::npos) << path.title;
}

TEST_F(PathParse, ANameWithoutFoldersReadsAsParseReadsIt) {
    // With no separator in the text there is no folder to add values, so both calls must agree.
    // For the origins only the count is compared.
    for (const char* name : {"The.Matrix.1999.1080p.BluRay.x264-GROUP.mkv",
                             "[SubsPlease] Sousou no Frieren - 05 (1080p) [ABCD1234].mkv"}) {
        const ReleaseInfo alone = parser->parse(name).info;
        const ReleaseInfo asPath = parser->parsePath(name).info;
        EXPECT_EQ(asPath.title, alone.title);
        EXPECT_EQ(asPath.year, alone.year);
        EXPECT_EQ(asPath.releaseGroup, alone.releaseGroup);
        EXPECT_EQ(asPath.origins.size(), alone.origins.size());
    }
}

TEST_F(PathParse, PathsThatAreNotPathsGiveValidResults) {
    std::string deep;
    // The 4096 folders come to 48042 bytes, so the file name in deepFile starts only at that
    // offset and must still be read.
    for (int i = 0; i < 4096; ++i) deep += "Folder " + std::to_string(i) + "/";
    std::string deepFile = deep + "Show.S01E02.720p-GRP.mkv";
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this folder is not well-formed text;
    // the file after it must still be read.
    std::string badFolder = "/tv/\xff\xfe(2019)/Season 1/Show - S01E02.mkv";
    const std::vector<std::string> paths = {"", "/", "////", "\\\\\\", "C:", "C:\\", "..", "../..", "./../",
                                            "/tv/Show/..", "/tv/../../Show.S01E02.mkv", deep, deepFile, badFolder,
                                            std::string("/tv/Sh\0w/x.mkv", 15), "/a/b/ ", " \t/x/ "};
    for (const std::string& path : paths) {
        // Cut to 80 bytes so that a failure does not print the very long paths; shorter ones are
        // shown whole.
        SCOPED_TRACE(path.substr(0, 80));
        const ParseResult result = parser->parsePath(path);
        // Unlike parse, parsePath keeps outer whitespace in the name: the entries with a trailing
        // space must come back unchanged.
        EXPECT_EQ(result.info.name, path);
        expectSpansInPath(result, path);
    }
    // The loop asks only for consistent results. These checks ask that the file name still gives
    // its values behind thousands of folders, malformed bytes or parent steps.
    EXPECT_EQ(parser->parsePath(deepFile).info.title, "Show");
    EXPECT_EQ(parser->parsePath(deepFile).info.season, 1);
    EXPECT_EQ(parser->parsePath(badFolder).info.title, "Show");
    EXPECT_EQ(parser->parsePath("/tv/../../Show.S01E02.mkv").info.title, "Show");
}

TEST_F(PathParse, EncodedNamesReadDecodedAndPointIntoTheGivenText) {
    // Each %20 is three given bytes for one decoded byte, so offsets into the decoded text would
    // drift by two with each space; the origins have to count in the given text.
    const std::string given = "Show%20Name%20S01E02%201080p.mkv";
    const ParseResult encoded = parser->parse(given);
    const ReleaseInfo plain = parser->parse("Show Name S01E02 1080p.mkv").info;
    EXPECT_EQ(encoded.info.name, given);
    EXPECT_EQ(encoded.info.title, plain.title);
    EXPECT_EQ(encoded.info.season, plain.season);
    EXPECT_EQ(encoded.info.episode, plain.episode);
    EXPECT_EQ(encoded.info.screenSize, plain.screenSize);
    expectSpansInPath(encoded, given);
    const FieldOrigin* title = originOf(encoded.info, Field::title);
    ASSERT_NE(title, nullptr);
    // The nine characters of the plain title come from eleven given bytes, and the origin quotes
    // the given ones.
    EXPECT_EQ(title->text, "Show%20Name");

    const ReleaseInfo plus = parser->parse("Show+Name+S01E02+1080p.mkv").info;
    EXPECT_EQ(plus.title, plain.title);
    EXPECT_EQ(plus.episode, plain.episode);
    // Dotted names keep their plus signs.
    const ParseResult dotted = parser->parse("Show.Name.S01E02.1080p.WEB-DL.DD+5.1.H.264-GRP");
    // The plus in DD+ belongs to the codec. Read as a space it would leave just DD, without the
    // sign that makes it DDP.
    EXPECT_EQ(dotted.info.audioCodec, "DDP");
}

}  // namespace
}  // namespace quorvanite
