/*
 * Tests the Chinese-or-Japanese decision from the bottom up. Feature extraction turns a run of
 * characters into sorted, distinct 64-bit hashes; the linear model maps those to buckets and sums
 * their weights; the detector turns the sum and the threshold into probabilities. Text containing
 * kana skips the model and counts as Japanese outright. Expected hashes and sums are recomputed
 * here by separate code, and malformed model files must fail with exact messages.
 */
#include "preprocessing/cj_detector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "preprocessing/cj_features.hpp"
#include "preprocessing/cj_model.hpp"
#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

using testing::Bytes;
using testing::CjModelSpec;
using testing::TempDir;
using Symbols = std::vector<std::uint32_t>;

constexpr std::uint32_t kHan = 0x6F22;
constexpr std::uint32_t kHan2 = 0x5B57;
constexpr std::uint32_t kKatakana = 0x30AB;

// FNV-1a over bytes, written independently of the library's word-wise loop.
std::uint64_t referenceHash(const Symbols& symbols) {
    // The symbols are laid out as bytes, low byte first, with their count as a leading 32-bit
    // word. The count makes sequences of different lengths hash different input.
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(symbols.size()));
    for (const std::uint32_t s : symbols) put(s);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// Brings a hand-written list into the form extract returns, ascending and without repeats, so the
// two can be compared directly.
std::vector<std::uint64_t> sortedUnique(std::vector<std::uint64_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

TEST(CjFeatures, HashIsFnv1aOverLengthAndSymbols) {
    for (const Symbols& symbols :
         {Symbols{}, Symbols{0x110002, kHan}, Symbols{0x110003, kHan, kHan2, 0x120001}})
        EXPECT_EQ(HashedCjFeatures::hash(symbols), referenceHash(symbols));
    // A fixed value, so an error shared by the library and the reference function would still
    // show.
    EXPECT_EQ(HashedCjFeatures::hash(Symbols{}), 0x4d25767f9dce13f5ULL);  // four zero bytes of length
}

// The character is framed by 0x110000 and 0x110001, giving three unigrams, two bigrams, one
// trigram and a length feature. All the markers lie above U+10FFFF and so cannot be mistaken for a
// character. The two frame markers stand two places apart, yet no 0x110003 pair is made of them.
TEST(CjFeatures, SingleHanCharacterHasSevenFeatures) {
    HashedCjFeatures features;
    const Symbols s = {kHan};
    const auto got = features.extract(s);
    const std::vector<std::uint64_t> expected = sortedUnique({
        referenceHash({0x110002, 0x110000}),
        referenceHash({0x110002, kHan}),
        referenceHash({0x110002, 0x110001}),
        referenceHash({0x110002, 0x110000, kHan}),
        referenceHash({0x110002, kHan, 0x110001}),
        referenceHash({0x110002, 0x110000, kHan, 0x110001}),
        referenceHash({0x110005, 0x120001}),
    });
    EXPECT_EQ(std::vector<std::uint64_t>(got.begin(), got.end()), expected);
}

TEST(CjFeatures, SkipPairsRepetitionAndLengthCap) {
    HashedCjFeatures features;
    const Symbols abab = {kHan, kHan2, kHan, kHan2};
    const auto got = features.extract(abab);
    const std::vector<std::uint64_t> hashes(got.begin(), got.end());
    const auto has = [&](const Symbols& symbols) {
        return std::binary_search(hashes.begin(), hashes.end(), referenceHash(symbols));
    };
    // Positions 0 and 2 hold the same character, giving the pair that skips one place; positions 0
    // and 3 give the pair that skips two. The tag 0x110006 stands alone to mark repetition, and
    // 0x120004 carries the length 4.
    EXPECT_TRUE(has({0x110003, kHan, kHan}));
    EXPECT_TRUE(has({0x110004, kHan, kHan2}));
    EXPECT_TRUE(has({0x110006}));
    EXPECT_TRUE(has({0x110005, 0x120004}));

    // With these arguments only the single symbols remain, along with the length and repetition
    // features, which stay on regardless. The repeated characters collapse, so four distinct
    // unigrams plus two make six.
    features.configure(1U << 1, 0);
    const auto unigramsOnly = features.extract(abab);
    EXPECT_EQ(unigramsOnly.size(), 4U + 1 + 1);  // two paddings and two characters, length, repetition

    HashedCjFeatures defaults;
    const Symbols twelve(12, kHan), thirteen(13, kHan);
    const auto twelveHashes = defaults.extract(twelve);
    const std::vector<std::uint64_t> first(twelveHashes.begin(), twelveHashes.end());
    // Lengths are capped at 12, so twelve and thirteen characters both produce the symbol
    // 0x12000C.
    EXPECT_TRUE(std::binary_search(first.begin(), first.end(), referenceHash({0x110005, 0x120000 + 12})));
    const auto thirteenHashes = defaults.extract(thirteen);
    EXPECT_TRUE(std::binary_search(thirteenHashes.begin(), thirteenHashes.end(),
                                   referenceHash({0x110005, 0x120000 + 12})));
}

HashedLinearCjModel modelFrom(const Bytes& bytes) {
    HashedLinearCjModel model;
    model.load(bytes);
    return model;
}

// Weights are signed at 4, 8 and 16 bits, and each list includes the lowest and highest value of
// its width, so a missing sign extension would show.
TEST(CjModel, UnpacksWeightsOfEveryWidth) {
    CjModelSpec spec;
    spec.weightBits = 4;
    spec.weights = {1, 2, 3, -1, -8, 7, 0, 0};
    const Bytes four = testing::cjModelBytes(spec);
    // The header takes 36 bytes, and eight weights of 4 bits pack into 4 more. Even buckets use
    // the low nibble and odd ones the high nibble.
    ASSERT_EQ(four.size(), 36U + 4);
    EXPECT_EQ(four[36 + 1] >> 4, 0xF);  // bucket 3: the high nibble of byte 1
    const auto model4 = modelFrom(four);
    for (std::uint32_t b = 0; b < spec.weights.size(); ++b) EXPECT_EQ(model4.weight(b), spec.weights[b]) << b;

    spec.weightBits = 8;
    spec.weights = {-128, 127, -1, 5};
    const Bytes eight = testing::cjModelBytes(spec);
    const auto model8 = modelFrom(eight);
    for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(model8.weight(b), spec.weights[b]);

    spec.weightBits = 16;
    spec.weights = {-32768, 32767, -300, 300};
    const Bytes sixteen = testing::cjModelBytes(spec);
    const auto model16 = modelFrom(sixteen);
    for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(model16.weight(b), spec.weights[b]);
    EXPECT_EQ(model16.hashBuckets(), 4U);
    EXPECT_EQ(model16.weightBits(), 16U);
    // Four weights of two bytes make 8, and with the 36-byte header the file comes to 44.
    EXPECT_EQ(model16.runtimeTableBytes(), 8U);
    EXPECT_EQ(model16.modelFileBytes(), 44U);
}

TEST(CjModel, SumsEachDistinctBucketOnce) {
    // One bucket: all seven features of a single character share it.
    CjModelSpec spec;
    // Counting every feature would give 7 times 5, or 35. The expected sum is 5 because a bucket
    // counts once however many features fall into it.
    spec.weights = {5};
    spec.threshold = 3;
    spec.scale = 0.25F;
    const Bytes bytes = testing::cjModelBytes(spec);
    auto model = modelFrom(bytes);
    const Symbols s = {kHan};
    const CjScore score = model.score(s);
    EXPECT_EQ(score.sum, 5);
    EXPECT_EQ(score.threshold, 3);
    EXPECT_EQ(score.scale, 0.25F);

    // Many buckets: the sum is over the distinct buckets of the features.
    spec.weights.assign(1024, 0);
    // Weights cycle from -3 to 3, so bucket 0 holds -3, bucket 6 holds 3 and bucket 7 starts over.
    // Neighbouring buckets thus differ, and a wrong index is likely to change the sum.
    for (std::size_t b = 0; b < spec.weights.size(); ++b)
        spec.weights[b] = static_cast<std::int16_t>(b % 7 - 3);
    const Bytes wide = testing::cjModelBytes(spec);
    auto wideModel = modelFrom(wide);
    HashedCjFeatures features;
    const Symbols text = {kHan, kHan2, kHan, 0x4E2D, 0x56FD};
    std::vector<std::uint32_t> buckets;
    // The low ten bits of a hash choose one of the 1024 buckets.
    for (const std::uint64_t h : features.extract(text))
        buckets.push_back(static_cast<std::uint32_t>(h) & 1023);
    // The hashes are distinct already, but two of them can still share their low ten bits, so
    // buckets need their own removal of repeats.
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    std::int32_t expected = 0;
    for (const std::uint32_t b : buckets) expected += spec.weights[b];
    EXPECT_EQ(wideModel.score(text).sum, expected);
}

// Gives the loader's message, or "loaded" on success, for models held in memory; no file is
// involved.
std::string cjLoadError(const Bytes& bytes) {
    try {
        modelFrom(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "loaded";
}

TEST(CjModel, ReportsEveryFault) {
    const Bytes good = testing::cjModelBytes({});
    EXPECT_EQ(cjLoadError(good), "loaded");
    // 35 bytes is one short of the header, and a header that is cut short is reported as bad
    // magic.
    EXPECT_EQ(cjLoadError(Bytes(good.begin(), good.begin() + 35)), "invalid CJ linear model magic");
    Bytes wrongMagic = good;
    wrongMagic[5] = '2';
    EXPECT_EQ(cjLoadError(wrongMagic), "invalid CJ linear model magic");
    // The size must match exactly: even one extra byte is refused, unlike in the character map,
    // where trailing bytes are ignored.
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_EQ(cjLoadError(longer), "CJ linear model payload has the wrong size");

    // Starts each case from a fresh default specification, so only the one changed field can cause
    // the error.
    const auto headerError = [](auto change) {
        CjModelSpec spec;
        change(spec);
        return cjLoadError(testing::cjModelBytes(spec));
    };
    EXPECT_EQ(headerError([](CjModelSpec& s) { s.version = 2; }), "unsupported CJ linear model header");
    // 12 is not a power of two, so taking the low bits of a hash could not reach exactly the
    // buckets that exist.
    EXPECT_EQ(headerError([](CjModelSpec& s) { s.weights.resize(12); }),
              "unsupported CJ linear model header");
    EXPECT_EQ(headerError([](CjModelSpec& s) { s.weights.clear(); }), "unsupported CJ linear model header");
    EXPECT_EQ(headerError([](CjModelSpec& s) { s.weightBits = 5; }), "unsupported CJ linear model header");
    // A bucket count whose table would overflow 32 bits is sized in 64.
    EXPECT_EQ(headerError([](CjModelSpec& s) { s.hashBuckets = 1U << 31, s.weightBits = 16; }),
              "CJ linear model payload has the wrong size");

    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::string error =
            cjLoadError(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        ASSERT_EQ(error,
                  size < 36 ? "invalid CJ linear model magic" : "CJ linear model payload has the wrong size")
            << "size " << size;
    }

    TempDir dir;
    const auto missing = dir.path() / "absent.bin";
    try {
        HashedLinearCjModel model(missing);
        FAIL() << "loaded a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open CJ linear model " + missing.string());
    }
    try {
        // A directory exists, so the failure is expected at the read rather than the open, with a
        // different message.
        HashedLinearCjModel model(dir.path());
        FAIL() << "loaded a directory";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read CJ linear model " + dir.path().string());
    }
}

// A load that throws must leave the old weights in place, so a caller can go on using the model. A
// bucket past the end reads as 0.
TEST(CjModel, FailedLoadKeepsThePreviousModel) {
    CjModelSpec spec;
    spec.weights = {9, 9};
    const Bytes bytes = testing::cjModelBytes(spec);
    auto model = modelFrom(bytes);
    EXPECT_THROW(model.load(Bytes(10, 0)), std::runtime_error);
    EXPECT_EQ(model.weight(1), 9);
    EXPECT_EQ(model.weight(2), 0);  // beyond the table
}

TEST(CjDetector, KanaShortcutModelProbabilityAndArgumentChecks) {
    TempDir dir;
    CjModelSpec spec;
    // With one bucket, the sum is 3 for any text that reaches the model. Scaled by 0.5, the logit
    // is 1.5 and the threshold's is 1.0, giving probabilities of about 0.82 and 0.73.
    spec.weights = {3};
    spec.threshold = 2;
    spec.scale = 0.5F;
    ChineseJapaneseDetector detector(dir.write("cj.bin", testing::cjModelBytes(spec)));

    // One katakana among four Han is enough for the shortcut, which reports probability 1 against
    // the fixed threshold 0.5 instead of the model's.
    const Symbols mostlyHan = {kHan, kHan2, kHan, kHan2, kKatakana};
    const CjEstimate shortcut = detector.evaluateOne(mostlyHan);
    EXPECT_TRUE(shortcut.kanaShortcut);
    EXPECT_EQ(shortcut.probability, 1.0);
    EXPECT_EQ(shortcut.threshold, 0.5);

    const Symbols han = {kHan};
    const CjEstimate modelled = detector.evaluate(han);
    EXPECT_FALSE(modelled.kanaShortcut);
    EXPECT_DOUBLE_EQ(modelled.probability, 1.0 / (1.0 + std::exp(-1.5)));
    EXPECT_DOUBLE_EQ(modelled.threshold, 1.0 / (1.0 + std::exp(-1.0)));

    // The batch holds views, so both symbol vectors must stay alive during the call. Estimates
    // come back in the order of the inputs.
    const std::vector<std::span<const std::uint32_t>> batch = {han, mostlyHan};
    const auto estimates = detector.evaluateBatch(batch);
    ASSERT_EQ(estimates.size(), 2U);
    EXPECT_FALSE(estimates[0].kanaShortcut);
    EXPECT_TRUE(estimates[1].kanaShortcut);

    try {
        detector.evaluateOne({});
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ChineseJapaneseDetector requires a non-empty CJ span");
    }
    // The kana comes first on purpose: the shortcut must not end the check before the Latin letter
    // behind it is seen.
    const Symbols latinAfterKana = {kKatakana, 'a'};
    try {
        detector.evaluateOne(latinAfterKana);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ChineseJapaneseDetector accepts only Han, Hiragana, and Katakana");
    }
}

// Very unlikely text must still compare correctly with a very low threshold. At scale 1, exp(-700)
// is about 1e-304, which a double can hold but a float would round to 0, making the probability
// and the threshold equal.
TEST(CjDetector, LargeNegativeLogitsKeepTheirSmallProbabilities) {
    TempDir dir;
    CjModelSpec spec;
    // -700 and its kind do not fit in 8 bits, whose lowest value is -128.
    spec.weightBits = 16;
    spec.weights = {-700};
    spec.threshold = -600;
    ChineseJapaneseDetector detector(dir.write("cj.bin", testing::cjModelBytes(spec)));
    const Symbols han = {kHan};
    const CjEstimate estimate = detector.evaluateOne(han);
    EXPECT_GT(estimate.probability, 0.0);
    EXPECT_LT(estimate.probability, estimate.threshold);
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
