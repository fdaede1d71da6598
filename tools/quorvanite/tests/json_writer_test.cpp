// The hand-written JSON writer against nlohmann's dump, which the tool's
// output used to come from and other tools' readers were checked against:
// every string and every float must come out byte for byte the same.
#include "json_writer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace quorvanite::cli {
namespace {

using Json = nlohmann::ordered_json;

// Runs the hand-written writer and nlohmann over the same input and compares the resulting text.
// Each helper pair yields one expected and one actual text for a string or a float. The tests feed
// them fixed edge cases first, then random input from fixed seeds, so a failing round can be
// reproduced. A last test drives one writer through nested containers, where the order of calls
// decides the commas. Invalid UTF-8 is dumped with the replace handler, since nlohmann's default
// handler throws on it.
std::string nlohmannString(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string writerString(const std::string& text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// The float as the tool wrote it before: its shortest decimal read back as a
// double, dumped by nlohmann.
std::string nlohmannFloat(float value) {
    // nlohmann dumps NaN and the infinities as null, so the expected text is given directly.
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    // The shortest float text comes first because widening the float directly would expose its
    // rounding: 0.98f would dump as 0.9800000190734863 rather than 0.98. The last buffer byte is
    // held back for the terminator that strtod needs.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *end = '\0';
    return Json(std::strtod(buffer, nullptr)).dump();
}

std::string writerFloat(float value) {
    std::string out;
    JsonWriter json(out);
    json.decimal(value);
    return out;
}

TEST(JsonWriter, StringsAsNlohmannEscapesThem) {
    // The count 27 takes in the literal's own terminator after its 26 characters, so with the
    // appended one that case ends in two NUL bytes.
    const std::string cases[] = {
        "",
        "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
        "quote \" backslash \\ slash / del \x7f",
        std::string("controls \x01\x08\t\n\x0b\x0c\r\x1f and nul ", 27) + std::string(1, '\0'),
        "[Group] 進撃の巨人 第2期 - 05 [1080p].mkv",
        "emoji \xF0\x9F\x98\x80 and U+10FFFF \xF4\x8F\xBF\xBF",
        "lone continuation \x80 and lead \xC3 then ASCII",
        "overlong \xC0\xAF and \xE0\x80\xAF and \xF0\x80\x80\xAF",
        "surrogate \xED\xA0\x80 above range \xF4\x90\x80\x80 \xF5\x80",
        "broken three \xE3\x81 then \xE3\x81\x82",
        "cut at the end \xE3\x81",
        "\xFF\xFE\xC2",
    };
    for (const std::string& text : cases) EXPECT_EQ(writerString(text), nlohmannString(text)) << text;
}

TEST(JsonWriter, RandomBytesAsNlohmann) {
    // Bytes drawn mostly from the ranges that decide UTF-8 validity.
    std::mt19937 random(7);
    // Many values sit on the edges of UTF-8 ranges: after 0xE0 the next byte must be at least
    // 0xA0, after 0xED at most 0x9F, after 0xF0 at least 0x90 and after 0xF4 at most 0x8F.
    const unsigned char interesting[] = {0x00, 0x09, 0x1F, 0x22, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x90,
                                         0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                         0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 12, '\0');
        for (char& c : text) c = static_cast<char>(interesting[random() % std::size(interesting)]);
        ASSERT_EQ(writerString(text), nlohmannString(text)) << round;
    }
}

TEST(JsonWriter, FloatsAsNlohmann) {
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           0.98f,
                           0.5f,
                           1e-5f,
                           3.2e-5f,
                           0.0001f,
                           0.001f,
                           123456.0f,
                           1e15f,
                           1e16f,
                           1e17f,
                           1e-45f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (float value : cases) EXPECT_EQ(writerFloat(value), nlohmannFloat(value)) << value;
    std::mt19937 random(11);
    for (int round = 0; round < 200000; ++round) {
        // Any bit pattern, and confidences in [0, 1] as the network gives them.
        const float any = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        ASSERT_EQ(writerFloat(any), nlohmannFloat(any)) << any;
        // The remainder runs from 0 to 2^24, integers a float holds exactly, so both 0 and 1 can
        // occur; 8388608 gives 0.5.
        const float unit = static_cast<float>(random() % 16777217) / 16777216.0f;
        ASSERT_EQ(writerFloat(unit), nlohmannFloat(unit)) << unit;
    }
}

TEST(JsonWriter, NestingAndCommasAsNlohmann) {
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.key("name");
    json.string("a");
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.key("list");
    json.beginArray();
    json.integer(-3);
    json.beginObject();
    json.key("x");
    json.boolean(false);
    json.key("y");
    json.beginObject();
    json.endObject();
    json.endObject();
    json.boolean(true);
    json.endArray();
    json.key("n");
    json.integer(std::numeric_limits<std::int64_t>::min());
    json.endObject();

    Json expected;
    expected["name"] = "a";
    expected["empty"] = Json::array();
    // A braced list whose items are all pairs starting with a string becomes an object, so the
    // middle element is {"x":false,"y":{}}.
    expected["list"] = Json::array({-3, {{"x", false}, {"y", Json::object()}}, true});
    expected["n"] = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(out, expected.dump());
}

}  // namespace
}  // namespace quorvanite::cli
