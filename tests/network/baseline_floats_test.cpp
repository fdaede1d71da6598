// The baseline table works several values at a time; these tests hold it to
// the plain one-value-at-a-time loops, bit for bit, including the tails that
// do not fill a group and the values that take special paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "network/dispatch.hpp"
#include "network/floats.hpp"
#include "network/kernels.hpp"

namespace quorvanite::model {
namespace {

// The generator comes in by reference, so successive calls continue one sequence. With the fixed
// seeds the tests use, a failure repeats on the next run.
std::vector<float> randomValues(std::mt19937& random, std::size_t n, float spread) {
    std::uniform_real_distribution<float> value(-spread, spread);
    std::vector<float> out(n);
    for (float& v : out) v = value(random);
    return out;
}

// Compares bit patterns because float equality is wrong here both ways: it takes -0 and +0 as
// equal, and a NaN as different from itself. The size check returns from this helper on a
// mismatch, before the loop could index past the shorter vector.
void expectSameBits(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        std::uint32_t a, e;
        std::memcpy(&a, &actual[i], 4);
        std::memcpy(&e, &expected[i], 4);
        EXPECT_EQ(a, e) << "at " << i << ": " << actual[i] << " vs " << expected[i];
    }
}

// Works in place and needs n of at least 1, since x[0] seeds the maximum. Subtracting the maximum
// makes the largest exponent 0: {1, 3} becomes {-2, 0}. The sum runs in index order, and because
// float addition is not associative, that order is part of the expected result.
void plainSoftmax(float* x, int n) {
    float m = x[0];
    for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[i] = polynomialExp(x[i] - m);
        sum += x[i];
    }
    // Multiplying by the reciprocal can round differently from dividing each value by the sum, so
    // a bitwise match needs the same choice on both sides.
    const float inv = 1.0f / sum;
    for (int i = 0; i < n; ++i) x[i] *= inv;
}

// On the vector paths the baseline table runs wider forms of some of its
// primitives (AVX-512 on one, AVX2 on the two others); the tests hold each
// form this processor runs, and the four-lane forms, to the plain loops.
template <typename Body>
void onEveryBaselineForm(Body body) {
    namespace k = kernels;
    // The path is global to the kernels, so it is remembered here and put back after the loop. A
    // fatal assertion inside the body returns only from the body, so the restore is still reached.
    const k::Path active = k::activePath();
    for (const k::Path path : {k::Path::avx512vnni, k::Path::avx2vnni, k::Path::avx2, k::Path::scalar}) {
        if (!k::pathSupported(path)) continue;
        SCOPED_TRACE(k::pathName(path));
        k::forcePath(path);
        body();
    }
    k::forcePath(active);
}

TEST(BaselineFloats, GeluIsTheInterpolationOfEachValue) {
    std::mt19937 random(11);
    std::vector<float> x = randomValues(random, 203, 10.0f);
    const float specials[] = {-8.0f, 8.0f, -0.0f, 0.0f, std::nextafter(-8.0f, 0.0f), std::nextafter(8.0f, 0.0f),
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1e-30f};
    // A step of three, starting at 1, puts the ten specials at indices 1, 4, 7 up to 28. They fall
    // in different lanes of a group and sit among ordinary values.
    for (std::size_t i = 0; i < std::size(specials); ++i) x[3 * i + 1] = specials[i];
    std::vector<float> expected(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) expected[i] = geluFast(x[i]);
    onEveryBaselineForm([&] {
        // 203 is twelve groups of 16 and a tail of 11, 16 has no tail at that width, and 5 is
        // shorter than a group of eight. Even the prefix of 5 holds two specials, the -8 at index
        // 1 and the 8 at index 4.
        for (const std::size_t n : {x.size(), std::size_t{16}, std::size_t{5}}) {
            std::vector<float> values(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
            baselineFloats().gelu(values.data(), static_cast<int>(n));
            expectSameBits(values, std::vector<float>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n)));
        }
    });
}

TEST(BaselineFloats, AddIntoAddsElementByElement) {
    std::mt19937 random(16);
    for (int n : {1, 15, 16, 33}) {
        SCOPED_TRACE(n);
        const std::vector<float> src = randomValues(random, static_cast<std::size_t>(n), 4.0f);
        const std::vector<float> dst = randomValues(random, static_cast<std::size_t>(n), 4.0f);
        std::vector<float> expected = dst;
        for (int i = 0; i < n; ++i) expected[static_cast<std::size_t>(i)] += src[static_cast<std::size_t>(i)];
        onEveryBaselineForm([&] {
            // addInto accumulates into its first argument, so each form needs a fresh copy of dst;
            // otherwise a second form would add src twice.
            std::vector<float> sum = dst;
            baselineFloats().addInto(sum.data(), src.data(), n);
            expectSameBits(sum, expected);
        });
    }
}

TEST(BaselineFloats, SoftmaxIsThePlainLoop) {
    std::mt19937 random(12);
    for (int n : {1, 3, 4, 9, 18, 33}) {
        SCOPED_TRACE(n);
        std::vector<float> x = randomValues(random, static_cast<std::size_t>(n), 30.0f);
        if (n > 3) x[2] = -1000.0f;  // clamped at -87 inside a group of four
        // Both softmaxes overwrite their input, so the copy has to be taken before either one
        // runs.
        std::vector<float> expected = x;
        plainSoftmax(expected.data(), n);
        baselineFloats().softmax(x.data(), n);
        expectSameBits(x, expected);
    }
}

// The platform-exponential softmax of the heads, on the vector paths through
// the four-lane copy of expf.
TEST(ExactSoftmax, IsThePlainLoopWithThePlatformExponential) {
    std::mt19937 random(13);
    // The inputs are drawn inside the body, so each form gets new values, and the expected result
    // is worked out again beside them.
    onEveryBaselineForm([&] {
        for (int n : {1, 3, 4, 9, 36, 37}) {
            SCOPED_TRACE(n);
            std::vector<float> x = randomValues(random, static_cast<std::size_t>(n), 30.0f);
            if (n > 3) x[1] = -1000.0f;  // off expf's ordinary path
            // The maximum stays finite, so this entry remains minus infinity after the subtraction
            // and its exponential is exactly 0. Index 6 lies in the second group of four, apart
            // from the -1000 in the first.
            if (n > 8) x[6] = -std::numeric_limits<float>::infinity();
            std::vector<float> expected = x;
            float m = expected[0];
            for (int i = 1; i < n; ++i) m = expected[i] > m ? expected[i] : m;
            float sum = 0.0f;
            for (float& v : expected) {
                v = std::exp(v - m);
                sum += v;
            }
            const float inverse = 1.0f / sum;
            for (float& v : expected) v *= inverse;
            softmaxExact(x.data(), n);
            expectSameBits(x, expected);
        }
    });
}

TEST(ExactSoftmax, FourLaneExponentialIsExpfOnASweepOfEveryFloat) {
    const floats::detail::WideExponentials& wide = floats::detail::fmaExponentials;
    // The pointer is tested before use, and the processor checks keep the AVX2 and FMA
    // instructions from running where they would be illegal.
    if (wide.shiftedExp == nullptr || !__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 and FMA here";
    // Every 997th bit pattern (all signs, magnitudes, infinities and NaNs in
    // between) plus the edges of expf's ordinary path.
    std::vector<float> values;
    // The counter is 64 bits wide because a 32-bit one could never reach the limit of 2^32 and
    // would wrap for ever. The odd step varies the low mantissa bits too, and gives about 4.3
    // million values.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 997) {
        float v;
        const auto word = static_cast<std::uint32_t>(bits);
        std::memcpy(&v, &word, sizeof v);
        values.push_back(v);
    }
    // Near -87.3 the result is still a normal float, at -88 it is subnormal, and by -104 it rounds
    // to zero. On the other side 88.7 stays finite while 89 overflows to infinity.
    for (float v : {0.0f, -0.0f, -87.3f, -88.0f, -88.72f, -103.2f, -103.97f, -104.0f, 88.7f, 89.0f, 1e-30f,
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()})
        values.push_back(v);
    for (const float shift : {0.0f, 2.5f}) {
        std::vector<float> x = values;
        wide.shiftedExp(x.data(), static_cast<int>(x.size()), shift);
        std::size_t differences = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float expected = std::exp(values[i] - shift);
            // Each mismatch is counted, but only the first five are printed, so a broad failure
            // does not flood the log. The check after the loop reports the total.
            if (std::memcmp(&x[i], &expected, sizeof expected) != 0 && ++differences <= 5)
                ADD_FAILURE() << "expf(" << values[i] << " - " << shift << ") = " << expected << ", got " << x[i];
        }
        EXPECT_EQ(differences, 0u);
    }
}

TEST(BaselineFloats, AttentionIsThePlainLoops) {
    std::mt19937 random(13);
    // Head widths of 6 and 13 and token counts such as 5, 9, 18 and 35 leave partial groups of
    // four, while 16 by 16 leaves none.
    const struct {
        int tokens, headDim, heads;
    } shapes[] = {{1, 4, 1}, {5, 6, 2}, {18, 16, 4}, {9, 13, 3}, {16, 16, 4}, {35, 20, 2}};
    for (const auto& shape : shapes) {
        for (bool fast : {false, true}) {
            SCOPED_TRACE(testing::Message() << shape.tokens << " tokens, fast " << fast);
            const int width = shape.headDim * shape.heads;
            // Each token's row holds its queries, keys and values side by side, each width floats
            // wide. For 5 tokens and 2 heads of 6, width is 12 and stride 36, so head 1 of token 2
            // has its query at 78, its key at 90 and its value at 102.
            const int stride = 3 * width;
            const std::vector<float> qkv =
                randomValues(random, static_cast<std::size_t>(shape.tokens) * stride, 3.0f);
            const float scale = 1.0f / std::sqrt(static_cast<float>(shape.headDim));
            std::vector<float> expected(static_cast<std::size_t>(shape.tokens) * width);
            std::vector<float> scores(static_cast<std::size_t>(shape.tokens));
            for (int h = 0; h < shape.heads; ++h) {
                const int column = h * shape.headDim;
                for (int j = 0; j < shape.tokens; ++j) {
                    for (int t = 0; t < shape.tokens; ++t) {
                        float sum = 0.0f;
                        for (int k = 0; k < shape.headDim; ++k)
                            sum += qkv[j * stride + column + k] * qkv[t * stride + width + column + k];
                        scores[t] = sum * scale;
                    }
                    // The exact branch can use softmaxExact as its reference because an earlier
                    // test holds that function to a plain loop over std::exp.
                    if (fast)
                        plainSoftmax(scores.data(), shape.tokens);
                    else
                        softmaxExact(scores.data(), shape.tokens);
                    for (int k = 0; k < shape.headDim; ++k) {
                        float sum = 0.0f;
                        for (int t = 0; t < shape.tokens; ++t)
                            sum += scores[t] * qkv[t * stride + 2 * width + column + k];
                        expected[j * width + column + k] = sum;
                    }
                }
            }
            onEveryBaselineForm([&] {
                // The filler of 99 makes an output element that is never written, or is added to
                // instead of assigned, show up as a difference.
                std::vector<float> out(expected.size(), 99.0f);
                std::vector<float> callerScores(static_cast<std::size_t>(shape.tokens));
                baselineFloats().attendHeads(qkv.data(), qkv.data() + width, qkv.data() + 2 * width, stride,
                                             shape.tokens, shape.headDim, shape.heads, scale, fast,
                                             callerScores.data(), out.data(), width);
                expectSameBits(out, expected);
            });
        }
    }
}

TEST(BaselineFloats, LayerNormOfManyRowsIsOneCallPerRow) {
    std::mt19937 random(14);
    for (int n : {1, 3, 48, 50}) {
        for (int rows : {1, 4, 7, 9, 16, 23, 40}) {
            SCOPED_TRACE(testing::Message() << rows << " rows of " << n);
            const std::vector<float> gamma = randomValues(random, static_cast<std::size_t>(n), 2.0f);
            const std::vector<float> beta = randomValues(random, static_cast<std::size_t>(n), 1.0f);
            std::vector<float> x = randomValues(random, static_cast<std::size_t>(rows) * n, 5.0f);
            // Equal values have no variance, the case in which scaling by the standard deviation
            // would divide by zero without some guard.
            std::fill_n(x.begin(), n, 0.75f);  // a constant row
            std::vector<float> expected(x.size());
            // The reference rows are computed once, on the path active at that point, so the other
            // forms must agree with it as well as with the row-by-row split.
            for (int r = 0; r < rows; ++r)
                baselineFloats().layerNorm(x.data() + r * n, n, gamma.data(), beta.data(), expected.data() + r * n);
            onEveryBaselineForm([&] {
                std::vector<float> y = x;
                layerNormRows(baselineFloats(), y.data(), rows, n, gamma.data(), beta.data(), y.data());  // in place
                expectSameBits(y, expected);
            });
        }
    }
}

TEST(BaselineFloats, FinishIsTheScalarRescale) {
    std::mt19937 random(15);
    for (int rows : {1, 4, 7, 36}) {
        SCOPED_TRACE(rows);
        kernels::PackedMatrix matrix;
        matrix.rows = rows;
        matrix.scales = randomValues(random, static_cast<std::size_t>(rows), 0.05f);
        std::vector<std::int32_t> accumulators(static_cast<std::size_t>(rows));
        // Magnitudes up to 400000 are below 2^24, so each accumulator converts to float exactly
        // and rounding starts only at the multiplications.
        std::uniform_int_distribution<std::int32_t> value(-400000, 400000);
        for (auto& a : accumulators) a = value(random);
        // 0 times 0.0123 times -0.5 gives -0, and adding +0 turns that into +0. Skipping the
        // addition when bias is null would leave -0 and fail the bit comparison.
        accumulators[0] = 0;  // with a negative row scale: -0 plus +0 without bias
        matrix.scales[0] = -0.5f;
        const std::vector<float> bias = randomValues(random, static_cast<std::size_t>(rows), 1.0f);
        const float scale = 0.0123f;
        // The cast gives both list elements the same pointer type, which the braced list needs for
        // its type to be deduced.
        for (const float* b : {static_cast<const float*>(nullptr), bias.data()}) {
            std::vector<float> expected(static_cast<std::size_t>(rows));
            // The products associate left to right, common scale first and row scale second;
            // another grouping could round differently.
            for (int r = 0; r < rows; ++r)
                expected[r] = static_cast<float>(accumulators[r]) * scale * matrix.scales[r] + (b ? b[r] : 0.0f);
            std::vector<float> out(static_cast<std::size_t>(rows));
            kernels::finish(matrix, accumulators.data(), scale, b, out.data());
            expectSameBits(out, expected);
        }
    }
}

}  // namespace
}  // namespace quorvanite::model
