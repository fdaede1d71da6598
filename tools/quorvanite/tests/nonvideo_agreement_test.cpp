// One table of music, book, comic, software and game names read three ways:
// the C++ record, the C accessors and the tool's JSON must state the same
// artist, album, author, version, platform, architecture and numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "quorvanite/parser.hpp"
#include "quorvanite/quorvanite.h"
#include "record_json.hpp"

namespace {

// Parses a table of names through the C++ parser, the C interface and the JSON writer, and checks
// that all three agree. Each row holds a name and the values its record must have, with empty text
// or no number where nothing is expected. The record is checked against the row first, then serves
// as the reference for the C accessors and the JSON. Small readers turn each interface's way of
// saying "absent" into an empty string or an empty optional, so that plain equality works.
struct Case {
    const char* name;
    const char* artist;
    const char* album;
    const char* author;
    const char* version;
    const char* platform;
    const char* architecture;
    std::optional<int> volume;
    std::optional<int> issue;
};

const Case cases[] = {
    {"Artist_Name-Album_Name-WEB-2019-GRP", "Artist Name", "Album Name", "", "", "", "", {}, {}},
    {"City of Bones by Cassandra Clare [ENG / epub]", "", "", "Cassandra Clare", "", "", "", {}, {}},
    {"Comic Title Vol.03 No.26 (2019).cbr", "", "", "", "", "", "", 3, 26},
    {"Product.Name.v1.2.3.x64-GRP", "", "", "", "1.2.3", "", "x64", {}, {}},
    {"Game.Title.NSW-GRP", "", "", "", "", "Switch", "", {}, {}},
    {"Show.Name.S02E05.720p.HDTV.x264-GRP", "", "", "", "", "", "", {}, {}},
};

std::string jsonText(const nlohmann::json& json, const char* key) {
    // A missing key reads as empty text, so it agrees with an empty record field; a key holding
    // something other than a string throws and fails the test.
    return json.contains(key) ? json[key].get<std::string>() : std::string();
}

std::optional<int> jsonNumber(const nlohmann::json& json, const char* key) {
    if (!json.contains(key)) return std::nullopt;
    return json[key].get<int>();
}

std::optional<int> cNumber(const rp_result* result, int index) {
    // Presence is asked separately because the plain int from rp_int could not tell a missing
    // number from a real value.
    if (!rp_int_present(result, index)) return std::nullopt;
    return rp_int(result, index);
}

std::string cText(const rp_result* result, int index) {
    const char* text = rp_str(result, index);
    // Building a std::string from a null pointer is undefined, so null is mapped to empty text
    // first.
    return text != nullptr ? text : "";
}

TEST(NonVideoAgreement, RecordAccessorsAndJson) {
    const std::string model = std::string(QUORVANITE_SOURCE_DIR) + "/models/default";
    quorvanite::Parser parser(model);
    rp_parser* cParser = nullptr;
    // A fatal check, since the loop below cannot do anything useful without a C parser.
    ASSERT_EQ(rp_parser_new(model.c_str(), &cParser), RP_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quorvanite::ParseResult parsed = parser.parse(c.name);
        const quorvanite::ReleaseInfo& r = parsed.info;
        EXPECT_EQ(r.artist, c.artist);
        EXPECT_EQ(r.album, c.album);
        EXPECT_EQ(r.author, c.author);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.architecture, c.architecture);
        // An empty platform in the table means "not checked", unlike the other text columns, where
        // empty must match empty. The agreement checks below still compare whatever platform the
        // record holds.
        if (*c.platform != '\0') {
            EXPECT_EQ(r.platform, c.platform);
        }
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.issue, c.issue);

        rp_result* result = nullptr;
        ASSERT_EQ(rp_parse(cParser, c.name, &result), RP_OK);
        EXPECT_EQ(cText(result, RP_STR_ARTIST), r.artist);
        EXPECT_EQ(cText(result, RP_STR_ALBUM), r.album);
        EXPECT_EQ(cText(result, RP_STR_AUTHOR), r.author);
        EXPECT_EQ(cText(result, RP_STR_VERSION), r.version);
        EXPECT_EQ(cText(result, RP_STR_ARCHITECTURE), r.architecture);
        EXPECT_EQ(cText(result, RP_STR_PLATFORM), r.platform);
        // Title and chapter have no column in the table; they are only compared between the
        // record, the accessors and the JSON.
        EXPECT_EQ(cText(result, RP_STR_TITLE), r.title);
        EXPECT_EQ(cNumber(result, RP_INT_VOLUME), r.volume);
        EXPECT_EQ(cNumber(result, RP_INT_ISSUE), r.issue);
        EXPECT_EQ(cNumber(result, RP_INT_CHAPTER), r.chapter);
        rp_result_free(result);

        std::string line;
        quorvanite::cli::appendRecordJson(line, c.name, parsed, false);
        // parse throws on malformed text, so this also checks that the line is valid JSON.
        const nlohmann::json json = nlohmann::json::parse(line);
        EXPECT_EQ(jsonText(json, "artist"), r.artist);
        EXPECT_EQ(jsonText(json, "album"), r.album);
        EXPECT_EQ(jsonText(json, "author"), r.author);
        EXPECT_EQ(jsonText(json, "version"), r.version);
        EXPECT_EQ(jsonText(json, "architecture"), r.architecture);
        EXPECT_EQ(jsonText(json, "platform"), r.platform);
        EXPECT_EQ(jsonText(json, "title"), r.title);
        EXPECT_EQ(jsonNumber(json, "volume"), r.volume);
        EXPECT_EQ(jsonNumber(json, "issue"), r.issue);
        EXPECT_EQ(jsonNumber(json, "chapter"), r.chapter);
    }
    rp_parser_free(cParser);
}

}  // namespace
