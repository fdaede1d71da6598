// Status codes, messages and the parser lifecycle of the C interface, over a
// tiny model directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "api/c_handles.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

constexpr const char* missingFiles = "model directory does not contain all four required model files";

// The tests below remove, replace or link these one at a time, so a name added here is covered by
// both loops.
const std::vector<std::string> modelFiles = {"segmenter.bin", "character_map.bin", "chinese_japanese.bin",
                                             "transliteration_japanese.bin", "transliteration_chinese.bin"};

// The sentinel shows whether the function wrote the out-pointer.
rp_parser* const sentinel = reinterpret_cast<rp_parser*>(0x1);

// What one rp_parser_new call left behind. On RP_OK the parser belongs to whoever holds this
// struct, which has no destructor to free it.
struct Opened {
    int status;
    rp_parser* parser;
    std::string message;
};

// Starts from the sentinel, so a null parser afterwards proves that the call wrote the
// out-pointer. The message is copied into a string at once, because later calls on this thread may
// replace it.
Opened open(const char* directory) {
    rp_parser* parser = sentinel;
    const int status = rp_parser_new(directory, &parser);
    return {status, parser, rp_global_error_message()};
}

// The model directory is built once for the suite, while each test gets a fresh parser, so a
// message left in one handle cannot reach the next test.
class CApi : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { model = new test::TinyModel(); }
    static void TearDownTestSuite() { delete model; }

    void SetUp() override {
        const Opened opened = open(model->path().c_str());
        ASSERT_EQ(opened.status, RP_OK) << opened.message;
        parser = opened.parser;
    }
    // Also runs when SetUp stops at its ASSERT or when a test has already freed the parser. In
    // both cases the pointer is null here.
    void TearDown() override { rp_parser_free(parser); }

    static test::TinyModel* model;
    // Must start as null, since TearDown frees it even if SetUp did not get as far as assigning
    // it.
    rp_parser* parser = nullptr;
};
test::TinyModel* CApi::model = nullptr;

// Leaves a known message in the thread's global error.
void markGlobalError() {
    // 7 is neither 0 nor 1, so the call fails and the accuracy stays as it was. An ASSERT in a
    // helper leaves the helper, not the calling test.
    ASSERT_EQ(rp_set_accuracy(7), RP_ERROR_ARGUMENT);
    ASSERT_STREQ(rp_global_error_message(), "invalid accuracy value");
}

TEST(CApiParserNew, ArgumentErrors) {
    markGlobalError();
    // With no out-pointer the status is the sole report, and the message marked above must
    // survive.
    EXPECT_EQ(rp_parser_new("anything", nullptr), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_global_error_message(), "invalid accuracy value");  // unchanged

    // The cast gives both elements the type const char*. A bare nullptr has its own type, and the
    // list's element type could then not be deduced.
    for (const char* directory : {"", static_cast<const char*>(nullptr)}) {
        const Opened opened = open(directory);
        EXPECT_EQ(opened.status, RP_ERROR_ARGUMENT);
        // Null instead of the sentinel: a rejected directory still resets the out-pointer.
        EXPECT_EQ(opened.parser, nullptr);
        EXPECT_EQ(opened.message, "model directory is required");
    }
}

TEST(CApiParserNew, EveryModelFileMustBeARegularFile) {
    for (const std::string& file : modelFiles) {
        // A new model for each round, so that exactly one file is missing at a time.
        test::TinyModel model;
        std::filesystem::remove(model.file(file));
        Opened opened = open(model.path().c_str());
        EXPECT_EQ(opened.status, RP_ERROR_MODEL_FILES) << file;
        EXPECT_EQ(opened.parser, nullptr);
        EXPECT_EQ(opened.message, missingFiles);

        // The name now exists, so a mere existence test would pass. The same status shows that the
        // kind of file is checked too.
        std::filesystem::create_directory(model.file(file));  // right name, wrong kind
        opened = open(model.path().c_str());
        EXPECT_EQ(opened.status, RP_ERROR_MODEL_FILES) << file;
    }
    // A directory that does not exist counts as missing files, not as an internal error.
    EXPECT_EQ(open("/nonexistent/quorvanite/model").status, RP_ERROR_MODEL_FILES);
}

TEST(CApiParserNew, SymbolicLinksAreFollowed) {
    test::TinyModel model;
    testing::TempDir linked;
    for (const std::string& file : modelFiles)
        std::filesystem::create_symlink(model.file(file), linked.path() / file);
    // The directory holds nothing but links, so success means that the file check and the loader
    // both follow them.
    Opened opened = open(linked.path().c_str());
    EXPECT_EQ(opened.status, RP_OK) << opened.message;
    EXPECT_EQ(opened.message, "");
    rp_parser_free(opened.parser);

    // A link that cannot be resolved at all is a failed status query.
    std::filesystem::remove(linked.path() / "chinese_japanese.bin");
    // The link points at itself, so following it ends in a system error instead of "not found".
    // That is why the status is RP_ERROR_INTERNAL and not RP_ERROR_MODEL_FILES. The earlier link
    // has to be removed first, because create_symlink fails on an existing path.
    std::filesystem::create_symlink(linked.path() / "chinese_japanese.bin",
                                    linked.path() / "chinese_japanese.bin");
    opened = open(linked.path().c_str());
    EXPECT_EQ(opened.status, RP_ERROR_INTERNAL);
    EXPECT_EQ(opened.parser, nullptr);
    // The test asks just for the file name, since the rest of the text may depend on the system.
    EXPECT_NE(opened.message.find("chinese_japanese.bin"), std::string::npos) << opened.message;
}

TEST(CApiParserNew, LoadFailuresCarryTheLoadersMessage) {
    test::TinyModel damaged;
    // The file stays present and regular, so the check for missing files passes and the failure
    // comes from loading.
    test::ArtifactWriter::writeBytes(damaged.file("segmenter.bin"), {'n', 'o', 't'});
    Opened opened = open(damaged.path().c_str());
    EXPECT_EQ(opened.status, RP_ERROR_MODEL_LOAD);
    EXPECT_EQ(opened.parser, nullptr);
    // rfind with position 0 can match at the start alone, which makes this a prefix test. The
    // wording after the prefix is left open.
    EXPECT_EQ(opened.message.rfind("segmenter weights: ", 0), 0u) << opened.message;

    test::NetworkShape shape = test::tinyNetworkShape();
    // Four is one below the smallest count that the expected message allows.
    shape.globalFields.resize(4);
    test::TinyModel fourFields(shape);
    opened = open(fourFields.path().c_str());
    EXPECT_EQ(opened.status, RP_ERROR_MODEL_LOAD);
    EXPECT_EQ(opened.message, "segmenter schema needs five or six global fields");
}

// The error is marked first, so the empty message afterwards proves that success cleared it. The
// fixture's parser is alive meanwhile, so two parsers share one model directory here.
TEST_F(CApi, SuccessClearsTheGlobalError) {
    markGlobalError();
    const Opened opened = open(model->path().c_str());
    ASSERT_EQ(opened.status, RP_OK);
    EXPECT_NE(opened.parser, nullptr);
    EXPECT_EQ(opened.message, "");
    EXPECT_STREQ(rp_last_error_message(opened.parser), "");
    rp_parser_free(opened.parser);
}

TEST_F(CApi, ParseArgumentErrors) {
    constexpr const char* required = "parser, name, and output pointer are required";
    // A marker address that is compared but not dereferenced. It shows that argument errors leave
    // the out-pointer alone, unlike those of rp_parser_new.
    rp_result* const untouched = reinterpret_cast<rp_result*>(0x1);
    rp_result* out = untouched;

    // Without a parser there is no handle to hold the message, so it goes to the thread's global
    // error.
    EXPECT_EQ(rp_parse(nullptr, "name", &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_global_error_message(), required);
    EXPECT_EQ(out, untouched);

    // With a parser the message goes into the handle. The marked global text shows that it is not
    // overwritten as well.
    markGlobalError();
    EXPECT_EQ(rp_parse(parser, nullptr, &out), RP_ERROR_ARGUMENT);
    EXPECT_STREQ(rp_last_error_message(parser), required);
    EXPECT_STREQ(rp_global_error_message(), "invalid accuracy value");
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(rp_parse(parser, "name", nullptr), RP_ERROR_ARGUMENT);

    // The next success clears the parser's message.
    ASSERT_EQ(rp_parse(parser, "name", &out), RP_OK);
    EXPECT_STREQ(rp_last_error_message(parser), "");
    rp_result_free(out);

    // The thread's global error still holds the accuracy message here, so this fixed text is not
    // taken from it.
    EXPECT_STREQ(rp_last_error_message(nullptr), "invalid parser");
}

TEST(CApiAccuracy, OnlyZeroAndOneAreAccepted) {
    // The accuracy is set without a parser handle and outlasts this test, so the old value is kept
    // and put back at the end.
    const int before = rp_get_accuracy();
    for (int invalid : {2, -1, 255}) {
        EXPECT_EQ(rp_set_accuracy(invalid), RP_ERROR_ARGUMENT);
        EXPECT_STREQ(rp_global_error_message(), "invalid accuracy value");
        EXPECT_EQ(rp_get_accuracy(), before);
    }
    EXPECT_EQ(rp_set_accuracy(1), RP_OK);
    EXPECT_EQ(rp_get_accuracy(), 1);
    EXPECT_STREQ(rp_global_error_message(), "invalid accuracy value");  // success leaves it
    EXPECT_EQ(rp_set_accuracy(0), RP_OK);
    EXPECT_EQ(rp_get_accuracy(), 0);
    rp_set_accuracy(before);
}

TEST(CApiErrors, GlobalMessagesBelongToTheirThread) {
    // Set on this thread before the other one starts, so an empty text seen there proves that the
    // message is not shared.
    markGlobalError();
    std::string seen = "unset";
    std::thread other([&seen] {
        seen = rp_global_error_message();
        rp_parser* parser = nullptr;
        // Fails on the empty directory and so sets an error on the other thread, which must not
        // replace the one here. No parser is created, so there is nothing to free.
        rp_parser_new("", &parser);
    });
    // The join comes before the check because the other thread writes to seen by reference.
    other.join();
    EXPECT_EQ(seen, "");
    EXPECT_STREQ(rp_global_error_message(), "invalid accuracy value");
}

TEST(CApiErrors, FailuresMapToStatusAndMessage) {
    struct Case {
        std::exception_ptr failure;
        int status;
        std::string message;
    };
    // bad_alloc has its own status, and other standard exceptions pass on their what() text. The
    // int 42 is not a std::exception and has no text to offer. A null pointer holds no exception
    // at all, and rethrowing it would be undefined, so it needs a case of its own.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(std::bad_alloc()), RP_ERROR_OUT_OF_MEMORY, "out of memory"},
        {std::make_exception_ptr(std::runtime_error("disk on fire")), RP_ERROR_INTERNAL, "disk on fire"},
        {std::make_exception_ptr(std::invalid_argument("bad")), RP_ERROR_INTERNAL, "bad"},
        {std::make_exception_ptr(42), RP_ERROR_INTERNAL, "unknown internal error"},
        {nullptr, RP_ERROR_INTERNAL, "missing exception detail"},
    };
    for (const Case& c : cases) {
        // Starts non-empty to show that the message is replaced, not appended to.
        std::string message = "previous";
        EXPECT_EQ(capi::mapFailure(message, c.failure), c.status);
        EXPECT_EQ(message, c.message);
    }
    rp_parser handle;
    // Addresses are compared, so errorTarget must return the very string in the handle, or the
    // thread's global one for null, and not a copy.
    EXPECT_EQ(&capi::errorTarget(&handle), &handle.lastError);
    EXPECT_EQ(&capi::errorTarget(nullptr), &capi::globalError());
}

// The view, the accessors and the origins tell the same story.
void expectConsistent(const rp_result* result) {
    rp_release_view view;
    ASSERT_EQ(rp_view(result, &view), RP_OK);
    // EXPECT_EQ on C strings compares addresses, so the view and the accessor must return the same
    // storage, or both null.
    EXPECT_EQ(view.title, rp_str(result, RP_STR_TITLE));
    EXPECT_EQ(view.hdr, rp_str(result, RP_STR_HDR));
    EXPECT_EQ(view.token_count, rp_int(result, RP_INT_TOKEN_COUNT));
    EXPECT_EQ(view.year, rp_int(result, RP_INT_YEAR));
    // Bit n of flags is flag number n. RP_FLAG_ANIME is 16, so bits 0 to 16 are compared one by
    // one, and the shift by 17 below shows that the bits above are zero.
    for (int flag = 0; flag <= RP_FLAG_ANIME; ++flag)
        EXPECT_EQ((view.flags >> flag) & 1u, static_cast<std::uint32_t>(rp_flag(result, flag))) << flag;
    EXPECT_EQ(view.flags >> (RP_FLAG_ANIME + 1), 0u);
    // The presence mask uses no bit above the low eight.
    EXPECT_EQ(view.present >> 8, 0u);
    EXPECT_EQ(view.hdr_formats, rp_hdr_formats(result));
    EXPECT_EQ(view.content_kind, rp_content(result));
    EXPECT_FLOAT_EQ(view.anime_confidence, rp_verdict_confidence(result, RP_VERDICT_ANIME));
    EXPECT_EQ(view.edition_count, rp_edition_count(result));
    EXPECT_EQ(view.release_group_count, rp_release_group_count(result));
    EXPECT_EQ(view.language_count, rp_language_count(result));
    EXPECT_EQ(view.alternative_title_count, rp_alternative_title_count(result));
    ASSERT_EQ(view.origin_count, rp_origin_count(result));
    // One element more than needed, so the buffer is real even without origins, and the returned
    // count must be that of the origins, not the capacity.
    std::vector<rp_origin> origins(view.origin_count + 1);
    ASSERT_EQ(rp_origins_fill(result, origins.data(), origins.size()), view.origin_count);
    for (std::size_t i = 0; i < view.origin_count; ++i) {
        rp_origin one;
        ASSERT_EQ(rp_origin_at(result, i, &one), RP_OK);
        const rp_origin& filled = origins[i];
        // Strings are compared as pointers here too: both ways of reading an origin must lead to
        // the same storage.
        EXPECT_EQ(
            std::tie(one.field, one.value, one.text, one.begin, one.end, one.unresolved),
            std::tie(filled.field, filled.value, filled.text, filled.begin, filled.end, filled.unresolved));
        EXPECT_EQ(one.confidence, filled.confidence);
        // Value and text are present even when empty, so callers can append them without a null
        // check.
        EXPECT_NE(one.value, nullptr);
        EXPECT_NE(one.text, nullptr);
    }
}

TEST_F(CApi, ResultsAreConsistentAndOutliveTheirParser) {
    std::vector<rp_result*> results;
    // Besides ordinary names the list holds three-byte characters, an empty name and the byte
    // 0xFF, which does not occur in UTF-8. They must parse without the fallback.
    for (const char* name :
         {"Show.Name.S01E02.1080p.WEB-DL.x264-GRP", "[Group] \xE6\xBC\xA2\xE5\xAD\x97 - 01.mkv", "",
          "bad \xFF utf8", "Movie (2019) 2160p HDR"}) {
        rp_result* result = nullptr;
        ASSERT_EQ(rp_parse(parser, name, &result), RP_OK) << rp_last_error_message(parser);
        ASSERT_NE(result, nullptr);
        results.push_back(result);
    }
    // Freed before the results are read, so a result that pointed into its parser would now be
    // reading released memory. Clearing the pointer keeps TearDown from freeing it twice.
    rp_parser_free(parser);
    parser = nullptr;
    for (rp_result* result : results) {
        expectConsistent(result);
        EXPECT_EQ(rp_flag(result, RP_FLAG_FALLBACK), 0);
        rp_result_free(result);
    }
}

TEST_F(CApi, LongNamesFallBack) {
    // 16 + 20000 = 20016 bytes, long enough to take the fallback path. The year stands before the
    // long run and is still found, while the token count stays 0.
    const std::string name = "Some.Movie.1999." + std::string(20000, 'x');
    rp_result* result = nullptr;
    ASSERT_EQ(rp_parse(parser, name.c_str(), &result), RP_OK);
    EXPECT_EQ(rp_flag(result, RP_FLAG_FALLBACK), 1);
    EXPECT_EQ(rp_int(result, RP_INT_YEAR), 1999);
    EXPECT_EQ(rp_int(result, RP_INT_TOKEN_COUNT), 0);
    rp_release_view view;
    ASSERT_EQ(rp_view(result, &view), RP_OK);
    // The fallback shows up in two places, as a flag and as a field of the view.
    EXPECT_EQ(view.fallback, 1);
    EXPECT_EQ(view.present & RP_PRESENT_YEAR, static_cast<std::uint32_t>(RP_PRESENT_YEAR));
    rp_result_free(result);
}

}  // namespace
}  // namespace quorvanite
