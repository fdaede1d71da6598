/*
 * Compares the tables of float operations with exact or double-precision references, and the
 * kernel paths with one another. tables() supplies the tables this machine can run, and most
 * accuracy tests loop over them with inputs from generators of fixed seed, so a failure repeats.
 * Two further tests force kernel paths and demand identical bits instead of a tolerance. They put
 * the previously active path back at the end, because it is shared by the whole process.
 */
#include "network/floats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "network/dispatch.hpp"

namespace quorvanite::model {
namespace {

struct NamedTable {
    const char* name;
    const FloatTable* table;
};

// The baseline always, and the vectorised tables when this processor and
// build can run them.
std::vector<NamedTable> tables() {
    // The baseline always comes first, so a size of 1 means that no vectorised table can run.
    // Other tests use that as their condition for skipping.
    std::vector<NamedTable> out = {{"baseline", &baselineFloats()}};
    if (floats::avx2Table() != nullptr && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        out.push_back({"accurate", floats::avx2Table()});
        out.push_back({"approximate", floats::avx2FastGeluTable()});
    }
    return out;
}

// Draws from the caller's generator and moves it on, so the values depend on the order of the
// calls. Adding a draw in the middle of a test changes every later input.
std::vector<float> randomVector(std::mt19937& random, int n, float spread) {
    std::uniform_real_distribution<float> value(-spread, spread);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& v : out) v = value(random);
    return out;
}

TEST(Floats, SoftmaxEdges) {
    for (const auto& [name, table] : tables()) {
        SCOPED_TRACE(name);
        std::vector<float> one = {3.5f};
        table->softmax(one.data(), 1);
        EXPECT_EQ(one[0], 1.0f);
        std::vector<float> pair = {0.0f, 0.0f};
        table->softmax(pair.data(), 2);
        EXPECT_EQ(pair, (std::vector<float>{0.5f, 0.5f}));
        // A length of 0 must leave the buffer alone, so the 7 has to survive.
        std::vector<float> none = {7.0f};
        table->softmax(none.data(), 0);
        EXPECT_EQ(none[0], 7.0f);

        // The baseline's exponential clamps at -87; fewer than eight values
        // take the platform's exponential in the vectorised tables.
        std::vector<float> far = {-1000.0f, 0.0f};
        table->softmax(far.data(), 2);
        // The sum is 1 plus at most about 1.6e-38, which rounds to 1, so this value is exact
        // whichever exponential is used.
        EXPECT_EQ(far[1], 1.0f);
        if (table == &baselineFloats())
            EXPECT_NEAR(far[0], 1.6e-38f, 0.1e-38f);
        else
            EXPECT_EQ(far[0], 0.0f);
    }
}

TEST(Floats, PolynomialExponential) {
    // Dividing by the true value makes this a relative error, which stays meaningful near -87,
    // where the results are around 1e-38.
    for (float x = -87.0f; x <= 0.0f; x += 0.37f)
        EXPECT_NEAR(polynomialExp(x) / std::exp(x), 1.0f, 5e-6f) << x;  // one-constant ln 2
    // Inputs below -87 are clamped, so they give the same tiny positive value and never zero.
    EXPECT_EQ(polynomialExp(-1000.0f), polynomialExp(-87.0f));
    EXPECT_GT(polynomialExp(-87.0f), 0.0f);
    // The largest float is about e to the 88.7, so 90 is already past the range. It must give
    // infinity and not wrap into a wrong exponent.
    EXPECT_EQ(polynomialExp(90.0f), INFINITY);
    EXPECT_EQ(polynomialExp(1e30f), INFINITY);
    EXPECT_TRUE(std::isnan(polynomialExp(NAN)));
}

TEST(Floats, BaselineGeluTable) {
    // Outside the table the function needs no lookup: from -8 downwards it gives 0, and for large
    // inputs the input itself.
    EXPECT_EQ(geluFast(-9.0f), 0.0f);
    EXPECT_EQ(geluFast(-8.0f), 0.0f);
    EXPECT_EQ(geluFast(9.0f), 9.0f);
    EXPECT_EQ(geluFast(0.0f), 0.0f);
    // 0.001 lies between entries 2048 (x = 0) and 2049 (x = 1/256).
    const float t = (0.001f + 8.0f) * 256.0f;
    // Here t is about 2048.256, so the result lies 0.256 of the way from entry 2048 to entry 2049.
    // The first of them is 0, which leaves only the second term of the interpolation.
    EXPECT_FLOAT_EQ(geluFast(0.001f), (t - 2048.0f) * geluExact(1.0f / 256.0f));
    // Just below 8 the position can round up to the table's last interval.
    EXPECT_NEAR(geluFast(std::nextafter(8.0f, 0.0f)), 8.0f, 1e-5f);
    EXPECT_TRUE(std::isnan(geluFast(NAN)));
    // Runs past both ends of the table, so the joins at -8 and 8 are covered as well.
    for (float v = -10.0f; v <= 10.0f; v += 0.013f) EXPECT_NEAR(geluFast(v), geluExact(v), 2e-5f) << v;
}

TEST(Floats, GeluFormsAgreeWithTheExactForm) {
    std::vector<float> inputs;
    for (float v = -11.0f; v <= 11.0f; v += 0.0071f) inputs.push_back(v);
    inputs.push_back(0.0f);  // leaves a tail that is not a full block of eight
    // The tolerances rank the three forms: the vectorised accurate one is the closest, the
    // interpolated baseline comes next, and the tanh approximation is the coarsest.
    const struct {
        const FloatTable* table;
        float tolerance;
    } forms[] = {
        {&baselineFloats(), 2e-5f}, {floats::avx2Table(), 2e-6f}, {floats::avx2FastGeluTable(), 1e-3f}};
    for (const auto& form : forms) {
        // A null table means the build lacks it. A list holding only the baseline means the
        // processor cannot run the others, even where the build has them.
        if (form.table == nullptr || (form.table != &baselineFloats() && tables().size() == 1)) continue;
        std::vector<float> values = inputs;
        form.table->gelu(values.data(), static_cast<int>(values.size()));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const float exact = geluExact(inputs[i]);
            // The tolerance is absolute up to a magnitude of 1 and relative above it. For the
            // baseline it is 2e-5 near zero and about 2.2e-4 at an input of 11.
            EXPECT_NEAR(values[i], exact, form.tolerance * std::max(1.0f, std::fabs(exact))) << inputs[i];
        }
    }
}

TEST(Floats, TanhGeluOfLargeNegativesIsNegativeZero) {
    if (tables().size() == 1) GTEST_SKIP() << "no AVX2+FMA on this processor";
    for (int n : {1, 8}) {  // the platform tail and a full vector block
        std::vector<float> values(static_cast<std::size_t>(n), -12.0f);
        floats::avx2FastGeluTable()->gelu(values.data(), n);
        for (float v : values) {
            EXPECT_EQ(v, 0.0f);
            // Positive and negative zero compare equal, so the sign needs this check of its own.
            EXPECT_TRUE(std::signbit(v));
        }
    }
}

TEST(Floats, LayerNorm) {
    std::mt19937 random(7);
    for (const auto& [name, table] : tables()) {
        SCOPED_TRACE(name);
        for (int n : {1, 5, 8, 19, 64}) {
            const std::vector<float> gamma = randomVector(random, n, 2.0f);
            const std::vector<float> beta = randomVector(random, n, 1.0f);
            // A constant input has no variance and every difference from the mean is 0, so the
            // output must be beta exactly. The small term under the square root keeps this from
            // becoming 0 divided by 0.
            std::vector<float> constant(static_cast<std::size_t>(n), 3.25f);
            table->layerNorm(constant.data(), n, gamma.data(), beta.data(), constant.data());
            for (int i = 0; i < n; ++i) EXPECT_EQ(constant[i], beta[i]);

            const std::vector<float> x = randomVector(random, n, 4.0f);
            // The reference uses double precision and divides the variance by n, not by n - 1. The
            // same 1e-5 as in the tested function goes under the root.
            double mean = 0, variance = 0;
            for (float v : x) mean += v;
            mean /= n;
            for (float v : x) variance += (v - mean) * (v - mean);
            variance /= n;
            // Output and input are the same buffer here, as in the constant case, so an
            // implementation must not read a value after overwriting it.
            std::vector<float> out = x;
            table->layerNorm(out.data(), n, gamma.data(), beta.data(), out.data());
            for (int i = 0; i < n; ++i) {
                const double expected = (x[i] - mean) / std::sqrt(variance + 1e-5) * gamma[i] + beta[i];
                EXPECT_NEAR(out[i], expected, 1e-4) << n;
            }
        }
    }
}

TEST(Floats, VectorOperationsAgree) {
    std::mt19937 random(11);
    for (const auto& [name, table] : tables()) {
        SCOPED_TRACE(name);
        // The lengths from 0 to 41 cover an empty input, inputs shorter than one vector block,
        // whole blocks and the tails after them.
        for (int n = 0; n <= 41; ++n) {
            const std::vector<float> a = randomVector(random, n, 3.0f);
            const std::vector<float> b = randomVector(random, n, 3.0f);
            double dot = 0;
            for (int i = 0; i < n; ++i) dot += double(a[i]) * b[i];
            // Rounding errors add up with the number of terms, so the tolerance grows with n.
            EXPECT_NEAR(table->dot(a.data(), b.data(), n), dot, 1e-4 * (1 + n));

            std::vector<float> scaled = a, added = a;
            table->addScaled(scaled.data(), b.data(), -0.75f, n);
            table->addInto(added.data(), b.data(), n);
            for (int i = 0; i < n; ++i) {
                // A fused multiply-add rounds once and separate steps round twice, so a small
                // difference is allowed. The plain addition below rounds once in any form and must
                // match exactly.
                EXPECT_NEAR(scaled[i], a[i] - 0.75f * b[i], 1e-6f);
                EXPECT_EQ(added[i], a[i] + b[i]);
            }

            // Softmax of nothing has no sum, so the check that the results add up to 1 cannot
            // apply.
            if (n == 0) continue;
            std::vector<float> soft = a;
            // Spreads the inputs over -30 to 30, so that some weights become very small.
            for (float& v : soft) v *= 10.0f;
            std::vector<float> exact = soft;
            softmaxExact(exact.data(), n);
            table->softmax(soft.data(), n);
            float sum = 0.0f;
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(soft[i], exact[i], 1e-6f);
                sum += soft[i];
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
        }
    }
}

// Attention computed in double precision, straight from its definition.
std::vector<double> referenceAttention(const std::vector<float>& qkv, int tokens, int headDim, int heads) {
    // A token's row holds its queries, then its keys, then its values, each width floats long and
    // divided by head. With two heads of 8, width is 16 and a row is 48, so the keys of token 1 in
    // head 1 start at 48 + 16 + 8 = 72 and its values at 88.
    const int width = headDim * heads;
    const int rowStride = 3 * width;
    std::vector<double> out(static_cast<std::size_t>(tokens) * width);
    for (int h = 0; h < heads; ++h) {
        for (int j = 0; j < tokens; ++j) {
            std::vector<double> score(static_cast<std::size_t>(tokens));
            double best = -INFINITY;
            for (int t = 0; t < tokens; ++t) {
                double s = 0;
                for (int k = 0; k < headDim; ++k)
                    s += double(qkv[j * rowStride + h * headDim + k]) *
                         qkv[t * rowStride + width + h * headDim + k];
                score[t] = s / std::sqrt(double(headDim));
                // The largest score is subtracted before the exponential. It then becomes 1 and
                // the others lie between 0 and 1, so nothing overflows, and the ratios that form
                // the weights do not change.
                best = std::max(best, score[t]);
            }
            double sum = 0;
            // Replaces each score by its exponential while adding them up, so from here on
            // score[t] / sum is the weight of token t.
            for (double& s : score) sum += (s = std::exp(s - best));
            for (int k = 0; k < headDim; ++k) {
                double acc = 0;
                for (int t = 0; t < tokens; ++t)
                    acc += score[t] / sum * qkv[t * rowStride + 2 * width + h * headDim + k];
                out[j * width + h * headDim + k] = acc;
            }
        }
    }
    return out;
}

TEST(Floats, AttentionMatchesItsDefinition) {
    std::mt19937 random(3);
    const struct {
        // Token counts on both sides of 8 and head sizes such as 5 and 12 exercise the leftovers
        // after full vector blocks as well as the blocks themselves.
        int tokens, headDim, heads;
    } shapes[] = {{1, 4, 1}, {3, 8, 2}, {8, 16, 4}, {9, 5, 3}, {17, 24, 2}, {40, 12, 4}};
    for (const auto& [name, table] : tables()) {
        for (const auto& shape : shapes) {
            for (bool fast : {false, true}) {
                SCOPED_TRACE(std::string(name) + " tokens " + std::to_string(shape.tokens) + " fast " +
                             std::to_string(fast));
                const int width = shape.headDim * shape.heads;
                const std::vector<float> qkv = randomVector(random, shape.tokens * 3 * width, 2.0f);
                const int outStride = width + 3;  // a stride wider than the heads
                std::vector<float> out(static_cast<std::size_t>(shape.tokens) * outStride, 99.0f);
                std::vector<float> scores(static_cast<std::size_t>(shape.tokens));
                // Queries, keys and values are three pointers into one interleaved buffer, which
                // is why they share a stride of 3 * width.
                table->attendHeads(qkv.data(), qkv.data() + width, qkv.data() + 2 * width, 3 * width,
                                   shape.tokens, shape.headDim, shape.heads,
                                   1.0f / std::sqrt(float(shape.headDim)), fast, scores.data(), out.data(),
                                   outStride);
                const std::vector<double> expected =
                    referenceAttention(qkv, shape.tokens, shape.headDim, shape.heads);
                for (int j = 0; j < shape.tokens; ++j) {
                    for (int k = 0; k < width; ++k)
                        EXPECT_NEAR(out[j * outStride + k], expected[j * width + k], 2e-5);
                    // The columns between the heads and the stride must keep the fill value, so a
                    // write past the width of a row shows up here.
                    for (int k = width; k < outStride; ++k) EXPECT_EQ(out[j * outStride + k], 99.0f);
                }
            }
        }
    }
}

// On the AVX-512 path the vectorised tables hand the fast attention to a
// 16-lane form; it must give the 8-lane form's bits.
TEST(Floats, WideAttentionGivesTheEightLaneBits) {
    namespace k = kernels;
    // The kernel path does not tell about FMA, so that is asked for separately.
    if (floats::avx2Table() == nullptr || !k::pathSupported(k::Path::avx512vnni) ||
        !__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "no AVX-512 path on this processor";
    std::mt19937 random(4);
    const struct {
        int tokens, headDim, heads;
    } shapes[] = {{1, 16, 4}, {7, 16, 4}, {8, 16, 4}, {9, 5, 3}, {16, 16, 4}, {17, 24, 2}, {40, 13, 2}};
    const k::Path active = k::activePath();
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message()
                     << shape.tokens << " tokens of " << shape.heads << " x " << shape.headDim);
        const int width = shape.headDim * shape.heads;
        const std::vector<float> qkv = randomVector(random, shape.tokens * 3 * width, 4.0f);
        std::vector<float> outputs[2];
        for (int wide = 0; wide < 2; ++wide) {
            // Forcing avx2 cannot be refused here, since the AVX-512 path is supported only where
            // AVX2 is.
            k::forcePath(wide == 1 ? k::Path::avx512vnni : k::Path::avx2);
            outputs[wide].assign(static_cast<std::size_t>(shape.tokens) * width, 99.0f);
            std::vector<float> scores(static_cast<std::size_t>(shape.tokens));
            // Both rounds call the same table entry. The forced path alone decides which form does
            // the work.
            floats::avx2Table()->attendHeads(qkv.data(), qkv.data() + width, qkv.data() + 2 * width,
                                             3 * width, shape.tokens, shape.headDim, shape.heads,
                                             1.0f / std::sqrt(float(shape.headDim)), true, scores.data(),
                                             outputs[wide].data(), width);
        }
        // Compares bytes, so even a difference in the last bit or in the sign of a zero fails.
        EXPECT_EQ(0, std::memcmp(outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof(float)));
    }
    k::forcePath(active);
}

// The baseline table hands its GELU, fast attention, layer normalisation and
// addition to wider forms on the AVX2, AVX-VNNI and AVX-512 paths; every path
// must give the bits of the scalar path's four-lane forms.
TEST(Floats, BaselineGivesTheSameBitsOnEveryPath) {
    namespace k = kernels;
    const k::Path active = k::activePath();
    std::mt19937 random(5);
    const FloatTable& table = baselineFloats();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Outputs {
        std::vector<float> gelu, norm, attention, sum;
    };
    // Builds its inputs anew from the seed, so every path gets identical data. The draws must
    // therefore stay in the same order and must not depend on the active path.
    const auto run = [&](int n, int rows, int tokens, int headDim, int heads, std::uint32_t seed) {
        std::mt19937 same(seed);
        Outputs out;
        out.gelu = randomVector(same, n * rows, 10.0f);
        // The special values fill the first six places, so shorter inputs go without them. They
        // cover both ends of the GELU table, points just inside them, a NaN and a negative zero.
        if (n * rows > 6) {
            out.gelu[0] = -8.0f;
            out.gelu[1] = 8.0f;
            out.gelu[2] = nan;
            out.gelu[3] = -7.99999f;
            out.gelu[4] = 7.99999f;
            out.gelu[5] = -0.0f;
        }
        table.gelu(out.gelu.data(), n * rows);
        const std::vector<float> x = randomVector(same, n * rows, 4.0f);
        const std::vector<float> gamma = randomVector(same, n, 2.0f);
        const std::vector<float> beta = randomVector(same, n, 1.0f);
        out.norm.assign(x.size(), 99.0f);
        // Normalises all rows in one call. Each row has n values, and gamma and beta are shared
        // between rows.
        layerNormRows(table, x.data(), rows, n, gamma.data(), beta.data(), out.norm.data());
        out.sum = x;
        const std::vector<float> y = randomVector(same, n * rows, 4.0f);
        table.addInto(out.sum.data(), y.data(), n * rows);
        const int width = headDim * heads;
        std::vector<float> qkv = randomVector(same, tokens * 3 * width, 6.0f);
        // This is the first key component of token 0 in the first head, so it makes that token's
        // scores very large, positive or negative, for the queries that meet it.
        if (tokens > 2) qkv[static_cast<std::size_t>(width)] = 400.0f;  // an exponential past the fast range
        // Each row has one spare column filled with 99. It is compared along with the rest, so a
        // path that writes past the width is caught too.
        out.attention.assign(static_cast<std::size_t>(tokens) * (width + 1), 99.0f);
        std::vector<float> scores(static_cast<std::size_t>(tokens));
        table.attendHeads(qkv.data(), qkv.data() + width, qkv.data() + 2 * width, 3 * width, tokens, headDim,
                          heads, 1.0f / std::sqrt(float(headDim)), true, scores.data(), out.attention.data(),
                          width + 1);
        return out;
    };
    const struct {
        int n, rows, tokens, headDim, heads;
    } shapes[] = {
        {1, 1, 1, 4, 1}, {5, 3, 3, 8, 2}, {19, 9, 9, 5, 3}, {64, 17, 17, 16, 4}, {96, 70, 40, 24, 4}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message()
                     << shape.n << " x " << shape.rows << ", " << shape.tokens << " tokens");
        // Drawn once per shape and passed to every run, which gives the scalar reference and the
        // wider forms the same inputs.
        const std::uint32_t seed = random();
        k::forcePath(k::Path::scalar);
        const Outputs expected = run(shape.n, shape.rows, shape.tokens, shape.headDim, shape.heads, seed);
        for (const k::Path path : {k::Path::avx2, k::Path::avx2vnni, k::Path::avx512vnni}) {
            if (!k::pathSupported(path)) continue;
            SCOPED_TRACE(k::pathName(path));
            k::forcePath(path);
            const Outputs actual = run(shape.n, shape.rows, shape.tokens, shape.headDim, shape.heads, seed);
            // An ordinary comparison of the vectors would fail on the NaN, which is unequal even
            // to itself, and would miss a zero with the wrong sign. Comparing bytes handles both.
            const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
                return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
            };
            EXPECT_TRUE(same(actual.gelu, expected.gelu)) << "gelu";
            EXPECT_TRUE(same(actual.norm, expected.norm)) << "layer normalisation";
            EXPECT_TRUE(same(actual.sum, expected.sum)) << "addition";
            EXPECT_TRUE(same(actual.attention, expected.attention)) << "attention";
        }
    }
    k::forcePath(active);
}

TEST(Floats, ExactHeadsSwitch) {
    // Expects the switch to be off at the start, so any other test in this process that turns it
    // on has to turn it off again, as this one does.
    EXPECT_FALSE(exactHeadsInUse());
    useExactHeads(true);
    EXPECT_TRUE(exactHeadsInUse());
    useExactHeads(false);
    EXPECT_FALSE(exactHeadsInUse());
}

}  // namespace
}  // namespace quorvanite::model
