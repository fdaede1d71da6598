/*
 * Checks a memo that keeps converted values by their text, by counting how often the converter
 * behind it runs. The tests pass valueOf a counting converter, then compare both the returned
 * strings and the call count, so a wrong value and a needless call both show up.
 */
#include "convert/token_memo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace convert = quorvanite::convert;

namespace {

// A converter that counts its calls: the memo must call it exactly when the
// text is not kept.
struct CountingConverter {
    int calls = 0;
    std::string operator()(std::string_view text) {
        ++calls;
        return "<" + std::string(text) + ">";
    }
};

TEST(TokenMemo, ComputesATextOnceAndGivesItsValueAgain) {
    convert::TokenMemo<std::string> memo;
    CountingConverter convert;
    // std::ref keeps the count in the local converter, even if valueOf takes its callable by
    // value.
    const auto value = [&](std::string_view text) { return memo.valueOf(text, std::ref(convert)); };
    EXPECT_EQ(value("1080p"), "<1080p>");
    EXPECT_EQ(value("x264"), "<x264>");
    EXPECT_EQ(value("1080p"), "<1080p>");
    EXPECT_EQ(value(""), "<>");
    EXPECT_EQ(value(""), "<>");
    // Five lookups of three distinct texts: the empty text is kept like the others.
    EXPECT_EQ(convert.calls, 3);
}

TEST(TokenMemo, ALongerTextIsComputedEveryTime) {
    convert::TokenMemo<std::string> memo;
    CountingConverter convert;
    const std::string longest(convert::TokenMemo<std::string>::kTokenBytes, 'a');
    const std::string tooLong = longest + "a";
    memo.valueOf(longest, std::ref(convert));
    memo.valueOf(longest, std::ref(convert));
    // A text of exactly kTokenBytes bytes is still kept; one byte more adds a call per lookup, 1 +
    // 2 = 3.
    EXPECT_EQ(convert.calls, 1);
    EXPECT_EQ(memo.valueOf(tooLong, std::ref(convert)), "<" + tooLong + ">");
    EXPECT_EQ(memo.valueOf(tooLong, std::ref(convert)), "<" + tooLong + ">");
    EXPECT_EQ(convert.calls, 3);
}

TEST(TokenMemo, AFullMemoStartsOver) {
    convert::TokenMemo<std::string> memo;
    CountingConverter convert;
    constexpr std::size_t kTokens = convert::TokenMemo<std::string>::kTokens;
    for (std::size_t i = 0; i < kTokens; ++i) memo.valueOf(std::to_string(i), std::ref(convert));
    memo.valueOf("0", std::ref(convert));
    EXPECT_EQ(convert.calls, static_cast<int>(kTokens));  // still kept
    // One more text finds the memo full: it starts over with that text alone.
    EXPECT_EQ(memo.valueOf("new", std::ref(convert)), "<new>");
    EXPECT_EQ(memo.valueOf("0", std::ref(convert)), "<0>");
    EXPECT_EQ(memo.valueOf("new", std::ref(convert)), "<new>");
    // The two extra calls are the first "new" and the recomputed "0".
    EXPECT_EQ(convert.calls, static_cast<int>(kTokens) + 2);
}

}  // namespace
