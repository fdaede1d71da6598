/*
 * Does the model's float arithmetic: dot products, additions, layer norm, GELU, softmax and
 * attention. The functions are reached through a table pointer that starts at the baseline table;
 * ensureFloatDefault sets it from the environment once, and useFastFloats can change it later.
 * Several baseline functions first ask wideBaseline for kernels matching the active kernel path
 * and otherwise run SSE2 or scalar loops, so a first call may also resolve the kernel dispatch.
 * The SSE2 loops repeat the scalar forms operation for operation, so a change to one must be made
 * in the other.
 */
#include "network/floats.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "network/dispatch.hpp"

namespace quorvanite::model {

namespace {

// ---- baseline arithmetic ------------------------------------------------

// 4098 entries so that an argument rounding up to t = 4096 still finds
// entry i + 1.
struct GeluTable {
    // Entry i holds GELU at i / 256 - 8, so entry 2048 is the value at 0 and neighbouring entries
    // are 1/256 apart.
    std::array<float, 4098> entries;
    GeluTable() {
        entries[0] = -0.0f;
        for (int i = 1; i < 4098; ++i) entries[i] = geluExact(static_cast<float>(i) / 256.0f - 8.0f);
    }
};

const GeluTable& geluTable() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static const GeluTable table;
    return table;
}

using floats::detail::wideBaseline;

// Adds strictly from left to right. headScores reproduces this order per lane, so regrouping the
// sum here would make the two differ in the last bits.
float dotBaseline(const float* a, const float* b, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

void addScaledBaseline(float* dst, const float* src, float s, int n) {
    for (int i = 0; i < n; ++i) dst[i] += s * src[i];
}

void addIntoBaseline(float* dst, const float* src, int n) {
    if (const floats::detail::WideBaseline* wide = wideBaseline()) {
        wide->addInto(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] += src[i];
}

// Takes the mean in a first pass and the variance, divided by n, in a second. Each output depends
// only on the input at the same index, so out may be x itself. With n below 1 nothing is written.
void layerNormBaseline(const float* x, int n, const float* gamma, const float* beta, float* out) {
    if (n < 1) return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += x[i];
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = x[i] - mean;
        squares += d * d;
    }
    const float variance = squares / static_cast<float>(n);
    // The small constant keeps the division finite when all values are equal: variance 0 gives an
    // inverse near 316 instead of infinity.
    const float inv = 1.0f / std::sqrt(variance + 1e-5f);
    for (int i = 0; i < n; ++i) out[i] = (x[i] - mean) * inv * gamma[i] + beta[i];
}

// layerNormBaseline of four rows at once, one row per lane: each lane adds
// its row's values in the same order as the scalar loops, so the sums (and
// everything after them) are the same to the last bit; four independent
// chains of additions instead of one.
void layerNormFourRows(const float* x, int n, const float* gamma, const float* beta, float* out) {
    // The four rows lie directly after one another, n floats apart. n must be at least 1, which
    // layerNormRows checks, because the sums are divided by it.
    const float* row[4] = {x, x + n, x + 2 * n, x + 3 * n};
    // Gathers element i of each row into one vector, for the up to three columns left after the
    // blocks of four.
    const auto column = [&](int i) { return _mm_setr_ps(row[0][i], row[1][i], row[2][i], row[3][i]); };
    const __m128 count = _mm_set1_ps(static_cast<float>(n));
    __m128 sum = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 c0 = _mm_loadu_ps(row[0] + i), c1 = _mm_loadu_ps(row[1] + i);
        __m128 c2 = _mm_loadu_ps(row[2] + i), c3 = _mm_loadu_ps(row[3] + i);
        // After the transpose c0 holds column i of all four rows, c1 column i + 1 and so on, so
        // lane r belongs to row r throughout.
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        // The nesting adds the columns one after another. Pairing them as (c0 + c1) + (c2 + c3)
        // would round differently from layerNormBaseline.
        sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(sum, c0), c1), c2), c3);
    }
    for (; i < n; ++i) sum = _mm_add_ps(sum, column(i));
    const __m128 mean = _mm_div_ps(sum, count);
    __m128 squares = _mm_setzero_ps();
    for (i = 0; i + 4 <= n; i += 4) {
        __m128 c0 = _mm_loadu_ps(row[0] + i), c1 = _mm_loadu_ps(row[1] + i);
        __m128 c2 = _mm_loadu_ps(row[2] + i), c3 = _mm_loadu_ps(row[3] + i);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        for (const __m128 c : {c0, c1, c2, c3}) {
            const __m128 d = _mm_sub_ps(c, mean);
            squares = _mm_add_ps(squares, _mm_mul_ps(d, d));
        }
    }
    for (; i < n; ++i) {
        const __m128 d = _mm_sub_ps(column(i), mean);
        squares = _mm_add_ps(squares, _mm_mul_ps(d, d));
    }
    const __m128 variance = _mm_div_ps(squares, count);
    // Uses the full-precision root and division. The approximate reciprocal root instruction would
    // break the match with the scalar form.
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(_mm_add_ps(variance, _mm_set1_ps(1e-5f))));
    alignas(16) float means[4];
    alignas(16) float inverses[4];
    _mm_store_ps(means, mean);
    _mm_store_ps(inverses, inverse);
    // The statistics of all four rows are finished by now, so the work turns back to one row at a
    // time, with that row's mean and inverse spread over the lanes.
    for (int r = 0; r < 4; ++r) {
        float* target = out + static_cast<std::ptrdiff_t>(r) * n;
        const __m128 rowMean = _mm_set1_ps(means[r]);
        const __m128 rowInverse = _mm_set1_ps(inverses[r]);
        for (i = 0; i + 4 <= n; i += 4) {
            const __m128 centred = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(row[r] + i), rowMean), rowInverse);
            _mm_storeu_ps(target + i,
                          _mm_add_ps(_mm_mul_ps(centred, _mm_loadu_ps(gamma + i)), _mm_loadu_ps(beta + i)));
        }
        // Same order of operations as the vector loop: subtract, scale by the inverse, then gamma,
        // then beta.
        for (; i < n; ++i) target[i] = (row[r][i] - means[r]) * inverses[r] * gamma[i] + beta[i];
    }
}

// Looks up the two entries around v and blends them linearly. For v = 1/512, t is 2048.5, so the
// result lies halfway between entries 2048 and 2049.
float interpolatedGelu(const float* entry, float v) {
    if (v <= -8.0f) return 0.0f;
    // NaN must leave here, because converting it to int below is undefined. From 8 upwards GELU is
    // taken as v itself.
    if (v >= 8.0f || std::isnan(v)) return v;
    const float t = (v + 8.0f) * 256.0f;
    const int i = static_cast<int>(t);
    return entry[i] + (t - static_cast<float>(i)) * (entry[i + 1] - entry[i]);
}

// Four lanes of interpolatedGelu, operation for operation (SSE2 has no fused
// multiply-add, so every product is rounded before its sum as in the scalar
// form). Out-of-range lanes read entry 0 and are replaced afterwards.
void geluBaseline(float* x, int n) {
    // Fetched before the wide check because the wide kernel reads the same table.
    const float* entry = geluTable().entries.data();
    if (const floats::detail::WideBaseline* wide = wideBaseline()) {
        wide->gelu(x, n, entry);
        return;
    }
    const __m128 low = _mm_set1_ps(-8.0f);
    const __m128 high = _mm_set1_ps(8.0f);
    const __m128 steps = _mm_set1_ps(256.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 zero = _mm_cmple_ps(v, low);
        const __m128 unchanged = _mm_or_ps(_mm_cmpge_ps(v, high), _mm_cmpunord_ps(v, v));
        // Has all bits set in lanes strictly between -8 and 8. NaN lanes fall under "unchanged",
        // since the unordered comparison catches them.
        const __m128 inside = _mm_andnot_ps(_mm_or_ps(zero, unchanged), _mm_castsi128_ps(_mm_set1_epi32(-1)));
        // Masking turns t into 0 for lanes outside the range, so even NaN and infinity give index
        // 0 and the table reads stay in bounds.
        const __m128 t = _mm_and_ps(_mm_mul_ps(_mm_add_ps(v, high), steps), inside);
        const __m128i index = _mm_cvttps_epi32(t);
        // SSE2 has no gather instruction, so the indices go through memory and the entries are
        // loaded one by one.
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        const __m128 here = _mm_setr_ps(entry[at[0]], entry[at[1]], entry[at[2]], entry[at[3]]);
        const __m128 next = _mm_setr_ps(entry[at[0] + 1], entry[at[1] + 1], entry[at[2] + 1], entry[at[3] + 1]);
        const __m128 fraction = _mm_sub_ps(t, _mm_cvtepi32_ps(index));
        const __m128 interpolated = _mm_add_ps(here, _mm_mul_ps(fraction, _mm_sub_ps(next, here)));
        // Lanes at or below -8 are in neither mask and come out as 0; lanes in "unchanged" get
        // their input back.
        const __m128 result = _mm_or_ps(_mm_and_ps(inside, interpolated), _mm_and_ps(unchanged, v));
        _mm_storeu_ps(x + i, result);
    }
    for (; i < n; ++i) x[i] = interpolatedGelu(entry, x[i]);
}

// Four lanes of polynomialExp, operation for operation; false (nothing
// written) when a lane would need the scalar form's overflow or NaN handling.
bool polynomialExp4(const float* in, float* out) {
    const __m128 x = _mm_max_ps(_mm_set1_ps(-87.0f), _mm_loadu_ps(in));  // keeps NaN, like the scalar clamp
    const __m128 t = _mm_mul_ps(x, _mm_set1_ps(1.442695f));
    // Stricter than the scalar limit on the rounded value: t below 127 rounds to at most 127, so
    // the exponent built below cannot exceed 254. NaN fails the comparison too.
    if (_mm_movemask_ps(_mm_cmplt_ps(t, _mm_set1_ps(127.0f))) != 0xF) return false;
    const __m128i whole = _mm_cvtps_epi32(t);  // nearest-even in the default rounding mode, as nearbyint
    const __m128 n = _mm_cvtepi32_ps(whole);
    const __m128 r = _mm_sub_ps(x, _mm_mul_ps(n, _mm_set1_ps(0.6931472f)));
    // Evaluates the polynomial of the scalar form from its innermost term outwards, so each
    // rounding step is the same.
    __m128 p = _mm_add_ps(_mm_set1_ps(0.008333334f), _mm_mul_ps(r, _mm_set1_ps(0.0013888889f)));
    p = _mm_add_ps(_mm_set1_ps(0.041666668f), _mm_mul_ps(r, p));
    p = _mm_add_ps(_mm_set1_ps(0.16666667f), _mm_mul_ps(r, p));
    p = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(r, p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(r, p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(r, p));
    // Builds 2^n by writing n + 127 into the exponent bits. The clamp to -87 gives n = -126 at the
    // lowest, so the field stays at 1 or above and the power is a normal number.
    const __m128 power = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(whole, _mm_set1_epi32(127)), 23));
    _mm_storeu_ps(out, _mm_mul_ps(p, power));
    return true;
}

void softmaxBaseline(float* x, int n) {
    if (n < 1) return;
    // Subtracting the maximum makes the largest exponent 0. For finite input one term is then
    // exactly 1, so nothing overflows and the sum cannot be 0.
    float m = x[0];
    for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
    const __m128 largest = _mm_set1_ps(m);
    int i = 0;
    alignas(16) float shifted[4];
    for (; i + 4 <= n; i += 4) {
        _mm_store_ps(shifted, _mm_sub_ps(_mm_loadu_ps(x + i), largest));
        // A refusal has written nothing to x, so the four values are redone from the shifted copy
        // with the scalar form, which handles NaN.
        if (!polynomialExp4(shifted, x + i))
            for (int k = 0; k < 4; ++k) x[i + k] = polynomialExp(shifted[k]);
    }
    for (; i < n; ++i) x[i] = polynomialExp(x[i] - m);
    float sum = 0.0f;
    // Summed one by one in index order, apart from the vector loop, so the rounding does not
    // depend on the lanes.
    for (i = 0; i < n; ++i) sum += x[i];
    const float inv = 1.0f / sum;
    const __m128 inverse = _mm_set1_ps(inv);
    for (i = 0; i + 4 <= n; i += 4) _mm_storeu_ps(x + i, _mm_mul_ps(_mm_loadu_ps(x + i), inverse));
    for (; i < n; ++i) x[i] *= inv;
}

// Scores of one query against every key of a head, with the keys transposed
// (column k of the head at keyT + k * paddedTokens): each lane accumulates
// its own token's products in column order, exactly as dotBaseline does.
void headScores(const float* query, const float* keyT, int tokens, int paddedTokens, int headDim, float scale,
                float* scores) {
    const __m128 scale4 = _mm_set1_ps(scale);
    // keyT must be 16-byte aligned and paddedTokens a multiple of 4, because the aligned load
    // below faults on any other address.
    for (int t = 0; t < paddedTokens; t += 4) {
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < headDim; ++k)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(query[k]),
                                             _mm_load_ps(keyT + static_cast<std::ptrdiff_t>(k) * paddedTokens + t)));
        // With 6 tokens padded to 8, the block at t = 4 computes four lanes but writes only scores
        // 4 and 5.
        if (t + 4 <= tokens) {
            _mm_storeu_ps(scores + t, _mm_mul_ps(sum, scale4));
        } else {  // the padding lanes stay out of the caller's buffer
            alignas(16) float last[4];
            _mm_store_ps(last, _mm_mul_ps(sum, scale4));
            for (int k = 0; t + k < tokens; ++k) scores[t + k] = last[k];
        }
    }
}

// target[k] = sum over t of scores[t] * value_t[k], from 0 in token order.
void weightedValues(const float* scores, const float* values, int rowStride, int tokens, int headDim,
                    float* target) {
    // Eight columns stay in registers over all tokens and are stored once at the end. Columns
    // beyond the last multiple of 8 follow one at a time with the same order of additions.
    int k = 0;
    for (; k + 8 <= headDim; k += 8) {
        __m128 first = _mm_setzero_ps();
        __m128 second = _mm_setzero_ps();
        for (int t = 0; t < tokens; ++t) {
            const float* value = values + static_cast<std::ptrdiff_t>(t) * rowStride + k;
            const __m128 weight = _mm_set1_ps(scores[t]);
            first = _mm_add_ps(first, _mm_mul_ps(weight, _mm_loadu_ps(value)));
            second = _mm_add_ps(second, _mm_mul_ps(weight, _mm_loadu_ps(value + 4)));
        }
        _mm_storeu_ps(target + k, first);
        _mm_storeu_ps(target + k + 4, second);
    }
    for (; k < headDim; ++k) {
        float sum = 0.0f;
        for (int t = 0; t < tokens; ++t) sum += scores[t] * values[static_cast<std::ptrdiff_t>(t) * rowStride + k];
        target[k] = sum;
    }
}

void attendHeadsBaseline(const float* queries, const float* keys, const float* values, int rowStride,
                         int tokens, int headDim, int heads, float scale, bool fastSoftmax, float* scores,
                         float* out, int outStride) {
    if (tokens < 1 || headDim < 1) return;
    // The wide form takes neither the softmax flag nor the scores buffer, so it may stand in only
    // when the fast softmax was asked for.
    if (const floats::detail::WideBaseline* wide = fastSoftmax ? wideBaseline() : nullptr) {
        wide->attendHeads(queries, keys, values, rowStride, tokens, headDim, heads, scale, out, outStride);
        return;
    }
    // Rounds up to a multiple of four: 6 tokens become 8, and 8 stay 8.
    const int paddedTokens = (tokens + 3) / 4 * 4;
    // One buffer per thread, refilled for each head, so nothing is allocated once it has grown
    // large enough.
    float* keyT = floats::detail::scratch(floats::detail::Scratch::keyTranspose,
                                          static_cast<std::int64_t>(paddedTokens) * headDim);
    for (int h = 0; h < heads; ++h) {
        // The heads are slices of each row: with headDim 64, head 2 covers columns 128 to 191 in
        // the queries, keys, values and output.
        const int column = h * headDim;
        for (int k = 0; k < headDim; ++k) {
            float* target = keyT + static_cast<std::ptrdiff_t>(k) * paddedTokens;
            // Places one column's values for all tokens side by side, so that headScores can load
            // four tokens at once.
            for (int t = 0; t < tokens; ++t) target[t] = keys[static_cast<std::ptrdiff_t>(t) * rowStride + column + k];
            // The scratch buffer keeps old contents, so the padding is zeroed to feed no stale
            // values into the arithmetic.
            for (int t = tokens; t < paddedTokens; ++t) target[t] = 0.0f;
        }
        for (int j = 0; j < tokens; ++j) {
            const float* query = queries + static_cast<std::ptrdiff_t>(j) * rowStride + column;
            // scores is reused for every query and must have room for tokens floats; afterwards it
            // holds the last query's weights.
            headScores(query, keyT, tokens, paddedTokens, headDim, scale, scores);
            if (fastSoftmax)
                softmaxBaseline(scores, tokens);
            else
                softmaxExact(scores, tokens);
            weightedValues(scores, values + column, rowStride, tokens, headDim,
                           out + static_cast<std::ptrdiff_t>(j) * outStride + column);
        }
    }
}

// The members are filled by position, so this order must follow the declaration of FloatTable.
const FloatTable baselineTable = {dotBaseline,  addScaledBaseline, addIntoBaseline,    layerNormBaseline,
                                  geluBaseline, softmaxBaseline,   attendHeadsBaseline};

// ---- selection -----------------------------------------------------------

std::atomic<const FloatTable*> activeTable{&baselineTable};
// Relaxed access is enough, as the flag publishes no other data.
std::atomic<bool> exactHeads{false};
std::once_flag floatDefaultOnce;

}  // namespace

void layerNormRows(const FloatTable& table, const float* x, int rows, int n, const float* gamma,
                   const float* beta, float* out) {
    // Only the baseline table may take the shortcuts; another table must run its own layerNorm.
    // The check on n guards layerNormFourRows, which divides by n without testing it.
    if (&table == &baselineTable && n >= 1)
        if (const floats::detail::WideBaseline* wide = wideBaseline()) {
            wide->layerNormRows(x, rows, n, gamma, beta, out);
            return;
        }
    // Ten rows go as two groups of four and then two single rows. The grouping does not change the
    // results.
    int r = 0;
    if (&table == &baselineTable && n >= 1)
        for (; r + 4 <= rows; r += 4)
            layerNormFourRows(x + static_cast<std::ptrdiff_t>(r) * n, n, gamma, beta,
                              out + static_cast<std::ptrdiff_t>(r) * n);
    for (; r < rows; ++r)
        table.layerNorm(x + static_cast<std::ptrdiff_t>(r) * n, n, gamma, beta, out + static_cast<std::ptrdiff_t>(r) * n);
}

// The defining formula with the error function, where the constant is 1 / sqrt(2). It also fills
// the lookup table, so changing it changes the fast form too.
float geluExact(float v) {
    return 0.5f * v * (1.0f + std::erf(v * 0.70710677f));
}

float geluFast(float v) {
    return interpolatedGelu(geluTable().entries.data(), v);
}

float polynomialExp(float x) {
    // Written so that NaN fails the comparison and passes through to the check below.
    x = x < -87.0f ? -87.0f : x;
    // Splits x into n * ln 2 + r with a small r, so that exp(x) = 2^n * exp(r). For x = 1, n is 1,
    // r about 0.3069 and p about 1.3591, and doubling gives 2.7183.
    const float n = std::nearbyint(x * 1.442695f);
    const float r = x - n * 0.6931472f;
    const float p =
        1.0f + r * (1.0f + r * (0.5f + r * (0.16666667f +
                                            r * (0.041666668f + r * (0.008333334f + r * 0.0013888889f)))));
    // NaN and huge arguments never reach the integer conversion unchecked.
    if (!(n < 128.0f)) return std::isnan(n) ? n : std::numeric_limits<float>::infinity();
    // n lies between -126 and 127 here, so the exponent is 1 to 254 and the bit pattern is a
    // normal power of two.
    const int exponent = static_cast<int>(n) + 127;
    return p * std::bit_cast<float>(static_cast<std::uint32_t>(exponent) << 23);
}

void softmaxExact(float* x, int n) {
    if (n < 1) return;
    float m = x[0];
    for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
    float sum = 0.0f;
    if (const floats::detail::WideExponentials* wide = floats::detail::wideExponentials()) {
        // Replaces each value by the exponential of its distance from the maximum, as the loop in
        // the other branch does. The sum is then taken in index order either way.
        wide->shiftedExp(x, n, m);
        for (int i = 0; i < n; ++i) sum += x[i];
    } else {
        for (int i = 0; i < n; ++i) {
            x[i] = std::exp(x[i] - m);
            sum += x[i];
        }
    }
    const float inv = 1.0f / sum;
    for (int i = 0; i < n; ++i) x[i] *= inv;
}

void platformExp(float* x, int n) {
    // expf(v - 0) is expf(v): the subtraction changes no value, -0 included.
    if (const floats::detail::WideExponentials* wide = floats::detail::wideExponentials()) {
        wide->shiftedExp(x, n, 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i) x[i] = std::exp(x[i]);
}

const FloatTable& activeFloats() {
    return *activeTable.load(std::memory_order_acquire);
}
const FloatTable& baselineFloats() {
    return baselineTable;
}

// Returns true only if a vectorised table was installed. Otherwise the baseline table is
// installed, even when a vectorised one was active before.
bool applyFloatMode(FloatMode mode) {
    const FloatTable* wanted = nullptr;
    if (mode == FloatMode::avx2) wanted = floats::avx2Table();
    if (mode == FloatMode::tanhgelu) wanted = floats::avx2FastGeluTable();
    // The vectorised tables need FMA besides the AVX2 that a non-scalar
    // kernel path guarantees.
    __builtin_cpu_init();  // this may run before the processor model is initialised
    // The kernel path is asked last, so choosing the baseline mode does not resolve the dispatch.
    if (wanted != nullptr && __builtin_cpu_supports("fma") &&
        kernels::activePath() != kernels::Path::scalar) {
        activeTable.store(wanted, std::memory_order_release);
        return true;
    }
    activeTable.store(&baselineTable, std::memory_order_release);
    return false;
}

void ensureFloatDefault() {
    std::call_once(floatDefaultOnce, [] {
        const char* value = std::getenv("QUORVANITE_SEGMENTER_FLOATS");
        // A string_view must not be built from a null pointer, so an unset variable becomes empty
        // text. Empty and unknown texts both keep the baseline.
        const std::string_view text = value ? value : "";
        FloatMode mode = FloatMode::baseline;
        if (text == "avx2") mode = FloatMode::avx2;
        if (text == "tanhgelu") mode = FloatMode::tanhgelu;
        applyFloatMode(mode);
    });
}

bool useFastFloats(FloatMode mode) {
    // Uses up the one-time default first; otherwise a later ensureFloatDefault would replace the
    // mode chosen here.
    ensureFloatDefault();
    return applyFloatMode(mode);
}

bool fastFloatsInUse() {
    return activeTable.load(std::memory_order_acquire) != &baselineTable;
}

void useExactHeads(bool on) {
    exactHeads.store(on, std::memory_order_relaxed);
}
bool exactHeadsInUse() {
    return exactHeads.load(std::memory_order_relaxed);
}

namespace floats::detail {

// The wide forms run only on a kernel path of their instruction set, so a
// process that was kept off that path (by the environment, a failed
// self-check or a forced path) never executes their instructions.
const WideBaseline* wideBaseline() {
    // Asked anew on every call, so a path changed by forcePath takes effect at the next operation.
    switch (kernels::activePath()) {
        case kernels::Path::avx512vnni:
            // A null gelu marks the whole table as empty, so callers need not test the single
            // members.
            return avx512Baseline.gelu != nullptr ? &avx512Baseline : nullptr;
        case kernels::Path::avx2vnni:
        case kernels::Path::avx2:
            // Both AVX2 paths share these kernels.
            return avx2Baseline.gelu != nullptr ? &avx2Baseline : nullptr;
        case kernels::Path::scalar:
            break;
    }
    return nullptr;
}

const WideExponentials* wideExponentials() {
    // glibc picks its FMA form of expf on processors with FMA and AVX2; the
    // four-lane copy is that form, so it runs only there.
    static const bool fma = __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
    // The processor test above is done once, but the path is read each time because it can change
    // while the process runs.
    if (fmaExponentials.shiftedExp == nullptr || !fma || kernels::activePath() == kernels::Path::scalar)
        return nullptr;
    return &fmaExponentials;
}

const WideFused* wideFused() {
    // Unlike wideBaseline there is no AVX2 counterpart, so callers must expect null on every path
    // but avx512vnni.
    if (avx512Fused.attendHeads == nullptr || kernels::activePath() != kernels::Path::avx512vnni) return nullptr;
    return &avx512Fused;
}

float* scratch(Scratch which, std::int64_t count) {
    // One buffer per purpose and thread, so callers need no lock and different purposes do not
    // overwrite each other.
    thread_local std::array<std::vector<float>, 3> storage;
    std::vector<float>& buffer = storage[static_cast<int>(which)];
    // Only grows. A pointer from an earlier call goes stale when the same thread asks for the same
    // buffer with a larger count, and old contents are not cleared.
    if (static_cast<std::int64_t>(buffer.size()) < count) buffer.resize(static_cast<std::size_t>(count));
    return buffer.data();
}

}  // namespace floats::detail
}  // namespace quorvanite::model
