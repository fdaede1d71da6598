// The fields of music, books, comics, software and games read from the spans
// the segmenter gives such names today, with the origin of each value; and the
// content kind that the name's words state over the verdict.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "mapping/mapping_fixture.hpp"

using namespace quorvanite;
using namespace mapping_fixture;

namespace {

ReleaseInfo mappedAs(std::string_view name, std::initializer_list<Piece> pieces, std::string kind) {
    Analysis analysis = analysisOf(name, pieces);
    setVerdict(analysis.contentKindVerdict, std::move(kind), 0.99f);
    return model::releaseInfoFromAnalysis(name, analysis);
}

std::string originText(const ReleaseInfo& info, Field field) {
    const FieldOrigin* origin = originOf(info, field);
    return origin != nullptr ? origin->text : "<none>";
}

// One span holds both names, so the dash inside it has to part them. The title is then put
// together again from the cleaned halves, with " - " between them.
TEST(NonVideoMapping, ArtistAndAlbumFromTheMainSpan) {
    const ReleaseInfo info = mappedAs("Artist_Name-Album_Name-(CAT123)-WEB-2019-GRP",
                                      {{SpanType::main, "Artist_Name-Album_Name"},
                                       {SpanType::other, "(CAT123)"},
                                       {SpanType::sourceType, "WEB"},
                                       {SpanType::year, "2019"},
                                       {SpanType::releaseGroup, "GRP"}},
                                      "music");
    EXPECT_EQ(info.artist, "Artist Name");
    EXPECT_EQ(info.album, "Album Name");
    EXPECT_EQ(info.title, "Artist Name - Album Name");
    // The origin keeps the characters as the name writes them, underscores included, while the
    // field above has spaces in their place.
    EXPECT_EQ(originText(info, Field::artist), "Artist_Name");
    EXPECT_EQ(originText(info, Field::album), "Album_Name");
    EXPECT_EQ(info.hdr, "");  // a music release states no HDR format
}

// Three ways a book name can state its work: "title by author" in one span, author and title in
// separate spans, and words before a dash that are no author. In the last row "Packt" must end up
// in neither field, which leaves the author empty and the title "Mastering Go".
TEST(NonVideoMapping, AuthorAndTitle) {
    struct Case {
        std::string_view name;
        // An initializer_list does not own its elements. The arrays behind these lists live as
        // long as the cases table, so a Case must not be kept beyond it.
        std::initializer_list<Piece> pieces;
        std::string_view author;
        std::string_view title;
    };
    const Case cases[] = {
        {"The Title by Some Author [ENG / epub]",
         {{SpanType::main, "The Title by Some Author"}, {SpanType::fileExtension, "epub"}},
         "Some Author",
         "The Title"},
        // The segmenter typed the work apart from the author.
        {"Some Author - The Title (Read by A Reader) MP3",
         {{SpanType::main, "Some Author"},
          {SpanType::other, "The Title"},
          {SpanType::other, "Read by A Reader"},
          {SpanType::audioCodec, "MP3"}},
         "Some Author",
         "The Title"},
        {"Packt.-.Mastering.Go.2019.Retail.EPUB.eBook-GRP",
         {{SpanType::main, "Packt.-.Mastering.Go"},
          {SpanType::year, "2019"},
          {SpanType::edition, "Retail"},
          {SpanType::other, "EPUB"},
          {SpanType::other, "eBook"},
          {SpanType::releaseGroup, "GRP"}},
         "",
         "Mastering Go"},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mappedAs(c.name, c.pieces, "book_document");
        EXPECT_EQ(info.author, c.author) << c.name;
        EXPECT_EQ(info.title, c.title) << c.name;
        EXPECT_EQ(info.contentKind, ContentKind::bookDocument) << c.name;
    }
}

// With a comic verdict the number may sit in a marker span, in a main span of its own, at the end
// of the title's span or in an untyped one. Leading zeros drop: "026" gives 26, "Vol.05" gives 5
// and "Ch.0100" gives 100. "Tome 2" is both read as volume 2 and cut from the title.
TEST(NonVideoMapping, VolumeIssueAndChapter) {
    struct Case {
        std::string_view name;
        std::initializer_list<Piece> pieces;
        // Empty braces in a row leave the optional unset, so the row demands that no number was
        // found, which is not the same as finding zero.
        std::optional<int> volume, issue, chapter;
        std::string_view title;
    };
    const Case cases[] = {
        {"Comic Title 026 (2019) (Digital) (GRP)",
         {{SpanType::main, "Comic Title"}, {SpanType::episodeMarker, "026"}, {SpanType::year, "2019"}},
         {},
         26,
         {},
         "Comic Title"},
        {"Comic Title Vol.05 No.130 (2007).cbr",
         {{SpanType::main, "Comic Title"},
          {SpanType::volumeMarker, "Vol.05"},
          {SpanType::main, "No.130"},
          {SpanType::year, "2007"},
          {SpanType::fileExtension, "cbr"}},
         5,
         130,
         {},
         "Comic Title"},
        {"Comic Title Tome 2 (2011) [cbr]",
         {{SpanType::main, "Comic Title Tome 2"}, {SpanType::year, "2011"}, {SpanType::releaseGroup, "cbr"}},
         2,
         {},
         {},
         "Comic Title"},
        {"Manga Title Ch.0100 [cbz]",
         {{SpanType::main, "Manga Title"}, {SpanType::other, "Ch.0100"}, {SpanType::other, "cbz"}},
         {},
         {},
         100,
         "Manga Title"},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mappedAs(c.name, c.pieces, "comic_manga");
        EXPECT_EQ(info.contentKind, ContentKind::comicManga) << c.name;
        EXPECT_EQ(info.volume, c.volume) << c.name;
        EXPECT_EQ(info.issue, c.issue) << c.name;
        EXPECT_EQ(info.chapter, c.chapter) << c.name;
        // The first row's "026" arrives as an episode marker. Under this verdict it has to become
        // the issue alone and leave no episode behind.
        EXPECT_FALSE(info.episode) << c.name;
        EXPECT_EQ(info.title, c.title) << c.name;
    }
}

TEST(NonVideoMapping, VersionPlatformAndArchitecture) {
    struct Case {
        std::string_view name;
        std::initializer_list<Piece> pieces;
        // The label differs by row. The "Update v1.1.0 NSW" row is given as software and this test
        // does not check the resulting kind; KindStatedByTheName expects the same name to come out
        // as a game.
        std::string kind;
        std::string_view version, platform, architecture, title;
    };
    const Case cases[] = {
        {"Product.v1.2.3.x64-GRP",
         {{SpanType::main, "Product"},
          {SpanType::other, "v1.2.3"},
          {SpanType::platform, "x64"},
          {SpanType::releaseGroup, "GRP"}},
         "software",
         "1.2.3",
         "",
         "x64",
         "Product"},
        {"Game.2077.v2.1-GRP",
         {{SpanType::main, "Game.2077"}, {SpanType::other, "v2.1"}, {SpanType::releaseGroup, "GRP"}},
         "game",
         "2.1",
         "",
         "",
         "Game 2077"},
        {"Product.2024.25.1.0.77-GRP",
         {{SpanType::main, "Product.2024.25.1.0.77"}, {SpanType::releaseGroup, "GRP"}},
         "software",
         "25.1.0.77",
         "",
         "",
         "Product"},
        {"Game Title Update v1.1.0 NSW-GRP",
         {{SpanType::main, "Game Title"},
          {SpanType::other, "Update"},
          {SpanType::other, "v1.1.0"},
          {SpanType::platform, "NSW"},
          {SpanType::releaseGroup, "GRP"}},
         "software",
         "1.1.0",
         "Switch",
         "",
         "Game Title"},
        {"Game_Title_EUR_PS2DVD-GRP",
         {{SpanType::main, "Game_Title_EUR"},
          {SpanType::other, "PS2"},
          {SpanType::sourceType, "DVD"},
          {SpanType::releaseGroup, "GRP"}},
         "game",
         "",
         "PS2",
         "",
         "Game Title"},
        {"Game.Title.PAL.Wii-GRP",
         {{SpanType::main, "Game.Title"}, {SpanType::other, "PAL.Wii"}, {SpanType::releaseGroup, "GRP"}},
         "game",
         "",
         "Wii",
         "",
         "Game Title"},
    };
    for (const Case& c : cases) {
        const ReleaseInfo info = mappedAs(c.name, c.pieces, c.kind);
        EXPECT_EQ(info.version, c.version) << c.name;
        EXPECT_EQ(info.platform, c.platform) << c.name;
        EXPECT_EQ(info.architecture, c.architecture) << c.name;
        EXPECT_EQ(info.title, c.title) << c.name;
        // Rows without a version expect an empty string only. The others must also have an origin
        // for it, whatever its text, including where the version was cut out of the main span.
        if (!c.version.empty()) {
            EXPECT_NE(originText(info, Field::version), "<none>") << c.name;
        }
    }
}

// The rows carry almost no spans, so the words of the name have to confirm or overturn the
// verdict. The first eight expect a kind other than the verdict's, the last three expect the
// verdict to stand.
TEST(NonVideoMapping, KindStatedByTheName) {
    struct Case {
        std::string_view name;
        std::string verdict;
        ContentKind kind;
        // Checked apart from the kind because the two can differ: a music video is music with a
        // video medium, and an audiobook is a book document with an audiobook medium.
        MediumKind medium;
    };
    const Case cases[] = {
        {"Artist_Name-Song_Name-DDC-720p-x264-2020-GRP", "movie", ContentKind::music, MediumKind::video},
        {"Author - Title (2019) [Unabridged] AUDiOBOOK", "music", ContentKind::bookDocument,
         MediumKind::audiobook},
        {"Title.2019.RETAIL.EPUB.eBook-GRP", "movie", ContentKind::bookDocument, MediumKind::book},
        {"[Group] Title - Vol. 4 [CBZ]", "music", ContentKind::comicManga, MediumKind::comic},
        {"Product.v1.2.3.Incl.Keygen-GRP", "movie", ContentKind::software, MediumKind::software},
        {"Game Title Update v1.1.0 NSW-GRP", "software", ContentKind::game, MediumKind::game},
        {"Manga Title Chapter 27 [English]", "series", ContentKind::comicManga, MediumKind::comic},
        {"Product 1.2.3 Portable", "movie", ContentKind::software, MediumKind::software},
        // A film's title may hold such words without a version or a year after "Chapter".
        {"The Portable Door (2023)", "movie", ContentKind::movie, MediumKind::video},
        {"Film.The.Final.Chapter.2016", "movie", ContentKind::movie, MediumKind::video},
        // Video words keep a video verdict.
        {"Show.Name.S01E01.720p.HDTV.x264-GRP", "series", ContentKind::series, MediumKind::video},
    };
    for (const Case& c : cases) {
        // Built by hand instead of through mappedAs, so it is marked as segmented here and starts
        // with no spans. The verdict gets 0.9, not 0.99.
        Analysis analysis;
        analysis.segmented = true;
        setVerdict(analysis.contentKindVerdict, c.verdict, 0.9f);
        // Spans are byte ranges whose end is exclusive. In "Show.Name.S01E01.720p.HDTV.x264-GRP"
        // the marker covers 10 to 16 and the resolution below 17 to 21. Pushing the marker first
        // keeps the spans in the order of the name.
        if (c.name.find("S01E01") != std::string_view::npos) {
            const std::size_t at = c.name.find("S01E01");
            analysis.spans.push_back(spanAt(SpanType::seasonEpisodeMarker, static_cast<std::int32_t>(at),
                                            static_cast<std::int32_t>(at + 6)));
        }
        // The music video row gets this span too, at 26 to 30, and must still come out as music
        // despite a resolution and a "movie" verdict.
        if (c.name.find("720p") != std::string_view::npos) {
            const std::size_t at = c.name.find("720p");
            analysis.spans.push_back(spanAt(SpanType::resolution, static_cast<std::int32_t>(at),
                                            static_cast<std::int32_t>(at + 4)));
        }
        const ReleaseInfo info = model::releaseInfoFromAnalysis(c.name, analysis);
        EXPECT_EQ(info.contentKind, c.kind) << c.name;
        EXPECT_EQ(info.medium, c.medium) << c.name;
    }
}

}  // namespace
