// rp_parse_path and rp_parse_path_batch over a tiny model: the same status
// codes and messages as rp_parse, the path as the record's name, spans inside
// the path, and batch results equal to single parses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvanite/quorvanite.h"
#include "support/tiny_model.hpp"

namespace {

// Lets a unique_ptr hand the C handle back to its own free function, so a test that stops at a
// failed ASSERT still releases the parser.
struct ParserDeleter {
    void operator()(rp_parser* parser) const { rp_parser_free(parser); }
};
struct BatchDeleter {
    void operator()(rp_batch* batch) const { rp_batch_free(batch); }
};
using ParserHandle = std::unique_ptr<rp_parser, ParserDeleter>;
using BatchHandle = std::unique_ptr<rp_batch, BatchDeleter>;

class CPath : public ::testing::Test {
  protected:
    // Built once for the whole suite, while SetUp opens a new parser on the model's path for each
    // test. The thread count one test sets on its parser therefore never reaches another test.
    static void SetUpTestSuite() { model = std::make_unique<quorvanite::test::TinyModel>(); }
    static void TearDownTestSuite() { model.reset(); }

    void SetUp() override {
        rp_parser* raw = nullptr;
        // A failed creation leaves no parser to ask, so the message comes from the global slot.
        // The ASSERT also keeps the test body from running with an empty handle.
        ASSERT_EQ(rp_parser_new(model->path().c_str(), &raw), RP_OK) << rp_global_error_message();
        parser.reset(raw);
    }

    static std::unique_ptr<quorvanite::test::TinyModel> model;
    ParserHandle parser;
};
std::unique_ptr<quorvanite::test::TinyModel> CPath::model;

const std::vector<const char*> paths = {
    "/data/tv/Some Show (2019)/Season 02/Some Show - S02E05 - Title.mkv",
    "/downloads/complete/Some.Show.S03.1080p.WEB-DL-GRP/7f3a9c0d12.mkv",
    "D:\\Movies\\Some Film (1995)\\VIDEO_TS\\VTS_01_1.VOB",
    "\\\\nas\\video\\Show\\Season 2\\show.s02e07.hdtv.x264-grp.mkv",
    "",
    "////",
    "/tv/Show/",
};

// Flattens a result into one string, so two separately allocated results compare by content and
// not by pointer. An origin of field 4 with value "2019" at bytes 10 to 14 adds "|4:2019:10-14".
std::string describe(const rp_result* result) {
    rp_release_view view{};
    if (rp_view(result, &view) != RP_OK) return "no view";
    std::string text = view.title ? view.title : "";
    text += "|" + std::to_string(view.year) + "|" + std::to_string(view.season) + "|" +
            std::to_string(view.episode) + "|" + std::to_string(view.flags) + "|" + std::to_string(view.present);
    for (std::size_t i = 0; i < view.origin_count; ++i) {
        rp_origin origin{};
        rp_origin_at(result, i, &origin);
        text += "|" + std::to_string(origin.field) + ":" + origin.value + ":" + std::to_string(origin.begin) + "-" +
                std::to_string(origin.end);
    }
    return text;
}

TEST_F(CPath, ArgumentErrorsAsRpParse) {
    constexpr const char* required = "parser, path, and output pointer are required";
    // A marker address that is compared but never dereferenced or freed. If it is still in `out`
    // after a failed call, that call did not write the output pointer.
    rp_result* const untouched = reinterpret_cast<rp_result*>(0x1);
    rp_result* out = untouched;
    EXPECT_EQ(rp_parse_path(nullptr, "/a/b.mkv", &out), RP_ERROR_ARGUMENT);
    // Without a parser the message can only be global; the next call has a parser, so its message
    // is read from there.
    EXPECT_STREQ(rp_global_error_message(), required);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(rp_parse_path(parser.get(), nullptr, &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_last_error_message(parser.get()), required);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(rp_parse_path(parser.get(), "/a/b.mkv", nullptr), RP_ERROR_ARGUMENT);

    ASSERT_EQ(rp_parse_path(parser.get(), "/a/b.mkv", &out), RP_OK);
    // Success has to clear the text that the failing calls above left in this parser.
    EXPECT_STREQ(rp_last_error_message(parser.get()), "");
    rp_result_free(out);
}

TEST_F(CPath, TheRecordNamesThePathAndItsSpansLieInIt) {
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        rp_result* result = nullptr;
        ASSERT_EQ(rp_parse_path(parser.get(), path, &result), RP_OK);
        rp_release_view view{};
        ASSERT_EQ(rp_view(result, &view), RP_OK);
        const std::string_view text(path);
        for (std::size_t i = 0; i < view.origin_count; ++i) {
            rp_origin origin{};
            ASSERT_EQ(rp_origin_at(result, i, &origin), RP_OK);
            // A negative begin marks an origin with no place in the path. Cast to size_t it would
            // become a huge offset, and substr would throw.
            if (origin.begin < 0) continue;
            ASSERT_LE(origin.end, static_cast<std::int32_t>(text.size()));
            EXPECT_EQ(text.substr(static_cast<std::size_t>(origin.begin),
                                  static_cast<std::size_t>(origin.end - origin.begin)),
                      origin.text);
        }
        rp_result_free(result);
    }
}

TEST_F(CPath, BatchMatchesSingleParsesInInputOrder) {
    // With two workers paths may finish out of order, so comparing index by index also checks that
    // results go back to their input slots.
    ASSERT_EQ(rp_set_batch_threads(parser.get(), 2), RP_OK);
    rp_batch* raw = nullptr;
    ASSERT_EQ(rp_parse_path_batch(parser.get(), paths.data(), paths.size(), &raw), RP_OK);
    const BatchHandle batch(raw);
    ASSERT_EQ(rp_batch_size(batch.get()), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        rp_result* single = nullptr;
        ASSERT_EQ(rp_parse_path(parser.get(), paths[i], &single), RP_OK);
        EXPECT_EQ(describe(rp_batch_at(batch.get(), i)), describe(single)) << paths[i];
        rp_result_free(single);
    }

    const std::vector<const char*> withNull = {"/a/b.mkv", nullptr};
    // `batch` owns the earlier batch, so dropping this copy of the pointer leaks nothing. Starting
    // from null lets the check below show that the refused call stored no batch.
    raw = nullptr;
    EXPECT_EQ(rp_parse_path_batch(parser.get(), withNull.data(), withNull.size(), &raw), RP_ERROR_ARGUMENT);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(rp_parse_path_batch(parser.get(), nullptr, 1, &raw), RP_ERROR_ARGUMENT);
    // A null array is accepted when the count is 0 and refused when it is 1. The empty batch is
    // still an allocated object that must be freed.
    ASSERT_EQ(rp_parse_path_batch(parser.get(), nullptr, 0, &raw), RP_OK);
    EXPECT_EQ(rp_batch_size(raw), 0u);
    rp_batch_free(raw);
}

}  // namespace
