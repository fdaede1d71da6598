/*
 * Checks batch parsing through the C interface over a tiny model directory. Handles are held by
 * unique_ptr types whose deleters call the library's free functions, and describe turns a result
 * into one line of text so that batch and single parses can be compared. Tests that leave the
 * model intact share one, and those that delete a file build their own. The latter depend on
 * order: the parser is built first, then the file goes, then a batch or a new thread count needs
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quorvanite/quorvanite.h"
#include "support/tiny_model.hpp"

namespace {

// Frees the handle through the library even when a failed ASSERT leaves the test early. unique_ptr
// does not call a deleter for null.
struct ParserDeleter {
    void operator()(rp_parser* parser) const { rp_parser_free(parser); }
};
struct BatchDeleter {
    void operator()(rp_batch* batch) const { rp_batch_free(batch); }
};
using ParserHandle = std::unique_ptr<rp_parser, ParserDeleter>;
using BatchHandle = std::unique_ptr<rp_batch, BatchDeleter>;

// Uses EXPECT because ASSERT compiles only in functions that return void. A failure is recorded
// and the caller goes on with whatever pointer came back.
ParserHandle newParser(const std::string& directory) {
    rp_parser* parser = nullptr;
    EXPECT_EQ(rp_parser_new(directory.c_str(), &parser), RP_OK) << rp_global_error_message();
    return ParserHandle(parser);
}

// Joins the title, numbers and masks with bars, then adds field:value:begin for each origin. An
// origin with field 0, value "T" and begin 0 adds "|0:T:0". A null title and an empty one look the
// same.
std::string describe(const rp_result* result) {
    rp_release_view view{};
    if (rp_view(result, &view) != RP_OK) return "no view";
    std::string text = view.title ? view.title : "";
    text += "|" + std::to_string(view.year) + "|" + std::to_string(view.season) + "|" +
            std::to_string(view.episode) + "|" + std::to_string(view.origin_count) + "|" +
            std::to_string(view.token_count) + "|" + std::to_string(view.flags) + "|" +
            std::to_string(view.present);
    for (std::size_t i = 0; i < view.origin_count; ++i) {
        rp_origin origin{};
        rp_origin_at(result, i, &origin);
        text += "|" + std::to_string(origin.field) + ":" + origin.value + ":" + std::to_string(origin.begin);
    }
    return text;
}

class CBatch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { model = std::make_unique<quorvanite::test::TinyModel>(); }
    // Releases the model when the suite ends instead of leaving it to the destruction of statics.
    static void TearDownTestSuite() { model.reset(); }
    static std::unique_ptr<quorvanite::test::TinyModel> model;
};
std::unique_ptr<quorvanite::test::TinyModel> CBatch::model;

TEST_F(CBatch, ResultsMatchSingleParsesInInputOrder) {
    const ParserHandle parser = newParser(model->path());
    const std::vector<const char*> names = {"The.Show.S01E02.720p-GRP", "", "Movie (2019) [1080p]", "x",
                                            "A.B.C.D.E.F.G.H.I.J.K.L.M.N.O.P.2001"};
    // Five names on two threads may finish out of order, so the comparison below also tests that
    // results return to input order.
    ASSERT_EQ(rp_set_batch_threads(parser.get(), 2), RP_OK);
    rp_batch* raw = nullptr;
    ASSERT_EQ(rp_parse_batch(parser.get(), names.data(), names.size(), &raw), RP_OK);
    const BatchHandle batch(raw);
    EXPECT_STREQ(rp_last_error_message(parser.get()), "");
    ASSERT_EQ(rp_batch_size(batch.get()), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        rp_result* single = nullptr;
        ASSERT_EQ(rp_parse(parser.get(), names[i], &single), RP_OK);
        // The element belongs to the batch and goes with it, whereas the single result has to be
        // freed here.
        EXPECT_EQ(describe(rp_batch_at(batch.get(), i)), describe(single)) << names[i];
        rp_result_free(single);
    }
    // The size itself is one past the last index and gives null.
    EXPECT_EQ(rp_batch_at(batch.get(), names.size()), nullptr);
    EXPECT_EQ(rp_batch_at(nullptr, 0), nullptr);
    EXPECT_EQ(rp_batch_size(nullptr), 0u);
    rp_batch_free(nullptr);
}

TEST_F(CBatch, RejectsMissingArgumentsAndNullNames) {
    const ParserHandle parser = newParser(model->path());
    const char* names[] = {"one", nullptr, "three"};
    // Its own address serves as a non-null marker that cannot be a batch. It is compared but not
    // dereferenced.
    rp_batch* untouched = reinterpret_cast<rp_batch*>(&untouched);
    rp_batch* out = untouched;

    EXPECT_EQ(rp_parse_batch(nullptr, names, 3, &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_global_error_message(), "parser, output pointer, and non-empty input array are required");
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(rp_parse_batch(parser.get(), nullptr, 2, &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_last_error_message(parser.get()),
                 "parser, output pointer, and non-empty input array are required");
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(rp_parse_batch(parser.get(), names, 3, nullptr), RP_ERROR_ARGUMENT);

    // One null name rejects the whole batch. The out-pointer becomes null here, while the argument
    // errors above leave it untouched.
    EXPECT_EQ(rp_parse_batch(parser.get(), names, 3, &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_last_error_message(parser.get()), "batch contains a null name");
    EXPECT_EQ(out, nullptr);

    // No names at all is a valid, empty batch, with or without an array.
    EXPECT_EQ(rp_parse_batch(parser.get(), nullptr, 0, &out), RP_OK);
    EXPECT_STREQ(rp_last_error_message(parser.get()), "");
    // An empty batch is a real object that the caller must free, not a null pointer.
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rp_batch_size(out), 0u);
    rp_batch_free(out);

    EXPECT_EQ(rp_set_batch_threads(nullptr, 1), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_global_error_message(), "parser is required and threads must be >= 0");
    // As with parsing, the message goes to the handle when there is one and to the thread's global
    // error otherwise.
    EXPECT_EQ(rp_set_batch_threads(parser.get(), -1), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_last_error_message(parser.get()), "parser is required and threads must be >= 0");
}

TEST_F(CBatch, BuildsItsWorkersOnFirstUseAndKeepsThemWhenARebuildFails) {
    // A model directory of its own, so that a file can be taken away after
    // the parser was built.
    const quorvanite::test::TinyModel own;
    const ParserHandle parser = newParser(own.path());
    const char* names[] = {"First.Name.2020", "Second"};
    rp_batch* out = nullptr;
    // Has to run before the file is removed: this first batch builds the workers while the model
    // is still complete.
    ASSERT_EQ(rp_parse_batch(parser.get(), names, 2, &out), RP_OK);  // automatic thread count
    rp_batch_free(out);

    std::filesystem::remove(own.file("segmenter.bin"));
    // A new thread count means building workers again from the directory, which now fails.
    EXPECT_EQ(rp_set_batch_threads(parser.get(), 2), RP_ERROR_INTERNAL);
    EXPECT_NE(std::string(rp_last_error_message(parser.get())), "");

    out = nullptr;
    // The earlier workers still serve after the failed rebuild, and this success clears the
    // message it left.
    ASSERT_EQ(rp_parse_batch(parser.get(), names, 2, &out), RP_OK);
    EXPECT_EQ(rp_batch_size(out), 2u);
    EXPECT_STREQ(rp_last_error_message(parser.get()), "");
    rp_batch_free(out);
}

TEST_F(CBatch, FirstBatchFailsCleanlyWhenTheModelIsGone) {
    const quorvanite::test::TinyModel own;
    const ParserHandle parser = newParser(own.path());
    // The parser already exists, but no batch has run, so the workers must still be built from the
    // damaged directory. The failure is an internal error, not RP_ERROR_MODEL_FILES.
    std::filesystem::remove(own.file("character_map.bin"));
    const char* names[] = {"Name"};
    // Starts as a non-null marker, so the null below proves that the call reset it.
    rp_batch* out = reinterpret_cast<rp_batch*>(&out);
    EXPECT_EQ(rp_parse_batch(parser.get(), names, 1, &out), RP_ERROR_INTERNAL);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(std::string(rp_last_error_message(parser.get())), "");
}

}  // namespace
