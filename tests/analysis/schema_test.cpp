/*
 * Tests the lookups that turn the text keys of the schema into enum values. Matching is exact, and
 * a key that a table lacks gives that enum's unknown value instead of an error.
 */
#include "quorvanite/schema.hpp"

#include <gtest/gtest.h>

using namespace quorvanite;
namespace schema = quorvanite::model::schema;

namespace {

TEST(Schema, SpanTypesMapBackFromTheirKeys) {
    // The loop goes from value to key and back, so a misspelt key or two types sharing one key
    // would break the round trip.
    for (int value = 1; value <= 36; ++value) {
        const auto type = static_cast<SpanType>(value);
        EXPECT_EQ(schema::spanType(spanTypeName(type)), type) << spanTypeName(type);
    }
    EXPECT_EQ(schema::spanType("unknown"), SpanType::unknown);
    EXPECT_EQ(schema::spanType("main"), SpanType::unknown);  // exact, case-sensitive
    EXPECT_EQ(schema::spanType(""), SpanType::unknown);
}

// The words movie, volume and none each occur in two of the tables, so a lookup that read the
// wrong table would show here.
TEST(Schema, VerdictLookupsUseTheirOwnTables) {
    EXPECT_EQ(schema::contentKind("series"), ContentKind::series);
    EXPECT_EQ(schema::contentKind("movie"), ContentKind::movie);
    EXPECT_EQ(schema::specialKind("movie"), SpecialKind::movie);
    EXPECT_EQ(schema::numberingKind("volume"), NumberingKind::volume);
    EXPECT_EQ(schema::packScope("volume"), PackScope::volume);
    EXPECT_EQ(schema::packScope("complete"), PackScope::complete);
    EXPECT_EQ(schema::numberingKind("none"), NumberingKind::none);
    EXPECT_EQ(schema::specialKind("none"), SpecialKind::none);
    for (const char* no : {"false", "False", "0"}) {
        EXPECT_EQ(schema::adultKind(no), AdultKind::no);
        EXPECT_EQ(schema::animeKind(no), AnimeKind::no);
    }
    for (const char* yes : {"true", "True", "1"}) {
        EXPECT_EQ(schema::adultKind(yes), AdultKind::yes);
        EXPECT_EQ(schema::animeKind(yes), AnimeKind::yes);
    }
    EXPECT_EQ(schema::adultKind("TRUE"), AdultKind::unknown);
    EXPECT_EQ(schema::contentKind("Movie"), ContentKind::unknown);
}

}  // namespace
