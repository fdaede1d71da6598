/*
 * Tests matrix packing, activation quantisation, the integer matrix kernels and the step that
 * turns their sums into floats. Most tests pack random or extreme weights, run a kernel through a
 * small adapter and compare the sums with plain loops that read the same packed data. Lane kernels
 * go straight from biased bytes to floats, so their expected values are integer sums passed
 * through the library's finishing step, compared bit for bit. Packing statistics, the pair
 * constraint and the saturation probe are shared library state, so tests reset or restore them
 * around use. Kernels for an instruction set run only after a check that the processor supports
 * it, and settings read from the environment are tested in fresh processes.
 */
#include "network/kernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "network/dispatch.hpp"
#include "support/fresh_process.hpp"

namespace k = quorvanite::model::kernels;
using quorvanite::testing::expectInFreshProcess;

namespace {

// Packs with the pair constraint forced to a value and restores it after.
k::PackedMatrix packed(const std::vector<std::int8_t>& weights, int rows, int cols, bool constrain = false) {
    // The constraint is a library-wide setting that pack() consults, so the old value is saved
    // here and put back once packing is done. Without that, one test's choice would leak into
    // matrices packed by later tests.
    const bool before = k::pairConstraint();
    k::setPairConstraint(constrain);
    std::vector<float> scales(static_cast<std::size_t>(rows));
    // Scales run 0.5, 0.75, 1.0 and so on. Each row gets a different value, so swapped rows show
    // up, and these steps are exact in binary, so tests can compare them with plain equality.
    for (int r = 0; r < rows; ++r) scales[static_cast<std::size_t>(r)] = 0.5f + 0.25f * static_cast<float>(r);
    k::PackedMatrix matrix;
    matrix.pack(weights.data(), scales.data(), rows, cols);
    k::setPairConstraint(before);
    return matrix;
}

// Both bounds are inclusive and must fit in int8. Values are drawn as int because the standard
// distribution is not defined for 8-bit types. The generator is taken by reference so that
// successive calls continue one sequence instead of repeating the same bytes.
std::vector<std::int8_t> randomBytes(std::mt19937& random, std::size_t count, int low, int high) {
    std::uniform_int_distribution<int> pick(low, high);
    std::vector<std::int8_t> values(count);
    for (auto& value : values) value = static_cast<std::int8_t>(pick(random));
    return values;
}

// Plain product over the packed weights, written independently of the library.
std::int32_t exactRow(const k::PackedMatrix& m, int row, const std::int8_t* input) {
    std::int32_t sum = 0;
    // Stops at cols, not at the padded stride. Tests often put random activations in the padding,
    // so a kernel that reads the whole stride agrees with this sum only because the padding
    // weights are zero.
    for (int c = 0; c < m.cols; ++c) sum += m.data[static_cast<std::size_t>(row * m.stride + c)] * input[c];
    return sum;
}

// The fast kernel's defined result: 16-bit saturating pair sums of biased
// activations, minus the zero point times the row sum.
std::int32_t saturatingRow(const k::PackedMatrix& m, int row, const std::int8_t* input, int zeroPoint) {
    std::int32_t sum = 0;
    // Walks the padded stride two columns at a time, so an odd last column is paired with a zero
    // weight. The input must therefore hold a full stride of elements from the window's start.
    for (int c = 0; c < m.stride; c += 2) {
        const std::int8_t* w = &m.data[static_cast<std::size_t>(row * m.stride + c)];
        // With both weights 127, both activations 127 and zero point 128, the pair is 2 * 127 *
        // 255 = 64770, which the next line clamps to 32767. At zero point 64 and activations
        // within 63 the largest magnitude is 2 * 128 * 127 = 32512, so nothing is clamped.
        int pair = w[0] * (input[c] + zeroPoint) + w[1] * (input[c + 1] + zeroPoint);
        pair = std::min(32767, std::max(-32768, pair));
        sum += pair;
    }
    // The bias adds zeroPoint times the sum of the row's weights, and this takes it off again. If
    // no pair was clamped, the result equals exactRow. The row sum has to describe the weights as
    // packed, after any pair constraint.
    return sum - zeroPoint * m.rowSums[static_cast<std::size_t>(row)];
}

// Results are grouped by window: all rows of the first window, then all rows of the second. A zero
// point of 0 selects the exact sum, and any other value selects the saturating one.
std::vector<std::int32_t> expectedProducts(const k::PackedMatrix& m, const std::vector<std::int8_t>& input,
                                           int count, int inputStride, int zeroPoint = 0) {
    std::vector<std::int32_t> out;
    for (int v = 0; v < count; ++v) {
        // Windows may overlap, touch or leave gaps, depending on inputStride. With a single window
        // the stride has no effect, which is why callers can pass 0.
        const std::int8_t* window = input.data() + static_cast<std::ptrdiff_t>(v) * inputStride;
        for (int r = 0; r < m.rows; ++r) {
            out.push_back(zeroPoint == 0 ? exactRow(m, r, window) : saturatingRow(m, r, window, zeroPoint));
        }
    }
    return out;
}

std::vector<std::int16_t> widened(const std::vector<std::int8_t>& values) {
    return std::vector<std::int16_t>(values.begin(), values.end());
}

struct Shape {
    int rows;
    int cols;
};

// Odd row counts leave remainders after the row blocks; column counts around
// the 32 and 64 byte blocks leave padding inside the last block.
const Shape awkwardShapes[] = {{1, 1},  {2, 5},  {3, 31},   {5, 32},  {7, 33},   {4, 63},
                               {9, 64}, {6, 65}, {13, 100}, {5, 192}, {11, 255}, {3, 300}};

// Pairs the single-vector and batched kernels of one path whose results must equal the exact sums.
// The path also decides whether the processor can run them and which activation width they take.
struct ExactFamily {
    const char* name;
    k::Path path;
    k::MatvecKernel matvec;
    k::MatmulKernel matmul;
};

std::vector<ExactFamily> supportedExactFamilies() {
    std::vector<ExactFamily> families;
    // Fetching the kernel pointers does not execute them. The filter below drops unsupported paths
    // before anything is called, since running an instruction the processor lacks would end the
    // whole test program.
    const ExactFamily all[] = {
        {"avx2", k::Path::avx2, k::avx2Matvec(), k::avx2Matmul()},
        {"avx2vnni", k::Path::avx2vnni, k::avx2VnniMatvec(), k::avx2VnniMatmul()},
        {"avx512vnni", k::Path::avx512vnni, k::avx512VnniMatvec(), k::avx512VnniMatmul()}};
    for (const ExactFamily& family : all) {
        if (k::pathSupported(family.path)) families.push_back(family);
    }
    return families;
}

// Runs a kernel on int8 activations, widening them first for kind-1 paths.
std::vector<std::int32_t> runBatched(k::MatmulKernel kernel, int kind, const k::PackedMatrix& m,
                                     const std::vector<std::int8_t>& input, int count, int inputStride) {
    // Filled with -1 so that a row the kernel fails to write stands out, unless its true product
    // happens to be -1.
    std::vector<std::int32_t> out(static_cast<std::size_t>(count * m.rows), -1);
    const std::vector<std::int16_t> wide = widened(input);
    // The kernel takes an untyped pointer, so the kind must match the path or the bytes would be
    // read at the wrong width. The same inputStride is passed for both widths, so it counts
    // elements, not bytes.
    kernel(m, kind == 1 ? static_cast<const void*>(wide.data()) : input.data(), count, inputStride,
           out.data());
    return out;
}

// Single-vector counterpart of runBatched. The input needs m.stride elements, not just m.cols,
// because vector kernels work on whole padded rows.
std::vector<std::int32_t> runSingle(k::MatvecKernel kernel, int kind, const k::PackedMatrix& m,
                                    const std::vector<std::int8_t>& input) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(m.rows), -1);
    const std::vector<std::int16_t> wide = widened(input);
    kernel(m, kind == 1 ? static_cast<const void*>(wide.data()) : input.data(), out.data());
    return out;
}

}  // namespace

TEST(PackedMatrix, PadsRowsToTheQuantumAndKeepsScalesAndRowSums) {
    const std::vector<std::int8_t> weights = {1, -2, 3, -4, 5, 127, -128, 0, 9, 10};
    // The statistics accumulate across every matrix packed in the process, so earlier tests would
    // otherwise be counted here.
    k::resetPackingStats();
    const k::PackedMatrix m = packed(weights, 2, 5);
    const int quantum = k::strideQuantum();
    ASSERT_EQ(m.stride, quantum);  // 5 columns fit one quantum
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.cols, 5);
    ASSERT_EQ(m.data.size(), static_cast<std::size_t>(2 * quantum));
    // The second row starts at quantum, not at 5, and the columns past the fifth must be zero in
    // both rows.
    for (int c = 0; c < quantum; ++c) {
        EXPECT_EQ(m.data[static_cast<std::size_t>(c)], c < 5 ? weights[static_cast<std::size_t>(c)] : 0) << c;
        EXPECT_EQ(m.data[static_cast<std::size_t>(quantum + c)],
                  c < 5 ? weights[static_cast<std::size_t>(5 + c)] : 0);
    }
    // The first row gives 1 - 2 + 3 - 4 + 5 = 3 and the second 127 - 128 + 0 + 9 + 10 = 18.
    EXPECT_EQ(m.rowSums, (std::vector<std::int32_t>{3, 18}));
    EXPECT_EQ(m.scales, (std::vector<float>{0.5f, 0.75f}));

    const k::PackingStats stats = k::packingStats();
    EXPECT_EQ(stats.matrices, 1);
    // Two rows of five columns are 10 logical elements. The next figures are the sizes after
    // padding: at a quantum of 32 the rows take 2 * 32 = 64 elements, and at 16 they take 2 * 16 =
    // 32, whatever quantum is in force.
    EXPECT_EQ(stats.logicalElements, 10);
    EXPECT_EQ(stats.packedElements, 2 * quantum);
    EXPECT_EQ(stats.elementsAt32, 64);
    EXPECT_EQ(stats.elementsAt16, 32);
    EXPECT_EQ(stats.worstCols, 5);
    EXPECT_EQ(stats.worstStride, quantum);

    // A better-filled matrix does not replace the worst one; packing again resizes.
    k::PackedMatrix again = packed(std::vector<std::int8_t>(3 * quantum, 1), 3, quantum);
    // The new matrix fills its stride completely, while the first one uses only 5 columns of its
    // stride, so the first stays on record as the worst.
    EXPECT_EQ(k::packingStats().worstCols, 5);
    // Repacking the same object from three rows to one must shrink its data and replace its row
    // sums, leaving nothing from the earlier contents.
    again.pack(weights.data(), m.scales.data(), 1, 5);
    EXPECT_EQ(again.data.size(), static_cast<std::size_t>(quantum));
    EXPECT_EQ(again.rowSums, (std::vector<std::int32_t>{3}));
    k::resetPackingStats();
    EXPECT_EQ(k::packingStats().matrices, 0);
}

// Weights in neighbouring columns with the same sign may have magnitudes adding up to at most 128.
// The excess is split between the two, and when it is odd the smaller magnitude loses the extra
// unit.
TEST(PackedMatrix, PairConstraintCapsSameSignPairsAt128) {
    // The field called high is the first column of the pair and low the second. The names do not
    // order them by size, as the case 60, 101 shows.
    struct Case {
        int high, low, wantHigh, wantLow;
    };
    // For 101, 60 the excess is 161 - 128 = 33, so 101 loses 16 and 60 loses 17, giving 85 and 43.
    // Swapping the inputs swaps the results. For 127, 2 the excess is 1 and comes wholly off the
    // 2. Opposite signs, a zero partner and sums up to 128 stay as they are.
    const Case cases[] = {
        {100, 60, 84, 44},      {101, 60, 85, 43}, {-70, -70, -64, -64}, {60, 101, 43, 85},
        {-128, -128, -64, -64}, {127, 2, 127, 1},  {-128, -1, -128, 0},  {100, -60, 100, -60},
        {0, 127, 0, 127},       {60, 60, 60, 60},  {64, 64, 64, 64},
    };
    std::vector<std::int8_t> weights;
    for (const Case& c : cases) {
        weights.push_back(static_cast<std::int8_t>(c.high));
        weights.push_back(static_cast<std::int8_t>(c.low));
    }
    const int cols = static_cast<int>(weights.size());
    k::resetPackingStats();
    const k::PackedMatrix m = packed(weights, 1, cols, true);
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(m.data[2 * i], cases[i].wantHigh) << "pair " << cases[i].high << "," << cases[i].low;
        EXPECT_EQ(m.data[2 * i + 1], cases[i].wantLow) << "pair " << cases[i].high << "," << cases[i].low;
        sum += cases[i].wantHigh + cases[i].wantLow;
    }
    EXPECT_EQ(m.rowSums[0], sum);  // row sums are taken after the constraint
    const k::PackingStats stats = k::packingStats();
    // Of the eleven cases, 100, -60 has mixed signs and 0, 127 contains a zero, which leaves nine.
    // Of these, 60, 60 and 64, 64 are already within the cap, which leaves seven adjusted.
    EXPECT_EQ(stats.pairsExamined, 9);  // every same-sign pair with no zero
    EXPECT_EQ(stats.pairsAdjusted, 7);
    // The terms follow the order of the adjusted cases, each being the sum of the magnitudes minus
    // 128. The first is 160 - 128 = 32, and together they make 240.
    EXPECT_EQ(stats.excessRemoved, 32 + 33 + 12 + 33 + 128 + 1 + 1);

    // Off: weights are copied unchanged.
    const k::PackedMatrix plain = packed(weights, 1, cols, false);
    // Only the first cols elements are compared, since packing may have added padding after them.
    EXPECT_EQ(std::vector<std::int8_t>(plain.data.begin(), plain.data.begin() + cols), weights);
}

TEST(Quantise, ScalesByTheLargestMagnitudeAndRoundsHalfToEven) {
    // The expected scales and values below all assume that the largest magnitude maps to 127, so
    // under another limit the test stops here.
    ASSERT_EQ(k::activationLimit(), 127);
    struct Case {
        std::vector<float> values;
        float scale;
        std::vector<int> expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // All-zero input uses a floor of 1e-12 for the magnitude, so the scale is never zero. With a
    // largest magnitude of 127 the scale is 1, so values ending in .5 are true ties: 0.5 goes to
    // 0, 1.5 and 2.5 both to 2. With a largest magnitude of 4, 1.0 becomes 31.75 and rounds to 32,
    // and 3.0 becomes 95.25 and rounds to 95. NaN gives 0 and has no part in finding the
    // magnitude.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1e-12f / 127.0f, {0, 0, 0}},
        {{127.0f, 0.5f, 1.5f, 2.5f, -0.5f, -2.5f, -126.5f}, 1.0f, {127, 0, 2, 2, 0, -2, -126}},
        {{2.54f, -2.54f, 0.0f}, 2.54f / 127.0f, {127, -127, 0}},
        {{-4.0f, 1.0f, nan, 3.0f, nan},
         4.0f / 127.0f,
         {-127, 32, 0, 95, 0}},  // NaN in a block and in the tail
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.values.size());
        // The buffers are longer than any case and start at 99, so the zeros expected after count
        // prove that the quantiser wrote the padding itself.
        std::vector<std::int8_t> narrow(16, 99);
        std::vector<std::int16_t> wide(16, 99);
        EXPECT_FLOAT_EQ(k::quantise(c.values.data(), count, narrow.data(), 16), c.scale);
        EXPECT_FLOAT_EQ(k::quantise16(c.values.data(), count, wide.data(), 16), c.scale);
        for (int i = 0; i < 16; ++i) {
            const int want = i < count ? c.expected[static_cast<std::size_t>(i)] : 0;
            EXPECT_EQ(narrow[static_cast<std::size_t>(i)], want) << "element " << i;
            EXPECT_EQ(wide[static_cast<std::size_t>(i)], want) << "element " << i;
        }
    }
}

// The 301 values leave a tail after any power-of-two block, and the normal distribution gives them
// a scale that is not a round number.
TEST(Quantise, RoundTripStaysWithinHalfAStep) {
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    std::vector<float> values(301);
    for (float& v : values) v = normal(random);
    std::vector<std::int8_t> narrow(320);
    std::vector<std::int16_t> wide(320);
    const float scale = k::quantise(values.data(), 301, narrow.data(), 320);
    // The 8-bit and 16-bit quantisers must return the identical scale, not merely a close one,
    // because they stand for the same activations on different paths.
    EXPECT_EQ(k::quantise16(values.data(), 301, wide.data(), 320), scale);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Rounding to nearest is off by at most half a step. The bound is slightly above 0.5 to
        // allow for float rounding in the division and in the multiplication back.
        EXPECT_LE(std::fabs(static_cast<float>(narrow[i]) * scale - values[i]), 0.5001f * scale) << i;
        EXPECT_EQ(wide[i], narrow[i]);
    }
}

TEST(Finish, RescalesByVectorAndRowScaleThenAddsBias) {
    const k::PackedMatrix m = packed({1, 2, 3}, 3, 1);  // row scales 0.5, 0.75, 1.0
    const std::int32_t accumulators[] = {7, -300, 123456};
    const float bias[] = {1.0f, -2.0f, 0.25f};
    float out[3];
    k::finish(m, accumulators, 0.1f, nullptr, out);
    // Plain equality works because the expected value multiplies in a fixed order: accumulator,
    // vector scale, row scale. Float multiplication is not associative, so a different order could
    // change the last bit. The first row is 7 * 0.1 * 0.5, about 0.35.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(out[r], static_cast<float>(accumulators[r]) * 0.1f * m.scales[r]);
    // A null bias, as in the call above, means nothing is added. With the bias given, the first
    // row becomes about 1.35.
    k::finish(m, accumulators, 0.1f, bias, out);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(out[r], static_cast<float>(accumulators[r]) * 0.1f * m.scales[r] + bias[r]);
    }
}

TEST(ReferenceKernel, SumsEveryColumnExactly) {
    std::mt19937 random(1);
    for (const Shape shape : awkwardShapes) {
        const k::PackedMatrix m =
            packed(randomBytes(random, static_cast<std::size_t>(shape.rows * shape.cols), -128, 127),
                   shape.rows, shape.cols);
        // Covers the full stride with random values, so the padding columns hold non-zero
        // activations that must not reach the sums. The range goes down to -128, one lower than
        // the vector kernel tests use.
        const auto input = randomBytes(random, static_cast<std::size_t>(m.stride), -128, 127);
        EXPECT_EQ(runSingle(k::scalarMatvec(), 0, m, input), expectedProducts(m, input, 1, 0))
            << shape.rows << "x" << shape.cols;
    }
}

TEST(VectorKernels, ExactFamiliesMatchTheReferenceOnAwkwardShapes) {
    const auto families = supportedExactFamilies();
    if (families.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 random(2);
    for (const Shape shape : awkwardShapes) {
        const k::PackedMatrix m =
            packed(randomBytes(random, static_cast<std::size_t>(shape.rows * shape.cols), -128, 127),
                   shape.rows, shape.cols);
        for (const int count : {1, 3, 4, 5, 9}) {
            // Overlapping windows (as the convolutions use), back to back, and gapped.
            for (const int inputStride : {std::max(1, shape.cols / 2), m.stride, m.stride + 7}) {
                // The last window begins at (count - 1) * inputStride and still needs a full
                // padded row. For example, with 33 columns padded to 64, three windows 16 apart
                // need 2 * 16 + 64 = 96 elements.
                const std::size_t length = static_cast<std::size_t>((count - 1) * inputStride + m.stride);
                const auto input = randomBytes(random, length, -127, 127);
                const auto expected = expectedProducts(m, input, count, inputStride);
                for (const ExactFamily& family : families) {
                    const int kind = k::activationKind(family.path);
                    EXPECT_EQ(runBatched(family.matmul, kind, m, input, count, inputStride), expected)
                        << family.name << " " << shape.rows << "x" << shape.cols << " count " << count
                        << " stride " << inputStride;
                    // The single-vector form has no input stride, so it can be compared only when
                    // the batch holds one window.
                    if (count == 1) {
                        EXPECT_EQ(runSingle(family.matvec, kind, m, input), expected)
                            << family.name << " " << shape.rows << "x" << shape.cols;
                    }
                }
            }
        }
    }
}

struct LaneFamily {
    const char* name;
    const k::LaneKernels* kernels;
};

// The lane kernels of every family this build holds and this processor runs.
std::vector<LaneFamily> laneFamilies() {
    // The sse2 entry has no processor check; only the null filter below can remove it. The other
    // entries need their path to be supported as well as a non-null table.
    std::vector<LaneFamily> families = {{"sse2", k::sse2LaneKernels()}};
    if (k::pathSupported(k::Path::avx2)) families.push_back({"avx2", k::avx2LaneKernels()});
    if (k::pathSupported(k::Path::avx2vnni)) families.push_back({"avx2vnni", k::avx2VnniLaneKernels()});
    if (k::pathSupported(k::Path::avx512vnni)) families.push_back({"avx512vnni", k::avx512LaneKernels()});
    // A null table has to go before the list is returned, because the tests call through the
    // pointer without checking it.
    std::erase_if(families, [](const LaneFamily& family) { return family.kernels == nullptr; });
    return families;
}

TEST(LaneKernels, ProductIsTheExactProductFinishedBitForBit) {
    for (const LaneFamily& family : laneFamilies()) {
        SCOPED_TRACE(family.name);
        const k::LaneKernels* lanes = family.kernels;
        std::mt19937 random(21);
        std::normal_distribution<float> normal(0.0f, 2.0f);
        // Rows around the 16-row blocks and past four of them; columns that are no
        // multiple of four leave a part-filled last group.
        const Shape shapes[] = {{1, 1},   {2, 5},    {15, 31},  {16, 64}, {17, 66},
                                {36, 64}, {48, 132}, {70, 130}, {192, 64}};
        // In blocks of 16, 36 rows are two blocks and 4 left over, and 70 rows are four blocks and
        // 6. In groups of four, 66 columns are 16 groups and 2 left over.
        for (const Shape shape : shapes) {
            const k::PackedMatrix m =
                packed(randomBytes(random, static_cast<std::size_t>(shape.rows * shape.cols), -128, 127),
                       shape.rows, shape.cols);
            std::vector<float> bias(static_cast<std::size_t>(shape.rows));
            for (float& b : bias) b = normal(random);
            for (const bool withBias : {false, true}) {
                k::LaneMatrix laneMatrix;
                // A bias length of 0 means no bias, even though the pointer passed is valid. The
                // lane matrix takes the bias when it is built, whereas finish takes it on each
                // call.
                laneMatrix.build(m, bias.data(), withBias ? bias.size() : 0);
                for (const int count : {1, 2, 3, 4, 5, 9}) {
                    for (const int inputStride : {std::max(1, shape.cols / 2), m.stride}) {
                        SCOPED_TRACE(testing::Message()
                                     << shape.rows << "x" << shape.cols << " count " << count << " stride "
                                     << inputStride << " bias " << withBias);
                        const std::size_t length =
                            static_cast<std::size_t>((count - 1) * inputStride + m.stride);
                        const auto input = randomBytes(random, length, -127, 127);
                        std::vector<std::uint8_t> biased(length);
                        // Lane kernels read unsigned bytes offset by 128, so -127 is stored as 1,
                        // 0 as 128 and 127 as 255. The expected sums use the signed values, so the
                        // kernel has to cancel the offset itself.
                        for (std::size_t i = 0; i < length; ++i)
                            biased[i] = static_cast<std::uint8_t>(input[i] + 128);
                        std::vector<float> scales(static_cast<std::size_t>(count));
                        for (float& scale : scales) scale = std::fabs(normal(random)) / 127.0f;
                        const auto accumulators = expectedProducts(m, input, count, inputStride);
                        std::vector<float> expected(static_cast<std::size_t>(count * shape.rows));
                        for (int v = 0; v < count; ++v)
                            k::finish(m, accumulators.data() + v * shape.rows,
                                      scales[static_cast<std::size_t>(v)], withBias ? bias.data() : nullptr,
                                      expected.data() + v * shape.rows);
                        std::vector<float> actual(expected.size(), 99.0f);
                        // The 1 before the output pointer is the step through scales, so each
                        // vector uses its own.
                        lanes->product(laneMatrix, biased.data(), count, inputStride, scales.data(), 1,
                                       actual.data());
                        // Comparing bytes is stricter than float equality, which would accept -0
                        // for +0. The kernel must therefore convert, multiply and add in an order
                        // that rounds exactly as finish does.
                        EXPECT_EQ(
                            0, std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(float)));
                        // One scale shared by every vector, as a convolution uses.
                        for (int v = 0; v < count; ++v)
                            k::finish(m, accumulators.data() + v * shape.rows, scales[0],
                                      withBias ? bias.data() : nullptr, expected.data() + v * shape.rows);
                        // A scale step of 0 keeps reading scales[0] for every vector, which is
                        // what the expected values were just recomputed with.
                        lanes->product(laneMatrix, biased.data(), count, inputStride, scales.data(), 0,
                                       actual.data());
                        EXPECT_EQ(
                            0, std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(float)));
                    }
                }
            }
        }
    }
}

// Weights at -128 and 127 against activations at -127 and 127, signed so
// that every product of a row adds up: the largest pair sums and row sums the
// kernels can meet (a 16-bit pair sum would saturate past 32767).
TEST(LaneKernels, ProductIsExactAtTheEndsOfTheRanges) {
    // Weights and activations are given as functions of position. The lambdas below capture
    // nothing, so they convert to plain function pointers.
    struct Extremes {
        const char* name;
        std::int8_t (*weight)(int row, int col);
        std::int8_t (*input)(int col);
    };
    // In the alternating case, even rows multiply -128 by -127 and 127 by 127, all positive, while
    // odd rows multiply 127 by -127 and -128 by 127, all negative. With -128 against 127 a biased
    // pair reaches 2 * -128 * 255 = -65280, far outside 16 bits.
    const Extremes cases[] = {
        {"all -128 by -127", [](int, int) -> std::int8_t { return -128; },
         [](int) -> std::int8_t { return -127; }},
        {"all -128 by 127", [](int, int) -> std::int8_t { return -128; },
         [](int) -> std::int8_t { return 127; }},
        {"alternating, same signs",
         [](int row, int col) -> std::int8_t { return (row + col) % 2 == 0 ? -128 : 127; },
         [](int col) -> std::int8_t { return col % 2 == 0 ? -127 : 127; }},
    };
    for (const LaneFamily& family : laneFamilies()) {
        SCOPED_TRACE(family.name);
        for (const Extremes& extremes : cases) {
            SCOPED_TRACE(extremes.name);
            // Two full blocks of 16 rows and one row left over.
            const int rows = 33;
            const int cols = 258;  // 65 groups, the last one half full
            std::vector<std::int8_t> weights(static_cast<std::size_t>(rows * cols));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    weights[static_cast<std::size_t>(r * cols + c)] = extremes.weight(r, c);
            const k::PackedMatrix m = packed(weights, rows, cols);
            k::LaneMatrix laneMatrix;
            laneMatrix.build(m, nullptr, 0);
            for (const int count : {1, 2, 3, 4, 5}) {
                SCOPED_TRACE(count);
                // Padding stays at zero here, which becomes 128 once biased. Only the first cols
                // elements of each vector take the extreme value.
                std::vector<std::int8_t> input(static_cast<std::size_t>(count * m.stride), 0);
                for (int v = 0; v < count; ++v)
                    for (int c = 0; c < cols; ++c)
                        input[static_cast<std::size_t>(v * m.stride + c)] = extremes.input(c);
                std::vector<std::uint8_t> biased(input.size());
                for (std::size_t i = 0; i < input.size(); ++i)
                    biased[i] = static_cast<std::uint8_t>(input[i] + 128);
                const std::vector<float> scales(static_cast<std::size_t>(count), 1.0f);
                // The largest sum is 258 * 128 * 127 = 4194048. That is below 2^24, so it converts
                // to float without loss and rounding in the conversion cannot hide a sum that is
                // off by one.
                const auto accumulators = expectedProducts(m, input, count, m.stride);
                std::vector<float> expected(accumulators.size());
                for (int v = 0; v < count; ++v)
                    k::finish(m, accumulators.data() + v * rows, 1.0f, nullptr, expected.data() + v * rows);
                std::vector<float> actual(expected.size(), 99.0f);
                family.kernels->product(laneMatrix, biased.data(), count, m.stride, scales.data(), 1,
                                        actual.data());
                EXPECT_EQ(0, std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(float)));
            }
        }
    }
}

// The fast lane kernels against the fast row kernels they stand in for: the
// same saturating pair sums, then the same finish, bit for bit. Large weights
// of one sign make saturating pairs common; windows overlap or not, and
// vectors have a scale each or share one, as a convolution's do.
TEST(LaneKernels, FastFamilyIsTheFastRowKernelFinishedBitForBit) {
    if (!k::pathSupported(k::Path::avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    // Fast kernels exist only for certain zero points, and asking for another one yields null. The
    // five values in the loop below must all be available.
    EXPECT_EQ(k::avx2FastLaneKernels(100), nullptr);
    struct WeightRange {
        const char* name;
        int low;
        int high;
    };
    const WeightRange ranges[] = {
        {"large positive", 40, 127}, {"large negative", -128, -40}, {"any", -128, 127}};
    // Rows around the 16-row blocks, columns that leave a part-filled group.
    const Shape shapes[] = {{1, 1}, {2, 5}, {15, 31}, {17, 66}, {33, 130}, {48, 132}, {7, 255}};
    std::mt19937 random(23);
    std::normal_distribution<float> normal(0.0f, 2.0f);
    int saturatedAt128 = 0;
    for (const int zeroPoint : {64, 80, 96, 112, 128}) {
        const k::LaneKernels* lanes = k::avx2FastLaneKernels(zeroPoint);
        const k::MatmulKernel rowKernel = k::avx2FastMatmul(zeroPoint);
        ASSERT_NE(lanes, nullptr);
        ASSERT_NE(rowKernel, nullptr);
        for (const WeightRange& range : ranges) {
            for (const Shape shape : shapes) {
                const k::PackedMatrix m =
                    packed(randomBytes(random, static_cast<std::size_t>(shape.rows * shape.cols), range.low,
                                       range.high),
                           shape.rows, shape.cols);
                std::vector<float> bias(static_cast<std::size_t>(shape.rows));
                for (float& b : bias) b = normal(random);
                // Shapes with an odd number of rows get a bias and the others do not, so both
                // forms are covered without another loop.
                const bool withBias = shape.rows % 2 == 1;
                k::LaneMatrix laneMatrix;
                laneMatrix.build(m, bias.data(), withBias ? bias.size() : 0);
                for (const int count : {1, 2, 3, 4, 7}) {
                    for (const int inputStride : {std::max(1, shape.cols - 3), m.stride}) {
                        SCOPED_TRACE(testing::Message()
                                     << "z " << zeroPoint << " " << range.name << " " << shape.rows << "x"
                                     << shape.cols << " count " << count << " stride " << inputStride);
                        const std::size_t length =
                            static_cast<std::size_t>((count - 1) * inputStride + m.stride);
                        // Activations stay within zeroPoint - 1 on either side, so adding the zero
                        // point gives 1 to 2 * zeroPoint - 1: at most 127 for zero point 64 and
                        // 255 for 128.
                        const auto input = randomBytes(random, length, -(zeroPoint - 1), zeroPoint - 1);
                        std::vector<std::uint8_t> biased(length);
                        // The stored bytes are offset by 128 whatever the zero point. At zero
                        // point 64 an activation of -63 is stored as 65, though its form in the
                        // pair sums is 1. The lane kernel must still saturate exactly where the
                        // row kernel does.
                        for (std::size_t i = 0; i < length; ++i)
                            biased[i] = static_cast<std::uint8_t>(input[i] + 128);
                        std::vector<float> scales(static_cast<std::size_t>(count));
                        for (float& scale : scales) scale = std::fabs(normal(random)) / 127.0f;
                        // The reference here is the fast row kernel, not the exact sum, because
                        // clamped pairs make the two differ. That row kernel is itself checked
                        // against saturatingRow in the VectorKernels tests.
                        const auto accumulators = runBatched(rowKernel, 0, m, input, count, inputStride);
                        // Counts batches where clamping changed some sum. Without at least one,
                        // agreement between the kernels would say nothing about saturation.
                        if (zeroPoint == 128 &&
                            accumulators != expectedProducts(m, input, count, inputStride))
                            ++saturatedAt128;
                        for (const int scaleStep : {1, 0}) {
                            std::vector<float> expected(static_cast<std::size_t>(count * shape.rows));
                            // Multiplying the index by the step selects scales[v] at step 1 and
                            // scales[0] at step 0, matching how the kernel is told to read them.
                            for (int v = 0; v < count; ++v)
                                k::finish(m, accumulators.data() + v * shape.rows,
                                          scales[static_cast<std::size_t>(v * scaleStep)],
                                          withBias ? bias.data() : nullptr, expected.data() + v * shape.rows);
                            std::vector<float> actual(expected.size(), 99.0f);
                            lanes->product(laneMatrix, biased.data(), count, inputStride, scales.data(),
                                           scaleStep, actual.data());
                            EXPECT_EQ(0, std::memcmp(actual.data(), expected.data(),
                                                     expected.size() * sizeof(float)))
                                << "scale step " << scaleStep;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(saturatedAt128, 0);  // the data did exercise saturation
}

TEST(LaneKernels, QuantiseIsTheInt8QuantiserBiasedBy128) {
    ASSERT_EQ(k::activationLimit(), 127);
    for (const LaneFamily& family : laneFamilies()) {
        SCOPED_TRACE(family.name);
        const k::LaneKernels* lanes = family.kernels;
        std::mt19937 random(22);
        std::normal_distribution<float> normal(0.0f, 3.0f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (const int count : {0, 1, 7, 16, 31, 32, 33, 64, 100, 130}) {
            SCOPED_TRACE(count);
            std::vector<float> values(static_cast<std::size_t>(count));
            for (float& v : values) v = normal(random);
            // Places one NaN near the start and one at the very end, so both whole blocks and the
            // leftover part have to turn NaN into zero.
            if (count > 5) {
                values[1] = nan;
                values[2] = 0.5f * std::fabs(values[0]);  // halfway cases appear at scale 1 below
                values[static_cast<std::size_t>(count) - 1] = nan;
            }
            // Replaces the random values and their NaNs. The largest magnitude is 127, so the
            // scale is exactly 1 and the values ending in .5 test the rounding of ties.
            if (count == 7) values = {127.0f, 0.5f, 1.5f, 2.5f, -0.5f, -2.5f, -126.5f};
            const int padded = count + 19;
            // The fill values 99 and 7 differ from the zero and 128 expected in the padding, so
            // untouched elements are caught. With a count of 0 the whole buffer is padding, and
            // the two scales must still agree.
            std::vector<std::int8_t> narrow(static_cast<std::size_t>(padded), 99);
            std::vector<std::uint8_t> biased(static_cast<std::size_t>(padded), 7);
            const float scale = k::quantise(values.data(), count, narrow.data(), padded);
            EXPECT_EQ(lanes->quantise(values.data(), count, biased.data(), padded), scale);
            for (int i = 0; i < padded; ++i)
                EXPECT_EQ(int{biased[static_cast<std::size_t>(i)]}, narrow[static_cast<std::size_t>(i)] + 128)
                    << i;
            // Three vectors at once: the whole vector, its first half then zeros, its reverse.
            if (count == 0) continue;
            const int half = count / 2;
            std::vector<float> three(values);
            // Copies from values, not from three itself, since inserting a vector's own range into
            // it is not allowed. For a count of 7 the second vector is the first 3 values followed
            // by 4 zeros.
            three.insert(three.end(), values.begin(), values.begin() + half);
            three.resize(three.size() + static_cast<std::size_t>(count - half), 0.0f);
            three.insert(three.end(), values.rbegin(), values.rend());
            std::vector<std::uint8_t> rows(static_cast<std::size_t>(3 * padded), 7);
            float scales[3];
            // Source vectors lie count elements apart, while output rows lie padded bytes apart.
            // Each vector needs its own scale: the half-zero one may have a smaller largest
            // magnitude than the other two.
            lanes->quantiseRows(three.data(), 3, count, rows.data(), padded, scales);
            for (int v = 0; v < 3; ++v) {
                const float rowScale = k::quantise(three.data() + v * count, count, narrow.data(), padded);
                EXPECT_EQ(scales[v], rowScale) << "vector " << v;
                for (int i = 0; i < padded; ++i)
                    EXPECT_EQ(int{rows[static_cast<std::size_t>(v * padded + i)]},
                              narrow[static_cast<std::size_t>(i)] + 128)
                        << "vector " << v << " element " << i;
            }
        }
    }
}

TEST(VectorKernels, FastFamilyFollowsSaturatingPairSumsAtEveryZeroPoint) {
    if (!k::pathSupported(k::Path::avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    // 100 and 0 are not among the zero points the fast kernels are made for, so both requests must
    // give null.
    EXPECT_EQ(k::avx2FastMatvec(100), nullptr);
    EXPECT_EQ(k::avx2FastMatmul(0), nullptr);
    std::mt19937 random(3);
    int saturatedRowsAt128 = 0;
    for (const int zeroPoint : {64, 80, 96, 112, 128}) {
        const auto matvec = k::avx2FastMatvec(zeroPoint);
        const auto matmul = k::avx2FastMatmul(zeroPoint);
        ASSERT_NE(matvec, nullptr);
        ASSERT_NE(matmul, nullptr);
        for (const Shape shape : awkwardShapes) {
            // Large weights of one sign make saturating pairs common.
            const auto weights =
                randomBytes(random, static_cast<std::size_t>(shape.rows * shape.cols), 40, 127);
            for (const bool constrain : {false, true}) {
                const k::PackedMatrix m = packed(weights, shape.rows, shape.cols, constrain);
                for (const int count : {1, 2, 5}) {
                    // Stepping by three less than the width makes neighbouring windows share three
                    // columns. Narrow shapes fall back to a step of 1.
                    const int inputStride = std::max(1, shape.cols - 3);
                    const std::size_t length = static_cast<std::size_t>((count - 1) * inputStride + m.stride);
                    const auto input = randomBytes(random, length, -(zeroPoint - 1), zeroPoint - 1);
                    const auto exact = expectedProducts(m, input, count, inputStride);
                    const auto saturating = expectedProducts(m, input, count, inputStride, zeroPoint);
                    const auto batched = runBatched(matmul, 0, m, input, count, inputStride);
                    EXPECT_EQ(batched, saturating)
                        << "z " << zeroPoint << " " << shape.rows << "x" << shape.cols;
                    if (count == 1) {
                        EXPECT_EQ(runSingle(matvec, 0, m, input), saturating);
                    }
                    // Exact at 64 for any weights, and at any zero point under the constraint.
                    if (zeroPoint == 64 || constrain) {
                        // At zero point 64 a pair reaches at most 2 * 128 * 127 = 32512 in
                        // magnitude. Under the constraint, same-sign weights total at most 128 and
                        // opposite signs partly cancel, so even at zero point 128 the limit is 128
                        // * 255 = 32640. Both stay inside 16 bits, so no pair is clamped.
                        EXPECT_EQ(batched, exact) << "z " << zeroPoint;
                    }
                    // Goes up once for each batch that differs from the exact result, however many
                    // of its rows do.
                    if (zeroPoint == 128 && batched != exact) ++saturatedRowsAt128;
                }
            }
        }
    }
    EXPECT_GT(saturatedRowsAt128, 0);  // the data did exercise saturation
}

TEST(VectorKernels, BiasedMatvecOnRowsWiderThanTheStackBufferFallsBackToExact) {
    std::mt19937 random(4);
    // All weights and activations at their top: every fast pair saturates.
    const k::PackedMatrix m = packed(std::vector<std::int8_t>(3 * 4100, 127), 3, 4100);
    // The test means nothing unless the padded row is wider than 4096 elements, so it stops here
    // if the packing does not give that.
    ASSERT_GT(m.stride, 4096);
    std::vector<std::int8_t> input(static_cast<std::size_t>(m.stride), 0);
    std::fill(input.begin(), input.begin() + 4100, std::int8_t{127});
    // Each exact row sum is 4100 * 127 * 127 = 66128900. Clamped pairs would give 2050 * 32767 -
    // 128 * 4100 * 127 = 522750 instead, so a fast kernel that did not fall back could not pass by
    // chance.
    const auto exact = expectedProducts(m, input, 1, 0);
    std::vector<k::MatvecKernel> biased;
    if (k::pathSupported(k::Path::avx2)) biased.push_back(k::avx2FastMatvec(128));
    if (k::pathSupported(k::Path::avx2vnni)) biased.push_back(k::avx2VnniMatvec());
    if (k::pathSupported(k::Path::avx512vnni)) biased.push_back(k::avx512VnniMatvec());
    if (biased.empty()) GTEST_SKIP() << "no biased family on this processor";
    for (const auto kernel : biased) EXPECT_EQ(runSingle(kernel, 0, m, input), exact);

    // The batched forms have no width limit and keep their own arithmetic.
    const auto wideInput = randomBytes(random, static_cast<std::size_t>(m.stride + 2 * 50), -127, 127);
    const auto exactBatch = expectedProducts(m, wideInput, 3, 50);
    if (k::pathSupported(k::Path::avx2vnni)) {
        EXPECT_EQ(runBatched(k::avx2VnniMatmul(), 0, m, wideInput, 3, 50), exactBatch);
    }
    if (k::pathSupported(k::Path::avx512vnni)) {
        EXPECT_EQ(runBatched(k::avx512VnniMatmul(), 0, m, wideInput, 3, 50), exactBatch);
    }
    if (k::pathSupported(k::Path::avx2)) {
        // The batched fast kernel is held to the saturating sums on the same matrix for which the
        // single-vector form had to be exact. On rows this wide the two forms can therefore give
        // different results.
        EXPECT_EQ(runBatched(k::avx2FastMatmul(128), 0, m, wideInput, 3, 50),
                  expectedProducts(m, wideInput, 3, 50, 128));
    }
}

TEST(VectorKernels, LoopedMatmulStepsThroughVectorsOnTheActiveKernel) {
    // The expected values are exact sums, so the active kernel must not be a saturating one.
    ASSERT_EQ(k::accuracy(), k::Accuracy::exact);
    std::mt19937 random(5);
    const k::PackedMatrix m = packed(randomBytes(random, 7 * 45, -128, 127), 7, 45);
    const auto input = randomBytes(random, static_cast<std::size_t>(4 * 20 + m.stride), -127, 127);
    // The looped form takes the activation width of the active path, so the kind comes from there
    // rather than from a fixed choice.
    const int kind = k::activationKind(k::activePath());
    // Five windows of 45 columns start 20 apart, so they overlap and any error in stepping between
    // vectors changes the sums.
    EXPECT_EQ(runBatched(&k::loopedMatmul, kind, m, input, 5, 20), expectedProducts(m, input, 5, 20));
}

TEST(ReferenceKernel, ProbeCountsTheFastKernelsSaturationAndCanSubstituteIt) {
    std::mt19937 random(6);
    const int rows = 6;
    const int cols = 75;  // odd: the last column has no partner
    // Weights from 30 upward share one sign, so pairs with large activations exceed 16 bits often
    // enough for the counters to have something to count.
    const k::PackedMatrix m = packed(randomBytes(random, rows * cols, 30, 127), rows, cols);
    const auto input = randomBytes(random, static_cast<std::size_t>(m.stride), -127, 127);
    const auto exact = expectedProducts(m, input, 1, 0);
    const auto emulated = expectedProducts(m, input, 1, 0, 128);

    std::uint64_t saturated = 0;
    std::uint64_t mismatched = 0;
    std::uint64_t total = 0;
    std::int32_t largest = 0;
    for (int r = 0; r < rows; ++r) {
        // Covers the 37 full pairs of each row. The last column is left out because its partner
        // weight is zero, and 127 * 255 = 32385 alone cannot exceed the limit, so the saturation
        // count is unaffected.
        for (int c = 0; c + 1 < cols; c += 2) {
            const int pair = m.data[static_cast<std::size_t>(r * m.stride + c)] * (input[c] + 128) +
                             m.data[static_cast<std::size_t>(r * m.stride + c + 1)] * (input[c + 1] + 128);
            saturated += pair > 32767 || pair < -32768;
        }
        const std::int32_t difference = std::abs(emulated[r] - exact[r]);
        mismatched += difference != 0;
        total += static_cast<std::uint64_t>(difference);
        largest = std::max(largest, difference);
    }
    // If no row differed, the exact and emulated results would be the same and the substitution
    // check below could not tell them apart.
    ASSERT_GT(mismatched, 0u);

    k::resetUnsignedProbe();
    // The first flag turns counting on and the second chooses whether the emulated sums are
    // returned. Here the probe only watches, so the results must still be exact.
    k::setUnsignedProbe(true, false);
    EXPECT_EQ(runSingle(k::scalarMatvec(), 0, m, input), exact);
    k::ProbeCounters counters = k::unsignedProbe();
    EXPECT_EQ(counters.rows, static_cast<std::uint64_t>(rows));
    // The column without a partner counts as a pair here: (75 + 1) / 2 = 38 pairs in each of 6
    // rows, 228 in all.
    EXPECT_EQ(counters.pairs, static_cast<std::uint64_t>(rows * ((cols + 1) / 2)));
    EXPECT_EQ(counters.saturatedPairs, saturated);
    EXPECT_EQ(counters.mismatchedRows, mismatched);
    EXPECT_EQ(counters.totalDifference, total);
    EXPECT_EQ(counters.maxDifference, largest);

    // Substitution returns the emulated sums, which are the fast kernel's.
    k::setUnsignedProbe(true, true);
    EXPECT_EQ(runSingle(k::scalarMatvec(), 0, m, input), emulated);
    if (k::pathSupported(k::Path::avx2)) {
        EXPECT_EQ(runSingle(k::avx2FastMatvec(128), 0, m, input), emulated);
    }

    // Another thread's record adds to the totals and outlives the thread.
    std::thread([&] { runSingle(k::scalarMatvec(), 0, m, input); }).join();
    // The thread has been joined by now, so its counting is finished before the totals are read.
    k::setUnsignedProbe(false, false);
    counters = k::unsignedProbe();
    // Three scalar runs have been counted: the watching one, the substituting one and the one on
    // the other thread. The fast kernel's run in between adds nothing. Totals therefore triple,
    // while the largest difference stays the same because it is a maximum.
    EXPECT_EQ(counters.rows, static_cast<std::uint64_t>(3 * rows));
    EXPECT_EQ(counters.totalDifference, 3 * total);
    EXPECT_EQ(counters.maxDifference, largest);

    // Off: nothing is counted.
    runSingle(k::scalarMatvec(), 0, m, input);
    EXPECT_EQ(k::unsignedProbe().rows, static_cast<std::uint64_t>(3 * rows));
    k::resetUnsignedProbe();
    counters = k::unsignedProbe();
    EXPECT_EQ(counters.rows, 0u);
    EXPECT_EQ(counters.maxDifference, 0);
}

TEST(StrideQuantum, FollowsTheBestPathUnlessTheEnvironmentWidensIt) {
    EXPECT_EQ(k::strideQuantum(k::Path::scalar), 16);
    EXPECT_EQ(k::strideQuantum(k::Path::avx2), 32);
    EXPECT_EQ(k::strideQuantum(k::Path::avx2vnni), 32);
    EXPECT_EQ(k::strideQuantum(k::Path::avx512vnni), 64);

    // The expected values are built from the quantum of the path detected on this machine, so the
    // cases hold on any processor.
    const int base = k::strideQuantum(k::detectPath());
    const auto quantum = [] { return std::to_string(k::strideQuantum()); };
    struct Case {
        std::optional<std::string> value;
        int expected;
    };
    // With a base of 32, 64 is taken and "  +96xyz" is read as 96. A value of 40 is not a multiple
    // of 32 and -64 is not greater than it, so both leave the base in force, as does text that has
    // no number.
    const Case cases[] = {
        {std::nullopt, base},
        {std::to_string(2 * base), 2 * base},
        {"  +" + std::to_string(3 * base) + "xyz", 3 * base},  // blanks, sign and trailing text
        {std::to_string(base), base},                          // not greater
        {std::to_string(base + 8), base},                      // not a multiple
        {"-" + std::to_string(2 * base), base},
        {"wide", base},
    };
    for (const Case& c : cases) {
        // Each case gets its own process, so a value remembered from an earlier read cannot carry
        // over into the next. Results are compared as text.
        expectInFreshProcess({{"QUORVANITE_STRIDE_QUANTUM", c.value}}, quantum, std::to_string(c.expected));
    }
}

TEST(PackedMatrix, PairConstraintDefaultComesFromTheEnvironment) {
    const auto state = [] { return std::string(k::pairConstraint() ? "on" : "off"); };
    // The value 10 turns the constraint on just as 1 does, so the test is not for the exact text
    // "1". A word such as yes leaves it off.
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {std::nullopt, "off"}, {"1", "on"}, {"10", "on"}, {"0", "off"}, {"yes", "off"}, {"", "off"}};
    for (const auto& [value, expected] : cases) {
        expectInFreshProcess({{"QUORVANITE_PAIR_CONSTRAINT", value}}, state, expected);
    }
}
