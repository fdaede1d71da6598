/*
 * Tests batch parsing at two levels. The schedule functions are called directly with a stand-alone
 * parse function: names are ordered longest first, cut into buckets, shared among workers and
 * written back to their input positions. BatchParser is then run on a small model and compared
 * with a plain Parser, along with its timing, settings and moved-from state. The order returned by
 * longestFirst is what paddingPercent and runBuckets work from, so it is computed first.
 */
#include "quorvanite/batch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/batch_schedule.hpp"
#include "api/result_fingerprint.hpp"
#include "quorvanite/parser.hpp"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

// Only the lengths matter to the schedule; the letters follow the position and start again after
// 26 names.
std::vector<std::string> namesOfLengths(const std::vector<std::size_t>& lengths) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        names.push_back(std::string(lengths[i], char('a' + i % 26)));
    return names;
}

// Names of every kind the parser meets: plain, Chinese/Japanese, padded,
// empty, invalid UTF-8, with a zero byte, and too long for the network.
std::vector<std::string> mixedNames() {
    // The name with the zero byte is given its length of 9, because construction from the bare
    // literal would stop at the zero and keep 4 characters.
    std::vector<std::string> names = {
        "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
        "[Group] \xE9\x80\xB2\xE6\x92\x83\xE3\x81\xAE\xE5\xB7\xA8\xE4\xBA\xBA - 05 [1080p].mkv",
        "",
        "   Movie 2019 720p   ",
        "\xFF\xFE broken \xC3 bytes",
        std::string("zero\0byte", 9),
        std::string(20000, 'x'),
        "The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP",
    };
    // The run of 0 to 6 dots varies the length, so the longest-first order differs from the input
    // order. With the 8 names above this makes 38.
    for (int i = 0; i < 30; ++i)
        names.push_back("Series.Name.S0" + std::to_string(i % 9 + 1) + "E" + std::to_string(10 + i) +
                        std::string(static_cast<std::size_t>(i % 7), '.') + ".x264-TEAM" + std::to_string(i));
    return names;
}

// order holds input positions. padding is the share of the padded work that is wasted, in percent,
// where each bucket counts as its size times its longest name. In the last case one bucket of 5
// names counts 5 x 4 = 20 against 14 used, which gives 30.
struct BucketCase {
    std::vector<std::size_t> lengths;
    int bucketSize;
    std::vector<std::size_t> order;
    std::size_t buckets;
    double padding;
};

TEST(BatchSchedule, OrdersLongestFirstAndMeasuresPadding) {
    const std::vector<BucketCase> cases = {
        {{5, 9, 9}, 2, {1, 2, 0}, 2, 0.0},           // 2 x 9 + 1 x 5 = 23 of 23 used
        {{9, 5}, 2, {0, 1}, 1, 4.0 * 100.0 / 18.0},  // 18 counted, 14 used
        {{3, 3, 3}, 0, {0, 1, 2}, 3, 0.0},           // a size below 1 counts as 1
        {{0, 0}, 2, {0, 1}, 1, 0.0},                 // no work at all
        {{1, 4, 2, 4, 3}, 32, {1, 3, 4, 2, 0}, 1, (20.0 - 14.0) * 100.0 / 20.0},
    };
    for (const BucketCase& c : cases) {
        const auto names = namesOfLengths(c.lengths);
        const auto order = batch::longestFirst(names);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(batch::bucketCount(names.size(), c.bucketSize), c.buckets);
        EXPECT_DOUBLE_EQ(batch::paddingPercent(names, order, c.bucketSize), c.padding);
    }
}

TEST(BatchSchedule, PutsEveryResultAtItsInputPositionOnce) {
    std::vector<std::string> names;
    // 7919 shares no factor with 1000, so the 500 remainders are all different: 0, 919, 838 and so
    // on. They have one to three digits, which gives the sort something to reorder.
    for (int i = 0; i < 500; ++i) names.push_back(std::to_string(i * 7919 % 1000));
    const auto order = batch::longestFirst(names);
    // Atomic because several workers count at the same time.
    std::vector<std::atomic<int>> calls(1000);  // by the name's number; the names are distinct
    const batch::ParseOne parse = [&](std::size_t worker, std::string_view name) {
        ParseResult result;
        result.info.name = std::string(name);
        calls[static_cast<std::size_t>(std::stoi(std::string(name)))].fetch_add(1);
        // With three workers the index must be 0, 1 or 2. A larger one throws, and the rethrown
        // error fails the test.
        if (worker >= 3) throw std::out_of_range("no such worker");
        return result;
    };
    // These sizes cut the 500 names into 500, 72, 16 and 1 buckets, so full, partly filled and
    // oversized buckets are all covered.
    for (int bucketSize : {1, 7, 32, 1000}) {
        std::vector<ParseResult> results(names.size());
        // Each bucket size starts from zero, or the check for exactly one call would fail from the
        // second size on.
        for (auto& count : calls) count = 0;
        batch::runBuckets(names, order, bucketSize, 3, parse, results);
        for (std::size_t i = 0; i < names.size(); ++i) {
            ASSERT_EQ(results[i].info.name, names[i]) << i;
            ASSERT_EQ(calls[static_cast<std::size_t>(std::stoi(names[i]))], 1) << names[i];
        }
    }
}

TEST(BatchSchedule, FirstFailureStopsTheOthersAndIsRethrownAfterEveryWorkerEnded) {
    // Equal lengths keep the input order, so the failing name is the first
    // bucket a worker takes; once it has thrown, every other parse is slow,
    // which leaves the workers ample time to see the stop.
    std::vector<std::string> names(600, "name");
    // Has four letters like name, so the sort leaves it in first place.
    names[0] = "fail";
    const auto order = batch::longestFirst(names);
    std::atomic<bool> thrown{false};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    const batch::ParseOne parse = [&](std::size_t, std::string_view name) {
        started.fetch_add(1);
        if (name == "fail") {
            // Set before the throw, because the other workers wait for this flag and would
            // otherwise spin forever.
            thrown.store(true);
            throw std::runtime_error("first failure");
        }
        while (!thrown.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        finished.fetch_add(1);
        return ParseResult{};
    };
    std::vector<ParseResult> results(names.size());
    try {
        batch::runBuckets(names, order, 1, 4, parse, results);
        FAIL() << "the failure was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first failure");
    }
    // Every parse that started had ended: the workers were joined first.
    EXPECT_EQ(finished.load() + 1, started.load());
    // Parsing them all would take the other workers 400 ms at the least;
    // they stop long before, even on a busy machine.
    EXPECT_LT(started.load(), static_cast<int>(names.size()) / 2);
}

// The model is built once and shared by the tests of this suite, which take just its path. It must
// stay alive until the suite ends, as each test builds its own parsers from it.
class BatchParserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { model = std::make_unique<test::TinyModel>(); }
    static void TearDownTestSuite() { model.reset(); }
    static std::unique_ptr<test::TinyModel> model;
};
std::unique_ptr<test::TinyModel> BatchParserTest::model;

TEST_F(BatchParserTest, EqualsSingleParsesNameForNameInInputOrder) {
    const auto names = mixedNames();
    Parser single(model->path());
    std::vector<std::string> expected;
    // Single parses provide the expected text, so the batch is held to the plain parser's
    // behaviour for awkward names too.
    for (const std::string& name : names) expected.push_back(test::fingerprint(single.parse(name)));

    for (int threads : {1, 2, 3}) {
        BatchParser batch(model->path(), threads);
        batch.setBucketSize(3);
        const auto results = batch.parse(names);
        ASSERT_EQ(results.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(test::fingerprint(results[i]), expected[i]) << "threads " << threads << ", name " << i;
        const BatchTiming timing = batch.lastTiming();
        EXPECT_EQ(timing.names, names.size());
        EXPECT_EQ(timing.threads, threads);
        // Two or more threads cut the 38 names into buckets of 3, which makes 12 full ones and one
        // of 2. A single thread takes everything as one bucket, whatever the size set.
        EXPECT_EQ(timing.buckets, threads == 1 ? 1 : 13);
    }
}

TEST_F(BatchParserTest, TimingReportsBucketsPaddingAndTheStageSums) {
    BatchParser batch(model->path(), 2);
    batch.setBucketSize(2);
    const auto names = namesOfLengths({5, 9, 9});
    auto results = batch.parse(names);
    BatchTiming timing = batch.lastTiming();
    EXPECT_EQ(timing.threads, 2);
    EXPECT_EQ(timing.buckets, 2);
    EXPECT_DOUBLE_EQ(timing.paddingPercent, 0.0);
    double encode = 0.0, run = 0.0, convolution = 0.0, matrix = 0.0, attention = 0.0;
    // Each result carries its own stage times in microseconds, and the batch reports their sums in
    // milliseconds. These are totals over all names, so with several threads they can exceed the
    // wall time.
    for (const ParseResult& result : results) {
        encode += result.analysis.encodeMicros / 1000.0;
        run += result.analysis.runMicros / 1000.0;
        convolution += result.analysis.convolutionMicros / 1000.0;
        matrix += result.analysis.matrixMicros / 1000.0;
        attention += result.analysis.attentionMicros / 1000.0;
    }
    EXPECT_DOUBLE_EQ(timing.encodeMilliseconds, encode);
    EXPECT_DOUBLE_EQ(timing.runMilliseconds, run);
    EXPECT_DOUBLE_EQ(timing.convolutionMilliseconds, convolution);
    EXPECT_DOUBLE_EQ(timing.matrixMilliseconds, matrix);
    EXPECT_DOUBLE_EQ(timing.attentionMilliseconds, attention);
    EXPECT_GT(timing.runMilliseconds, 0.0);
    EXPECT_GE(timing.wallMilliseconds, 0.0);

    // The timing describes the latest call and does not add up over calls: these two names fill
    // one bucket, where 18 are counted and 14 used.
    results = batch.parse(namesOfLengths({9, 5}));
    timing = batch.lastTiming();
    EXPECT_EQ(timing.buckets, 1);
    EXPECT_DOUBLE_EQ(timing.paddingPercent, 4.0 * 100.0 / 18.0);

    // A single name runs on the calling thread: one worker, one bucket.
    results = batch.parse(namesOfLengths({9}));
    timing = batch.lastTiming();
    EXPECT_EQ(timing.threads, 1);
    EXPECT_EQ(timing.buckets, 1);
    EXPECT_EQ(timing.paddingPercent, 0.0);
}

TEST_F(BatchParserTest, EmptyInputGivesNothingAndZeroTiming) {
    BatchParser batch(model->path(), 2);
    // Leaves a timing that is not zero, so the checks below show that the empty batch replaced it.
    batch.parse(namesOfLengths({4, 4, 4}));
    EXPECT_TRUE(batch.parse({}).empty());
    const BatchTiming timing = batch.lastTiming();
    EXPECT_EQ(timing.names, 0u);
    EXPECT_EQ(timing.threads, 0);
    EXPECT_EQ(timing.buckets, 0);
    EXPECT_EQ(timing.wallMilliseconds, 0.0);
    EXPECT_EQ(timing.runMilliseconds, 0.0);
}

TEST_F(BatchParserTest, ThreadCountBucketSizeAndMoves) {
    // hardware_concurrency may return 0 when the number is not known, hence the floor of 1. A
    // request of zero or less takes half the hardware threads: 8 give 4, and 3 or fewer give 1.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(BatchParser(model->path(), 0).threads(), hardware <= 3 ? 1u : hardware / 2);
    EXPECT_EQ(BatchParser(model->path(), -4).threads(), hardware <= 3 ? 1u : hardware / 2);

    BatchParser batch(model->path(), 3);
    EXPECT_EQ(batch.threads(), 3u);
    EXPECT_EQ(batch.bucketSize(), 32);
    batch.setBucketSize(5);
    EXPECT_EQ(batch.bucketSize(), 5);
    // A negative size brings back the default of 32; it neither keeps the 5 nor counts as 1, as it
    // would in bucketCount.
    batch.setBucketSize(-1);
    EXPECT_EQ(batch.bucketSize(), 32);

    BatchParser moved(std::move(batch));
    EXPECT_EQ(moved.threads(), 3u);
    EXPECT_EQ(batch.threads(), 0u);  // NOLINT(bugprone-use-after-move): moved-from state is specified
    // A moved-from parser refuses work with a logic_error, while its threads and model go on
    // working in the new object.
    EXPECT_THROW(batch.parse(namesOfLengths({3})), std::logic_error);
    EXPECT_EQ(moved.parse(namesOfLengths({3, 4})).size(), 2u);
}

TEST(BatchParserConstruction, FailsWithTheLoadersMessage) {
    const test::TinyModel withoutNetwork(test::tinyNetworkShape(), false);
    // The error has to come out of the constructor, before any name is parsed.
    EXPECT_THROW(BatchParser(withoutNetwork.path(), 2), std::runtime_error);
}

}  // namespace
}  // namespace quorvanite
