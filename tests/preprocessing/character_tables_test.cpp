/*
 * Checks how the binary character map is loaded into six lookup tables and how those tables answer
 * searches. Each test builds map bytes from table specifications, writes them to a temporary file
 * and loads that file, either inspecting the result or comparing the exact error message. Tables
 * are matched by name, and their keys must not decrease. Equal keys are allowed, and the first one
 * wins.
 */
#include "preprocessing/character_tables.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

using testing::Bytes;
using testing::TableSpec;
using testing::TempDir;

// Turns a load into a string that can be compared: the exception's message, or "loaded" on
// success. Only std::runtime_error is caught, so a failure of another type still breaks the test.
std::string loadError(const std::filesystem::path& path) {
    try {
        CharacterTables::load(path);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "loaded";
}

TEST(CharacterTables, LoadsTheSixTablesAndFindsFirstOfEqualKeys) {
    TempDir dir;
    auto tables = testing::fixtureTables();
    // Two entries share key 0xAC00, and the lookup must return 1, not 2. Both are still stored, so
    // the table measures 3 entries of 12 bytes, or 36.
    tables[3].entries = {{0xAC00, 1}, {0xAC00, 2}, {0xAC01, 3}};
    // An empty table is valid as long as it is present; lookups in it simply find nothing.
    tables[4].entries.clear();
    const CharacterTables loaded =
        CharacterTables::load(dir.write("map.bin", testing::characterMapBytes(tables)));

    EXPECT_EQ(loaded.hanJapanese.find(0x6F22), testing::letterReading("kan"));
    EXPECT_EQ(loaded.hanGeneric.find(0x6F22), testing::letterReading("han"));
    EXPECT_FALSE(loaded.hanGeneric.find(0x6F23));
    EXPECT_EQ(loaded.hangul.find(0xAC00), 1U);
    EXPECT_EQ(loaded.hangul.find(0xAC01), 3U);
    EXPECT_FALSE(loaded.cyrillic.find(0x0410));
    EXPECT_EQ(loaded.latinModified.find(0x00E9), testing::tokenExpansion({71}));
    EXPECT_EQ(loaded.hangul.bytes(), 3U * 12);
    std::uint64_t entries = 0;
    for (const auto& table : tables) entries += table.entries.size();
    EXPECT_EQ(loaded.bytes(), entries * 12);
}

TEST(CharacterTables, IgnoresExtraTablesLaterDuplicatesAndTrailingBytes) {
    TempDir dir;
    auto tables = testing::fixtureTables();
    // Swaps the first and last tables, since the loader must go by name and not by position.
    std::swap(tables[0], tables[5]);
    tables.insert(tables.begin() + 2, TableSpec{"greek", {{0x3B1, 1}}});
    // Repeats a table that is already present. The lookup of 0xD55C below must still give the
    // first table's value, not 99.
    tables.push_back(TableSpec{"hangul", {{0xD55C, 99}}});
    Bytes bytes = testing::characterMapBytes(tables);
    bytes.insert(bytes.end(), {1, 2, 3});
    const CharacterTables loaded = CharacterTables::load(dir.write("map.bin", bytes));
    EXPECT_EQ(loaded.hangul.find(0xD55C), testing::letterReading("han"));
    EXPECT_EQ(loaded.hanGeneric.find(0x4E2D), testing::letterReading("zhong"));
}

TEST(CharacterTables, ReportsEveryFault) {
    TempDir dir;
    const auto write = [&](const std::string& name, const Bytes& bytes) { return dir.write(name, bytes); };
    const std::string p = dir.path().string() + "/";

    EXPECT_EQ(loadError(dir.path() / "absent.bin"), "cannot open character map " + p + "absent.bin");
    EXPECT_EQ(loadError(write("short.bin", {'R', 'C', 'T', 'B', 'L'})),
              "invalid character map magic in " + p + "short.bin");
    // Six bytes whose zero-filled remainder would equal the magic still fail it.
    EXPECT_EQ(loadError(write("six.bin", {'R', 'C', 'T', 'B', 'L', '1'})),
              "invalid character map magic in " + p + "six.bin");
    EXPECT_EQ(loadError(write("v2.bin", testing::characterMapBytes(testing::fixtureTables(), 2))),
              "unsupported character map version in " + p + "v2.bin");
    // With no tables at all, the error names the first required table that is missing.
    EXPECT_EQ(loadError(write("none.bin", testing::characterMapBytes({}))),
              "character map " + p + "none.bin lacks table han_generic");

    auto tables = testing::fixtureTables();
    tables.pop_back();
    EXPECT_EQ(loadError(write("five.bin", testing::characterMapBytes(tables))),
              "character map " + p + "five.bin lacks table latin_modified");

    tables = testing::fixtureTables();
    // 0x6F22 comes before the smaller 0x5B57, which would break a search that relies on order.
    tables[1].entries = {{0x6F22, 1}, {0x5B57, 2}};
    EXPECT_EQ(loadError(write("unsorted.bin", testing::characterMapBytes(tables))),
              "character map table han_japanese is not sorted");

    // A later duplicate is dropped, but it is still read and checked.
    tables = testing::fixtureTables();
    tables.push_back(TableSpec{"hangul", {{0xD55D, 1}, {0xD55C, 2}}});
    EXPECT_EQ(loadError(write("duplicate.bin", testing::characterMapBytes(tables))),
              "character map table hangul is not sorted");

    // An entry count far beyond the file is a truncation, not an allocation.
    Bytes huge = testing::characterMapBytes({TableSpec{"han_generic", {}}});
    // The only table is empty, so the last four bytes are its entry count. They are replaced by
    // 0xFFFFFFFF, which at 12 bytes an entry would claim about 51 GB.
    huge.resize(huge.size() - 4);
    testing::putU32(huge, 0xFFFFFFFF);
    EXPECT_EQ(loadError(write("huge.bin", huge)), "truncated character map");
}

TEST(CharacterTables, EveryTruncationFailsCleanly) {
    TempDir dir;
    auto tables = testing::fixtureTables();
    // One hangul entry and five empty tables keep the file short, while some cuts still fall
    // inside an entry.
    for (auto& table : tables) table.entries.resize(table.name == "hangul" ? 1 : 0);
    const Bytes full = testing::characterMapBytes(tables);
    // Proves that the whole file loads, so each failure below comes from the cut alone.
    ASSERT_EQ(loadError(dir.write("full.bin", full)), "loaded");
    for (std::size_t size = 0; size < full.size(); ++size) {
        const auto path =
            dir.write("cut.bin", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        // Fewer than 8 bytes cannot hold the magic and are reported as such; from 8 bytes on, the
        // magic is intact and the error is a truncation.
        const std::string expected = size < 8 ? "invalid character map magic in " + path.string()
                                              : std::string("truncated character map");
        ASSERT_EQ(loadError(path), expected) << "size " << size;
    }
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
