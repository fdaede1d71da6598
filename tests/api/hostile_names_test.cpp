// Hostile names through the C interface: empty and separator-only names, the
// length limit, zero bytes, every kind of malformed UTF-8, random bytes,
// every script and deep brackets. Each must parse without a failure into a
// result whose offsets lie inside the name and whose spans come in order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api/c_handles.hpp"
#include "convert/valid_utf8.hpp"
#include "quorvanite/quorvanite.h"
#include "quorvanite/text/unicode.hpp"
#include "support/shipped_model.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

using convert::isValidUtf8;

struct ParserDeleter {
    void operator()(rp_parser* parser) const { rp_parser_free(parser); }
};
struct ResultDeleter {
    void operator()(rp_result* result) const { rp_result_free(result); }
};
using ParserHandle = std::unique_ptr<rp_parser, ParserDeleter>;
using ResultHandle = std::unique_ptr<rp_result, ResultDeleter>;

std::string utf8(std::u32string_view codePoints) {
    std::string out;
    for (const char32_t c : codePoints) text::appendUtf8(out, c);
    return out;
}

// Checks everything a caller may rely on in one result. `name` is what the C
// interface saw: the bytes up to the first zero byte.
void expectValidResult(const rp_result* result, std::string_view name) {
    const std::string_view trimmedName = text::trimmed(name);
    const auto length = static_cast<std::int32_t>(trimmedName.size());
    const bool validInput = isValidUtf8(trimmedName);
    const auto expectText = [&](const char* value, const char* what) {
        if (value != nullptr && validInput) {
            EXPECT_TRUE(isValidUtf8(value)) << what;
        }
    };

    rp_release_view view{};
    ASSERT_EQ(rp_view(result, &view), RP_OK);
    for (int index = RP_STR_TITLE; index <= RP_STR_AUDIO_PROFILE; ++index)
        expectText(rp_str(result, index), "string");
    for (size_t i = 0; i < rp_alternative_title_count(result); ++i)
        expectText(rp_alternative_title_at(result, i), "alternative title");
    for (size_t i = 0; i < rp_release_group_count(result); ++i)
        expectText(rp_release_group_at(result, i), "release group");

    ASSERT_EQ(rp_origin_count(result), view.origin_count);
    for (size_t i = 0; i < rp_origin_count(result); ++i) {
        rp_origin origin{};
        ASSERT_EQ(rp_origin_at(result, i, &origin), RP_OK);
        ASSERT_NE(origin.value, nullptr);
        ASSERT_NE(origin.text, nullptr);
        expectText(origin.value, "origin value");
        if (origin.begin == -1 && origin.end == -1) continue;
        EXPECT_TRUE(origin.begin >= 0 && origin.begin <= origin.end && origin.end <= length)
            << "origin " << origin.begin << ".." << origin.end << " in " << length << " bytes";
    }

    std::int32_t previousEnd = 0;
    for (const SegmentedSpan& span : result->value.analysis.spans) {
        EXPECT_TRUE(span.begin >= previousEnd && span.begin < span.end && span.end <= length)
            << "span " << span.begin << ".." << span.end << " after " << previousEnd << " in " << length;
        previousEnd = span.end;
    }
}

ResultHandle parseOrFail(rp_parser* parser, const std::string& name) {
    rp_result* result = nullptr;
    const int status = rp_parse(parser, name.c_str(), &result);
    EXPECT_EQ(status, RP_OK) << rp_last_error_message(parser);
    return ResultHandle(result);
}

void expectParsesValidly(rp_parser* parser, const std::string& name) {
    SCOPED_TRACE(::testing::Message() << "name of " << name.size() << " bytes: " << name.substr(0, 80));
    const ResultHandle result = parseOrFail(parser, name);
    ASSERT_NE(result, nullptr);
    expectValidResult(result.get(), std::string_view(name.c_str()));
}

// Every way UTF-8 can be malformed: stray continuation bytes, bytes that
// never occur, overlong forms, surrogates, values past U+10FFFF and
// sequences cut short, at the end and followed by more text.
const std::vector<std::string> malformedUtf8 = {
    "\x80",
    "\xBF",
    "\x80\x80\x80",
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\x80",
    "\xE0\x9F\xBF",
    "\xF0\x80\x80\x80",
    "\xF0\x8F\xBF\xBF",
    "\xF8\x88\x80\x80\x80",
    "\xFC\x84\x80\x80\x80\x80",
    "\xED\xA0\x80",
    "\xED\xBF\xBF",
    "\xED\xA0\x80\xED\xB0\x80",
    "\xF4\x90\x80\x80",
    "\xF7\xBF\xBF\xBF",
    "\xF5",
    "\xFE",
    "\xFF",
    "\xC3",
    "\xE2\x82",
    "\xF0\x9F\x98",
    "\xC3\x28",
    "\xE2\x28\xA1",
    "\xF0\x28\x8C\x28",
    "\xEF\xBF\xBE",
    "\xEF\xBF\xBF",
};

std::vector<std::string> hostileNames() {
    std::vector<std::string> names = {
        "",
        " ",
        "\t\r\n\v\f ",
        ".",
        "...",
        "- - -",
        "._-+[](){}",
        std::string(300, '.'),
        std::string(300, '-'),
        "[]",
        "()",
        "[][][][][]",
        "【】「」『』（）",
        "\xE3\x80\x80\xE3\x80\x80",  // ideographic spaces
        // Found by fuzzing: the spoken language's word and a subtitle note
        // ("国语内封字幕") sent the mapping round in an endless recursion.
        "[\u56fd\u8bed\u5185\u5c01\u5b57\u5e55]",
        "[\xA0\xE6\x82\xE5\x93\x88\xE7\x92\x83\xE7\xBE\xBD\xE5"
        "ee.Middle.hEVC\xF6x265-MeGusta-P3"
        "2-MeGu\xAD\x97\xE5\xB9\x95\xE7\xA4\xBE&\xE6\x8B\x89\xE6\x96\xAF\xE8\xA7\x82\xE6\xB5\x8B"
        "\xE7\xBB\x84&LoliHouse] \xE5\x88\x80\xE5\x89\x91\xE7\xA5\x9E\xE5\x9F\x9F: Alicization / "
        "Anime Series: Title - 1v7 [WebRip 1080p HEVC-10bit AAC][\xE5\x9B\xBD\xE8\xAF\xAD\xE5\x86"
        "\x85\xE5\xB0\x81\xE5\xAD\x97\xE5\xB9\x95]",
    };
    for (const std::string& bad : malformedUtf8) {
        names.push_back(bad);
        names.push_back("Show." + bad + ".S01E02.1080p.WEB-DL-GROUP");
        names.push_back("[" + bad + "] " + bad + bad + " - 01 [1080p]" + bad);
    }
    // Deep nesting, balanced and not, in every bracket the mapping knows.
    for (const std::string_view open : {"(", "[", "{", "<", "\xE3\x80\x90", "\xE3\x80\x8C"}) {
        std::string deep;
        for (int i = 0; i < 2000; ++i) deep += open;
        names.push_back(deep + "Title 2020" + std::string(2000, ')'));
        names.push_back(deep);
    }
    std::string alternating;
    for (int i = 0; i < 3000; ++i) alternating += i % 2 == 0 ? "([" : "])";
    names.push_back(alternating);
    return names;
}

// Eight consecutive code points every `stride` code points over all of
// Unicode (surrogates left out), inside an ordinary name: covers every
// script, combining marks, controls, private use and noncharacters.
std::vector<std::string> everyScriptNames(char32_t stride) {
    std::vector<std::string> names;
    for (char32_t first = 1; first <= 0x10FFF8; first += stride) {
        std::u32string run;
        for (char32_t c = first; c < first + 8; ++c)
            if (c < 0xD800 || c > 0xDFFF) run.push_back(c);
        names.push_back(utf8(run) + ".S01E01." + utf8(run) + ".2020.1080p-" + utf8(run.substr(0, 3)));
    }
    return names;
}

// Random bytes of three kinds: any byte, name-like ASCII, and valid UTF-8 of
// random code points. The first two are also cut at every zero byte by the
// C interface, which is part of the test.
std::vector<std::string> randomNames(std::size_t count) {
    std::mt19937 random(20240612);
    std::uniform_int_distribution<int> length(0, 48);
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<char32_t> codePoint(1, 0x10FFFF);
    const std::string_view nameBytes = "aeEx0123456789SsE.-_ []()p";
    std::uniform_int_distribution<std::size_t> nameByte(0, nameBytes.size() - 1);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        const int n = length(random);
        for (int k = 0; k < n; ++k) {
            switch (i % 3) {
                case 0:
                    name.push_back(static_cast<char>(anyByte(random)));
                    break;
                case 1:
                    name.push_back(nameBytes[nameByte(random)]);
                    break;
                default: {
                    const char32_t c = codePoint(random);
                    text::appendUtf8(name, c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : c);
                }
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

struct ModelCase {
    const char* label;
    bool real;
    std::size_t randomCount;
    char32_t scriptStride;
};

class HostileNames : public ::testing::TestWithParam<ModelCase> {
  protected:
    void SetUp() override {
        std::string directory;
        if (GetParam().real) {
            directory = test::shippedModelDirectory;
            if (!test::shippedModelPresent()) GTEST_SKIP() << "no model in " << directory;
        } else {
            tiny_ = std::make_unique<test::TinyModel>();
            directory = tiny_->path();
        }
        rp_parser* raw = nullptr;
        ASSERT_EQ(rp_parser_new(directory.c_str(), &raw), RP_OK) << rp_global_error_message();
        parser_.reset(raw);
    }

    rp_parser* parser() const { return parser_.get(); }

  private:
    std::unique_ptr<test::TinyModel> tiny_;
    ParserHandle parser_;
};

TEST_P(HostileNames, EmptySeparatorMalformedAndNestedNames) {
    for (const std::string& name : hostileNames()) expectParsesValidly(parser(), name);
}

TEST_P(HostileNames, LengthLimitIsTheLastByteTheNetworkReads) {
    std::string atLimit = "Title.2020.";
    while (atLimit.size() < 16384) atLimit += "x1.";
    atLimit.resize(16384);
    atLimit.back() = 'z';
    const std::string overLimit = atLimit + "z";
    // Whitespace around the name is trimmed before the limit applies.
    const std::string paddedAtLimit = "  " + atLimit + "\t";

    for (const auto& [name, segmented] :
         {std::pair{atLimit, true}, {paddedAtLimit, true}, {overLimit, false}}) {
        SCOPED_TRACE(name.size());
        const ResultHandle result = parseOrFail(parser(), name);
        ASSERT_NE(result, nullptr);
        expectValidResult(result.get(), name);
        EXPECT_EQ(result->value.analysis.segmented, segmented);
        EXPECT_EQ(rp_flag(result.get(), RP_FLAG_FALLBACK) != 0, !segmented);
    }
}

TEST_P(HostileNames, ZeroBytesEndTheNameAtTheCInterface) {
    const std::string withZero("Show.S01E02\0.1080p-GROUP", 24);
    const ResultHandle cut = parseOrFail(parser(), withZero);
    ASSERT_NE(cut, nullptr);
    expectValidResult(cut.get(), "Show.S01E02");
    const ResultHandle plain = parseOrFail(parser(), "Show.S01E02");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cut->value.info.name, plain->value.info.name);
    EXPECT_EQ(rp_int(cut.get(), RP_INT_EPISODE), rp_int(plain.get(), RP_INT_EPISODE));
}

TEST_P(HostileNames, EveryScript) {
    for (const std::string& name : everyScriptNames(GetParam().scriptStride))
        expectParsesValidly(parser(), name);
}

TEST_P(HostileNames, RandomBytes) {
    const std::vector<std::string> names = randomNames(GetParam().randomCount);
    for (const std::string& name : names) {
        expectParsesValidly(parser(), name);
        if (::testing::Test::HasFailure()) break;  // one broken name is enough to show
    }
    // The same names once more as a batch, which parses them on several threads.
    std::vector<const char*> pointers;
    for (std::size_t i = 0; i < names.size() && i < 4096; ++i) pointers.push_back(names[i].c_str());
    rp_batch* batch = nullptr;
    ASSERT_EQ(rp_parse_batch(parser(), pointers.data(), pointers.size(), &batch), RP_OK)
        << rp_last_error_message(parser());
    ASSERT_EQ(rp_batch_size(batch), pointers.size());
    for (std::size_t i = 0; i < pointers.size(); ++i) expectValidResult(rp_batch_at(batch, i), pointers[i]);
    rp_batch_free(batch);
}

INSTANTIATE_TEST_SUITE_P(Models, HostileNames,
                         ::testing::Values(ModelCase{"tiny", false, 100000, 0x101},
                                           ModelCase{"shipped", true, 3000, 0x1001}),
                         [](const auto& info) { return std::string(info.param.label); });

// A zero byte inside a name given as a view is no C string cut: the parser
// hands the name back untouched and reads nothing into it.
TEST(HostileNamesParser, ZeroByteInsideAViewIsReturnedAsGiven) {
    const test::TinyModel model;
    Parser parser(model.path());
    const std::string name("Show.S01E02\0.1080p", 18);
    const ParseResult result = parser.parse("  " + name + " ");
    EXPECT_EQ(result.info.name, name);
    EXPECT_FALSE(result.analysis.segmented);
    EXPECT_TRUE(result.info.origins.empty());
}

}  // namespace
}  // namespace quorvanite
