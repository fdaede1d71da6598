// The record as JSON: escaping of texts that are not plain UTF-8, floats that
// read back exactly, the caller's buffer bounds, and the batch's lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api/c_handles.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

// Asks twice: a null buffer of capacity 0 fails but yields the length, then a buffer of that
// length plus one for the NUL succeeds. The terminator is cut off again before returning.
std::string recordJson(const rp_result& result, int options = RP_PACK_ORIGINS) {
    size_t length = 0;
    EXPECT_EQ(rp_record_json(&result, options, nullptr, 0, &length), RP_ERROR_ARGUMENT);
    std::string text(length + 1, '\0');
    EXPECT_EQ(rp_record_json(&result, options, text.data(), text.size(), &length), RP_OK);
    text.resize(length);
    return text;
}

// Builds a result by hand with nothing but a title, so packing can be tested without a model or a
// parser.
rp_result titled(std::string title) {
    rp_result result;
    result.value.info.title = std::move(title);
    return result;
}

TEST(CPack, TitlesAreEscapedSoThatTheRecordIsValidNulFreeUtf8) {
    const struct {
        std::string title;
        std::string json;
    } cases[] = {
        {"Plain Title", R"("Plain Title")"},
        {"quote \" and \\ backslash", R"("quote \" and \\ backslash")"},
        {"tab\tline\nbreak\x01", R"("tab\u0009line\u000abreak\u0001")"},
        {"caf\xc3\xa9 \xe8\xa9\xa6 \xf0\x9f\x8e\xac", "\"caf\xc3\xa9 \xe8\xa9\xa6 \xf0\x9f\x8e\xac\""},
        {"bad\xff\xfe", R"("bad\udcff\udcfe")"},
        {"cut \xc3", R"("cut \udcc3")"},                                   // sequence cut short
        {"\xc3(", R"("\udcc3(")"},                                         // lead without continuation
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                                 // overlong
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},                       // an encoded surrogate
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},             // past U+10FFFF
        {"\xe2\x82 x", R"("\udce2\udc82 x")"},                             // two of three bytes
    };
    for (const auto& c : cases) {
        const std::string json = recordJson(titled(c.title));
        // The title is the third element, after null and an empty string in these results. The
        // comma after it makes sure that the string ends where expected.
        EXPECT_EQ(json.rfind("[null,\"\"," + c.json + ",", 0), 0u) << c.title << " gave " << json;
        EXPECT_EQ(json.find('\0'), std::string::npos);
        // A raw line break inside a record would split it in the batch output, which puts one
        // record on a line.
        EXPECT_EQ(json.find('\n'), std::string::npos);
    }
}

TEST(CPack, FloatsReadBackAsTheLibrarysValues) {
    // The values include whole numbers, a repeating fraction, very small and very large exponents,
    // and 0.99999994f, the largest float below 1.
    for (float value : {0.0f, 1.0f, 0.91f, 1.0f / 3.0f, 1e-8f, 0.99999994f, 1e30f}) {
        rp_result result;
        result.value.info.certainty = value;
        const std::string json = recordJson(result);
        // The certainty is the last element but one, so it lies between the last two commas of the
        // record.
        const std::size_t end = json.rfind(',');
        const std::size_t begin = json.rfind(',', end - 1) + 1;
        const std::string text = json.substr(begin, end - begin);
        // Compares as doubles, so a short form is not enough: 0.91f is really 0.910000026..., and
        // the text "0.91" would read back as a different double.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), static_cast<double>(value)) << text;
        // Without a point or an exponent, 0 and 1 would be read as integers by many JSON parsers.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text << " reads as an integer";
    }
}

TEST(CPack, OriginsOnlyWhenAsked) {
    rp_result result = titled("T");
    // The confidences 0.5 and 0.25 are exact in binary, so their text is short and can be written
    // out in full below.
    result.value.info.origins = {{Field::title, "T", "T", 0, 1, 0.5f, false},
                                 {Field::crc32, "", "[x]", 2, 5, 0.25f, true}};
    EXPECT_NE(recordJson(result).find(R"([["title","T","T",0,1,0.5,false],["crc32","","[x]",2,5,0.25,true]])"),
              std::string::npos);
    // Without the option the array is empty but still there, so the elements after it keep their
    // positions.
    EXPECT_NE(recordJson(result, 0).find(",[],"), std::string::npos);
    EXPECT_EQ(recordJson(result, 0).find("crc32"), std::string::npos);
}

TEST(CPack, BufferBoundsAndArguments) {
    const rp_result result = titled("Title");
    const std::string whole = recordJson(result);
    // From one byte up to exactly the text's length the buffer is too small. The text's length
    // plus one is the first capacity that also holds the NUL.
    for (std::size_t capacity : {std::size_t{1}, whole.size() / 2, whole.size(), whole.size() + 1}) {
        // The filler reaches beyond the largest capacity tested, so a write past the limit would
        // show.
        std::string buffer(whole.size() + 8, '#');
        size_t length = 0;
        const int status = rp_record_json(&result, RP_PACK_ORIGINS, buffer.data(), capacity, &length);
        // The full length is reported whether or not the text fits, so a caller can size a second
        // attempt from it.
        EXPECT_EQ(length, whole.size()) << capacity;
        if (capacity > whole.size()) {
            EXPECT_EQ(status, RP_OK);
            EXPECT_EQ(buffer.substr(0, whole.size() + 1), whole + '\0');
        } else {
            EXPECT_EQ(status, RP_ERROR_ARGUMENT) << capacity;
            // A short buffer is filled to its last byte with the start of the text and gets no
            // terminator, so it must not be read as a C string.
            EXPECT_EQ(buffer.substr(0, capacity), whole.substr(0, capacity));
        }
        EXPECT_EQ(buffer.find_first_not_of('#', capacity), std::string::npos) << "written past " << capacity;
    }
    // Starts at 99 so that the zero below proves that a failed call resets the length.
    size_t length = 99;
    char buffer[8];
    EXPECT_EQ(rp_record_json(nullptr, 0, buffer, sizeof buffer, &length), RP_ERROR_ARGUMENT);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(rp_record_json(&result, 0, buffer, sizeof buffer, nullptr), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_record_json(&result, 2, buffer, sizeof buffer, &length), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_batch_records_json(nullptr, 0, buffer, sizeof buffer, &length), RP_ERROR_ARGUMENT);
}

TEST(CPack, BatchGivesOneLinePerResultInOrder) {
    rp_batch batch;
    batch.results.push_back(titled("First"));
    // The line break in this title must be escaped, or the batch would seem to hold three records.
    batch.results.push_back(titled("Second\nline"));
    // The last record ends in a newline as well, so a reader can treat the lines alike.
    const std::string expected = recordJson(batch.results[0]) + "\n" + recordJson(batch.results[1]) + "\n";
    size_t length = 0;
    EXPECT_EQ(rp_batch_records_json(&batch, RP_PACK_ORIGINS, nullptr, 0, &length), RP_ERROR_ARGUMENT);
    ASSERT_EQ(length, expected.size());
    std::string text(length + 1, '#');
    ASSERT_EQ(rp_batch_records_json(&batch, RP_PACK_ORIGINS, text.data(), text.size(), &length), RP_OK);
    EXPECT_EQ(text, expected + '\0');

    const rp_batch empty;
    // An empty batch succeeds with length 0, not with an error.
    EXPECT_EQ(rp_batch_records_json(&empty, 0, text.data(), text.size(), &length), RP_OK);
    EXPECT_EQ(length, 0u);
}

TEST(CPack, ParseJsonIsParseThenRecord) {
    const test::TinyModel model;
    rp_parser* parser = nullptr;
    ASSERT_EQ(rp_parser_new(model.path().c_str(), &parser), RP_OK);
    const char* name = "The.Show.S01E02.1080p.WEB-DL-GRP";
    rp_result* result = nullptr;
    ASSERT_EQ(rp_parse(parser, name, &result), RP_OK);
    const std::string expected = recordJson(*result);
    rp_result_free(result);

    size_t length = 0;
    // The sizing call parses the name as well, and its failure leaves a message in the parser that
    // the next success clears.
    EXPECT_EQ(rp_parse_json(parser, name, RP_PACK_ORIGINS, nullptr, 0, &length), RP_ERROR_ARGUMENT);
    EXPECT_EQ(length, expected.size());
    EXPECT_STREQ(rp_last_error_message(parser), "the record needs a larger buffer");
    std::string text(expected.size() + 1, '#');
    ASSERT_EQ(rp_parse_json(parser, name, RP_PACK_ORIGINS, text.data(), text.size(), &length), RP_OK);
    EXPECT_EQ(text, expected + '\0');
    EXPECT_STREQ(rp_last_error_message(parser), "");

    // a failing parse reports as rp_parse does, with no length
    EXPECT_EQ(rp_parse_json(parser, nullptr, 0, text.data(), text.size(), &length), RP_ERROR_ARGUMENT);
    // Both a failed parse and a short buffer can return RP_ERROR_ARGUMENT. The length tells them
    // apart: 0 here, the needed size there.
    EXPECT_EQ(length, 0u);
    EXPECT_STRNE(rp_last_error_message(parser), "");
    EXPECT_EQ(rp_parse_json(nullptr, name, 0, text.data(), text.size(), &length), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_parse_json(parser, name, 4, text.data(), text.size(), &length), RP_ERROR_ARGUMENT);
    EXPECT_EQ(rp_parse_json(parser, name, 0, text.data(), text.size(), nullptr), RP_ERROR_ARGUMENT);
    rp_parser_free(parser);
}

}  // namespace
}  // namespace quorvanite
