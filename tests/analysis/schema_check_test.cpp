/*
 * Tests the two checks that compare a segmenter's labels with the schema: one takes the list of
 * span types, the other the global fields with their classes. The cases start mostly from complete
 * lists supplied by the test support, alter one aspect and run the check through failureOf, which
 * turns a thrown error into its text. Comparing whole messages pins down both what is refused and
 * which of several faults is named first.
 */
#include "analysis/schema_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/tiny_model.hpp"

namespace quorvanite::model {
namespace {

using Fields = std::vector<Segmenter::GlobalField>;

// An empty result means that the check returned normally. Exceptions not derived from
// std::runtime_error pass through and fail the test.
std::string failureOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// Edits its own copy of the list. Each name must occur in it, because erase needs an iterator to a
// real element.
std::vector<std::string> without(std::vector<std::string> types, std::initializer_list<const char*> names) {
    for (const char* name : names) types.erase(std::find(types.begin(), types.end(), name));
    return types;
}

Fields schemaFields(bool withAnime = true) {
    Fields fields;
    for (auto& [name, classes] : test::schemaGlobalFields(withAnime)) fields.push_back({name, classes});
    return fields;
}

TEST(SchemaCheck, SpanTypes) {
    const std::vector<std::string> all = test::schemaSpanTypes();
    ASSERT_EQ(all.size(), 36u);
    struct Case {
        std::vector<std::string> types;
        std::string failure;
    };
    std::vector<std::string> repeated = all;
    repeated.push_back("year");
    std::vector<std::string> unknown = all;
    unknown.insert(unknown.begin() + 3, "Year");
    // With year and ALT both gone, ALT is the one named although year was removed first, so the
    // report follows the schema's order. An unknown type is named before a missing one: the list
    // of O and unknown lacks MAIN too. Year differs from year by case alone and is still refused.
    const std::vector<Case> cases = {
        {all, ""},
        {without(all, {"subtitle_part", "season_episode_marker"}), ""},
        {without(all, {"year", "ALT"}), "segmenter schema is missing span type: ALT"},
        {without(all, {"O"}), "segmenter schema is missing span type: O"},
        {without(all, {"crc32", "subtitle_part"}), "segmenter schema is missing span type: crc32"},
        {repeated, "segmenter schema repeats span type: year"},
        {unknown, "segmenter schema has unknown span type: Year"},
        {{"O", "unknown"}, "segmenter schema has unknown span type: unknown"},
        {{}, "segmenter schema is missing span type: MAIN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { checkSpanTypes(c.types); }), c.failure) << c.failure;
}

TEST(SchemaCheck, GlobalFieldCountAndOrder) {
    EXPECT_EQ(failureOf([] { checkGlobalFields(schemaFields(true)); }), "");
    EXPECT_EQ(failureOf([] { checkGlobalFields(schemaFields(false)); }), "");

    // Five less one and six plus one are the nearest counts outside the accepted range.
    Fields four = schemaFields(false);
    four.pop_back();
    Fields seven = schemaFields(true);
    seven.push_back({"extra", {"a"}});
    for (const Fields& fields : {four, seven, Fields{}})
        EXPECT_EQ(failureOf([&] { checkGlobalFields(fields); }),
                  "segmenter schema needs five or six global fields");

    // Index 1 belongs to adult, so after the swap the first mismatch is numbering_kind found
    // there.
    Fields swapped = schemaFields();
    std::swap(swapped[1], swapped[2]);
    EXPECT_EQ(failureOf([&] { checkGlobalFields(swapped); }),
              "segmenter schema expected global field adult, found numbering_kind");
    Fields renamed = schemaFields();
    renamed[5].name = "is_anime";
    EXPECT_EQ(failureOf([&] { checkGlobalFields(renamed); }),
              "segmenter schema expected global field anime, found is_anime");
}

TEST(SchemaCheck, GlobalFieldClasses) {
    struct Case {
        std::size_t field;
        std::vector<std::string> classes;
        std::string failure;
    };
    // Repeats are judged by meaning, not spelling: true and True are one adult class, and the
    // second spelling is the one quoted.
    const std::vector<Case> cases = {
        {1, {"True", "false"}, ""},
        {1, {"1"}, ""},  // classes need not cover the vocabulary
        {1, {"true", "True"}, "segmenter schema repeats adult class: True"},
        {1, {"false", "yes"}, "segmenter schema has unknown adult class: yes"},
        {0, {"movie", "Movie"}, "segmenter schema has unknown content_kind class: Movie"},
        {3, {"volume", "single", "volume"}, "segmenter schema repeats pack_scope class: volume"},
        {4, {"none", "unknown"}, "segmenter schema has unknown special_kind class: unknown"},
        {5, {"0", "False"}, "segmenter schema repeats anime class: False"},
        {2, {}, ""},
    };
    for (const Case& c : cases) {
        Fields fields = schemaFields();
        fields[c.field].classes = c.classes;
        EXPECT_EQ(failureOf([&] { checkGlobalFields(fields); }), c.failure) << c.field;
    }
}

}  // namespace
}  // namespace quorvanite::model
