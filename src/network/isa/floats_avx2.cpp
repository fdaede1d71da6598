// The vectorised float tables (AVX2 + FMA). This file is compiled with those
// instruction sets enabled, so it defines only functions of its own (internal
// linkage, C library calls): an inline function or template shared with the
// rest of the library could otherwise be emitted here with AVX2 encodings and
// picked by the linker for every caller.
#include "network/floats.hpp"

#if defined(__AVX2__) && defined(__FMA__)

#include <immintrin.h>
#include <math.h>

namespace quorvanite::model::floats {
namespace {

// Runs the float primitives of the vectorised tables eight lanes at a time and finishes the
// remainder that does not fill a register with scalar code, fused where the blocks are fused. The
// functions are reached through two constant tables that differ only in their GELU entry.
// Attention builds on the same helpers: it packs keys and values into thread-local scratch, scores
// them, turns the score rows into weights with one of two softmax forms and then mixes the values.
// Fast-softmax attention is handed to a 16-lane form when one is active, so the order of folds and
// fused steps here also defines the bits that form has to give.
inline float horizontalSum(__m256 v) {
    __m128 low = _mm256_castps256_ps128(v);
    __m128 high = _mm256_extractf128_ps(v, 1);
    low = _mm_add_ps(low, high);
    low = _mm_add_ps(low, _mm_movehl_ps(low, low));
    low = _mm_add_ss(low, _mm_shuffle_ps(low, low, 1));
    return _mm_cvtss_f32(low);
}

// Folds lanes 4 to 7 onto 0 to 3, then 2 and 3 onto 0 and 1, then 1 onto 0. The 16-lane attention
// repeats this pattern, because the max instruction returns its second operand when either one is
// NaN and the order therefore shows.
inline float horizontalMax(__m256 v) {
    __m128 low = _mm256_castps256_ps128(v);
    __m128 high = _mm256_extractf128_ps(v, 1);
    low = _mm_max_ps(low, high);
    low = _mm_max_ps(low, _mm_movehl_ps(low, low));
    low = _mm_max_ss(low, _mm_shuffle_ps(low, low, 1));
    return _mm_cvtss_f32(low);
}

// The polynomial exponential, eight lanes at once (fused steps).
inline __m256 exp8(__m256 x) {
    // The constant stands first on purpose: max returns its second operand for a NaN, so a NaN
    // input passes the clamp. At -87 the rounded n is -126, which gives exponent field 1, the
    // smallest normal power of two.
    x = _mm256_max_ps(_mm256_set1_ps(-87.0f), x);
    // Writes e^x as 2^n times e^r, with n the integer nearest to x / ln 2. For x = 1, n is 1 and r
    // about 0.307; e^r is about 1.359, and doubling it gives 2.718.
    __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.442695f)),
                               _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.6931472f), x);
    // Horner evaluation of the Taylor series of e^r up to r^6 (1/720, 1/120, 1/24, 1/6, 1/2, 1,
    // 1). Rounding n to nearest keeps r within about 0.347 of zero, where so few terms are enough.
    __m256 p = _mm256_fmadd_ps(r, _mm256_set1_ps(0.0013888889f), _mm256_set1_ps(0.008333334f));
    p = _mm256_fmadd_ps(r, p, _mm256_set1_ps(0.041666668f));
    p = _mm256_fmadd_ps(r, p, _mm256_set1_ps(0.16666667f));
    p = _mm256_fmadd_ps(r, p, _mm256_set1_ps(0.5f));
    p = _mm256_fmadd_ps(r, p, _mm256_set1_ps(1.0f));
    p = _mm256_fmadd_ps(r, p, _mm256_set1_ps(1.0f));
    // Exponent field n + 127, capped at 255 (+infinity) before conversion.
    n = _mm256_min_ps(n, _mm256_set1_ps(128.0f));
    // For n = 128 the field is 255 with an empty mantissa, the bit pattern of infinity. Without
    // the cap a larger n would spill into the sign bit. A NaN n becomes 128 as well, but p is
    // still NaN, and so is the product.
    const __m256i exponent = _mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127));
    const __m256 power = _mm256_castsi256_ps(_mm256_slli_epi32(exponent, 23));
    return _mm256_mul_ps(p, power);
}

// Two accumulators let consecutive multiply-adds overlap instead of waiting for one another. For n
// = 27 the pair takes 16 elements, the single step 8 and the scalar tail 3. The result is 0 when n
// is 0.
float dot(const float* a, const float* b, int n) {
    __m256 acc0 = _mm256_setzero_ps();
    __m256 acc1 = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
        acc1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), acc1);
    }
    if (i + 8 <= n) {
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
        i += 8;
    }
    // The tail continues from the folded sum with fused steps. Changing the order of the folds or
    // the split into blocks changes the last bits of the result.
    float sum = horizontalSum(_mm256_add_ps(acc0, acc1));
    for (; i < n; ++i) sum = __builtin_fmaf(a[i], b[i], sum);
    return sum;
}

// Blocks and tail both use one fused step per element, so a value does not depend on whether its
// index falls in a block or in the tail.
void addScaled(float* dst, const float* src, float s, int n) {
    const __m256 factor = _mm256_set1_ps(s);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i,
                         _mm256_fmadd_ps(factor, _mm256_loadu_ps(src + i), _mm256_loadu_ps(dst + i)));
    for (; i < n; ++i) dst[i] = __builtin_fmaf(s, src[i], dst[i]);
}

// One rounded addition per element leaves no order to preserve, so the blocks give the same bits
// as a plain loop.
void addInto(float* dst, const float* src, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(dst + i), _mm256_loadu_ps(src + i)));
    for (; i < n; ++i) dst[i] += src[i];
}

// Works in three passes: mean, squared deviations, then scaling by gamma and shifting by beta.
// Writing over x is possible because the mean and the inverse deviation are final before the first
// store, and each block is read before it is written at the same index.
void layerNorm(const float* x, int n, const float* gamma, const float* beta, float* out) {
    if (n < 1) return;
    __m256 acc = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) acc = _mm256_add_ps(acc, _mm256_loadu_ps(x + i));
    float sum = horizontalSum(acc);
    for (; i < n; ++i) sum += x[i];
    const float mean = sum / static_cast<float>(n);

    const __m256 meanV = _mm256_set1_ps(mean);
    acc = _mm256_setzero_ps();
    for (i = 0; i + 8 <= n; i += 8) {
        const __m256 d = _mm256_sub_ps(_mm256_loadu_ps(x + i), meanV);
        acc = _mm256_fmadd_ps(d, d, acc);
    }
    float squares = horizontalSum(acc);
    for (; i < n; ++i) squares = __builtin_fmaf(x[i] - mean, x[i] - mean, squares);
    // The variance divides by n, not n - 1. The 1e-5 keeps a constant row finite: with zero
    // squares the inverse is about 316, the centred values are 0, and the output is beta.
    const float inv = 1.0f / sqrtf(squares / static_cast<float>(n) + 1e-5f);

    const __m256 invV = _mm256_set1_ps(inv);
    for (i = 0; i + 8 <= n; i += 8) {
        const __m256 normal = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(x + i), meanV), invV);
        _mm256_storeu_ps(out + i,
                         _mm256_fmadd_ps(normal, _mm256_loadu_ps(gamma + i), _mm256_loadu_ps(beta + i)));
    }
    for (; i < n; ++i) out[i] = __builtin_fmaf((x[i] - mean) * inv, gamma[i], beta[i]);
}

// GELU through the Abramowitz-Stegun 7.1.26 erf on full blocks.
void erfGelu(float* x, int n) {
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        // z is v / sqrt 2. The approximation holds for non-negative arguments, so it is evaluated
        // on the magnitude and the sign is put back afterwards, erf being an odd function.
        const __m256 z = _mm256_mul_ps(v, _mm256_set1_ps(0.70710677f));
        const __m256 magnitude = _mm256_andnot_ps(signMask, z);
        const __m256 t =
            _mm256_div_ps(_mm256_set1_ps(1.0f),
                          _mm256_fmadd_ps(_mm256_set1_ps(0.3275911f), magnitude, _mm256_set1_ps(1.0f)));
        __m256 poly = _mm256_fmadd_ps(t, _mm256_set1_ps(1.0614054f), _mm256_set1_ps(-1.4531521f));
        poly = _mm256_fmadd_ps(t, poly, _mm256_set1_ps(1.4214138f));
        poly = _mm256_fmadd_ps(t, poly, _mm256_set1_ps(-0.28449672f));
        poly = _mm256_fmadd_ps(t, poly, _mm256_set1_ps(0.2548296f));
        // The polynomial in t has no constant term, hence this last multiplication by t after the
        // Horner steps.
        poly = _mm256_mul_ps(t, poly);
        const __m256 gauss = exp8(_mm256_sub_ps(_mm256_setzero_ps(), _mm256_mul_ps(z, z)));
        const __m256 e = _mm256_fnmadd_ps(poly, gauss, _mm256_set1_ps(1.0f));
        // e runs from about 0 at z = 0 to 1 for large magnitudes, so or-ing in the sign of z makes
        // it erf(z). For v = -2, e is about 0.9545, erf -0.9545, and the result -1 x 0.0455 =
        // -0.0455.
        const __m256 erf = _mm256_or_ps(e, _mm256_and_ps(signMask, z));
        const __m256 half = _mm256_mul_ps(_mm256_set1_ps(0.5f), v);
        _mm256_storeu_ps(x + i, _mm256_mul_ps(half, _mm256_add_ps(_mm256_set1_ps(1.0f), erf)));
    }
    // The tail calls the platform's erff, so the same input can differ slightly with its position:
    // for n = 10, elements 8 and 9 come from here.
    for (; i < n; ++i) x[i] = 0.5f * x[i] * (1.0f + erff(x[i] * 0.70710677f));
}

// GELU in the tanh form, written as v / (1 + exp(-2 k (v + 0.044715 v^3))).
void tanhGelu(float* x, int n) {
    // This is 0.5 v (1 + tanh u) rewritten with 1 + tanh u = 2 / (1 + exp(-2u)), which needs one
    // exponential and one division.
    const float factor = -2.0f * 0.7978846f;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(v, v), v);
        const __m256 inner = _mm256_fmadd_ps(_mm256_set1_ps(0.044715f), cube, v);
        const __m256 e = exp8(_mm256_mul_ps(_mm256_set1_ps(factor), inner));
        // For strongly negative v the exponential reaches infinity through the cap in exp8 and the
        // quotient becomes -0. At v = -11 the exponent is about 112.5, beyond the float range, and
        // -11 / infinity is -0.
        _mm256_storeu_ps(x + i, _mm256_div_ps(v, _mm256_add_ps(_mm256_set1_ps(1.0f), e)));
    }
    for (; i < n; ++i) {
        const float v = x[i];
        x[i] = v / (1.0f + expf(factor * (v + 0.044715f * v * v * v)));
    }
}

// Reads x[0] unconditionally, so n must be at least 1; both softmax forms return before calling it
// otherwise.
float maximum(const float* x, int n) {
    float m = x[0];
    int i = 0;
    if (n >= 8) {
        __m256 best = _mm256_loadu_ps(x);
        for (i = 8; i + 8 <= n; i += 8) best = _mm256_max_ps(best, _mm256_loadu_ps(x + i));
        m = horizontalMax(best);
    }
    // Starts after the last full block, or at 0 when n is below 8. The strict comparison keeps the
    // earlier value on ties and skips a NaN in the tail.
    for (; i < n; ++i) m = x[i] > m ? x[i] : m;
    return m;
}

void scale(float* x, int n, float factor) {
    const __m256 f = _mm256_set1_ps(factor);
    int i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_loadu_ps(x + i), f));
    for (; i < n; ++i) x[i] *= factor;
}

// Polynomial exponential on full blocks, the platform's on the rest.
void softmax(float* x, int n) {
    if (n < 1) return;
    // Subtracting the maximum makes the largest exponent 0 and its exponential 1. For finite input
    // nothing overflows and the sum is at least 1, so the reciprocal below is finite.
    const float m = maximum(x, n);
    const __m256 mV = _mm256_set1_ps(m);
    __m256 acc = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), mV));
        _mm256_storeu_ps(x + i, e);
        acc = _mm256_add_ps(acc, e);
    }
    float sum = horizontalSum(acc);
    for (; i < n; ++i) {
        x[i] = expf(x[i] - m);
        sum += x[i];
    }
    scale(x, n, 1.0f / sum);
}

// The form for callers that ask for platform exponentials throughout. The sum runs in index order
// from 0 rather than as eight partial sums, so the total may round differently from softmax.
void softmaxPlatform(float* x, int n) {
    if (n < 1) return;
    const float m = maximum(x, n);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[i] = expf(x[i] - m);
        sum += x[i];
    }
    scale(x, n, 1.0f / sum);
}

void attendHeads(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                 int headDim, int heads, float scaleFactor, bool fastSoftmax, float* /*scores*/, float* out,
                 int outStride) {
    if (tokens < 1) return;
    // The wide form exists for the fast softmax only; with platform exponentials, or without an
    // active wide form, the code below does the work.
    if (const detail::WideFused* wide = fastSoftmax ? detail::wideFused() : nullptr) {
        wide->attendHeads(queries, keys, values, rowStride, tokens, headDim, heads, scaleFactor, out,
                          outStride);
        return;
    }
    // Rounds the tokens up to whole blocks of eight: 20 tokens give 3 blocks and score rows of 24
    // floats.
    const int blocks = (tokens + 7) / 8;
    const int scoreStride = blocks * 8;
    // Three separate slots, because the packed keys, scores and values are in use together. They
    // are sized once and refilled for every head. The casts widen the products before they can
    // overflow an int.
    float* keyT = detail::scratch(detail::Scratch::keyTranspose, static_cast<long>(blocks) * headDim * 8);
    float* scores = detail::scratch(detail::Scratch::scoreMatrix, static_cast<long>(tokens) * scoreStride);
    float* valuePack = detail::scratch(detail::Scratch::valuePack, static_cast<long>(tokens) * headDim);
    const __m256 scaleV = _mm256_set1_ps(scaleFactor);

    for (int h = 0; h < heads; ++h) {
        const int column = h * headDim;
        // Keys of this head in blocks of 8 tokens: [block][dim][lane].
        for (int b = 0; b < blocks; ++b) {
            for (int d = 0; d < headDim; ++d) {
                float* lane = keyT + (static_cast<long>(b) * headDim + d) * 8;
                for (int l = 0; l < 8; ++l) {
                    const int t = b * 8 + l;
                    // Lanes past the last token are zero, so nothing is read beyond the keys.
                    // Their scores land in the padding of the row, which the softmax does not
                    // touch.
                    lane[l] = t < tokens ? keys[static_cast<long>(t) * rowStride + column + d] : 0.0f;
                }
            }
        }
        // Packs this head's values back to back, so the weighting loops walk contiguous memory
        // instead of jumping rowStride floats per token.
        for (int t = 0; t < tokens; ++t)
            for (int k = 0; k < headDim; ++k)
                valuePack[static_cast<long>(t) * headDim + k] =
                    values[static_cast<long>(t) * rowStride + column + k];

        // The whole score matrix, eight scores per pass; four queries side by
        // side, so that their chains of multiply-adds overlap (each query's
        // own chain runs in the same order as alone).
        int j = 0;
        for (; j + 4 <= tokens; j += 4) {
            const float* query = queries + static_cast<long>(j) * rowStride + column;
            float* row = scores + static_cast<long>(j) * scoreStride;
            for (int b = 0; b < blocks; ++b) {
                const float* block = keyT + static_cast<long>(b) * headDim * 8;
                __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                                 _mm256_setzero_ps()};
                // Each step multiplies one query element by that dimension of eight keys. After
                // headDim steps every lane holds a complete dot product, with no horizontal sum
                // needed.
                for (int d = 0; d < headDim; ++d) {
                    const __m256 key = _mm256_loadu_ps(block + d * 8);
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q)
                        acc[q] = _mm256_fmadd_ps(_mm256_set1_ps(query[q * rowStride + d]), key, acc[q]);
                }
#pragma GCC unroll 4
                for (int q = 0; q < 4; ++q)
                    _mm256_storeu_ps(row + q * scoreStride + b * 8, _mm256_mul_ps(acc[q], scaleV));
            }
        }
        // Takes the one to three queries left over from the groups of four: with 22 tokens,
        // queries 20 and 21.
        for (; j < tokens; ++j) {
            const float* query = queries + static_cast<long>(j) * rowStride + column;
            float* row = scores + static_cast<long>(j) * scoreStride;
            for (int b = 0; b < blocks; ++b) {
                const float* block = keyT + static_cast<long>(b) * headDim * 8;
                __m256 acc = _mm256_setzero_ps();
                for (int d = 0; d < headDim; ++d)
                    acc = _mm256_fmadd_ps(_mm256_set1_ps(query[d]), _mm256_loadu_ps(block + d * 8), acc);
                _mm256_storeu_ps(row + b * 8, _mm256_mul_ps(acc, scaleV));
            }
        }
        // Passes tokens, not scoreStride, so the padding scores take no share of the weights.
        for (j = 0; j < tokens; ++j) {
            float* row = scores + static_cast<long>(j) * scoreStride;
            if (fastSoftmax)
                softmax(row, tokens);
            else
                softmaxPlatform(row, tokens);
        }

        // Weighted values, four queries side by side as above.
        for (j = 0; j + 4 <= tokens; j += 4) {
            const float* row = scores + static_cast<long>(j) * scoreStride;
            float* target = out + static_cast<long>(j) * outStride + column;
            for (int k = 0; k + 8 <= headDim; k += 8) {
                __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                                 _mm256_setzero_ps()};
                for (int t = 0; t < tokens; ++t) {
                    const __m256 value = _mm256_loadu_ps(valuePack + static_cast<long>(t) * headDim + k);
#pragma GCC unroll 4
                    for (int q = 0; q < 4; ++q)
                        acc[q] = _mm256_fmadd_ps(_mm256_set1_ps(row[q * scoreStride + t]), value, acc[q]);
                }
#pragma GCC unroll 4
                for (int q = 0; q < 4; ++q) _mm256_storeu_ps(target + q * outStride + k, acc[q]);
            }
            // Columns that do not fill a register: headDim 20 leaves columns 16 to 19. The fused
            // scalar step in token order rounds exactly as a vector lane would.
            for (int q = 0; q < 4; ++q) {
                const float* queryRow = row + q * scoreStride;
                float* queryTarget = target + q * outStride;
                for (int k = headDim / 8 * 8; k < headDim; ++k) {
                    float acc = 0.0f;
                    for (int t = 0; t < tokens; ++t)
                        acc = __builtin_fmaf(queryRow[t], valuePack[static_cast<long>(t) * headDim + k], acc);
                    queryTarget[k] = acc;
                }
            }
        }
        for (; j < tokens; ++j) {
            const float* row = scores + static_cast<long>(j) * scoreStride;
            float* target = out + static_cast<long>(j) * outStride + column;
            int k = 0;
            for (; k + 8 <= headDim; k += 8) {
                __m256 acc = _mm256_setzero_ps();
                for (int t = 0; t < tokens; ++t)
                    acc =
                        _mm256_fmadd_ps(_mm256_set1_ps(row[t]),
                                        _mm256_loadu_ps(valuePack + static_cast<long>(t) * headDim + k), acc);
                _mm256_storeu_ps(target + k, acc);
            }
            for (; k < headDim; ++k) {
                float acc = 0.0f;
                for (int t = 0; t < tokens; ++t)
                    acc = __builtin_fmaf(row[t], valuePack[static_cast<long>(t) * headDim + k], acc);
                target[k] = acc;
            }
        }
    }
}

// The entries are positional and must follow the member order of FloatTable. The GELU and softmax
// slots have the same type, so swapping them would still compile.
const FloatTable accurateTable = {dot, addScaled, addInto, layerNorm, erfGelu, softmax, attendHeads};
const FloatTable approximateTable = {dot, addScaled, addInto, layerNorm, tanhGelu, softmax, attendHeads};

}  // namespace

// The table has static storage, so the pointer stays valid for the whole process and the caller
// does not own it.
const FloatTable* avx2Table() {
    return &accurateTable;
}
const FloatTable* avx2FastGeluTable() {
    return &approximateTable;
}

}  // namespace quorvanite::model::floats

#else

namespace quorvanite::model::floats {
// Built without AVX2 and FMA, the accessors still exist so that callers link, and null tells them
// there is no such table.
const FloatTable* avx2Table() {
    return nullptr;
}
const FloatTable* avx2FastGeluTable() {
    return nullptr;
}
}  // namespace quorvanite::model::floats

#endif
