// The baseline table's GELU, attention, layer normalisation and addition on 8
// lanes (AVX2). They give the baseline's results to the last bit: each lane
// runs the operations of the scalar form in the same order, every
// multiplication and addition rounded on its own (this file is compiled
// without fused multiply-add and without contraction). Like the other
// instruction-set files, this one defines only functions of its own.
#include "network/floats.hpp"

#if defined(__AVX2__)

#include <immintrin.h>

namespace quorvanite::model::floats::detail {
namespace {

// Lanes 0 .. count - 1 all ones (count clamped to 0 .. 8).
inline __m256i firstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

inline __m256 load(const float* x, int count) {
    return count >= 8 ? _mm256_loadu_ps(x) : _mm256_maskload_ps(x, firstLanes(count));
}

inline void store(float* x, int count, __m256 v) {
    if (count >= 8)
        _mm256_storeu_ps(x, v);
    else
        _mm256_maskstore_ps(x, firstLanes(count), v);
}

// entry[index] and entry[index + 1] of eight lanes. Each pair is one 64-bit
// load: eight such loads and a transpose cost less here than two gathers of
// eight single floats.
inline void entryPairs(const float* entry, __m256i index, __m256& here, __m256& next) {
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    __m128i pairs[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(entry + at[2 * k]));
        pairs[k] = _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(entry + at[2 * k + 1])));
    }
    // low: pairs of lanes 0, 1 | 4, 5; high: lanes 2, 3 | 6, 7 (128-bit halves).
    const __m256 low = _mm256_castsi256_ps(_mm256_set_m128i(pairs[2], pairs[0]));
    const __m256 high = _mm256_castsi256_ps(_mm256_set_m128i(pairs[3], pairs[1]));
    here = _mm256_shuffle_ps(low, high, 0x88);
    next = _mm256_shuffle_ps(low, high, 0xDD);
}

// The interpolated GELU: v <= -8 gives 0, v >= 8 or NaN gives v, otherwise
// t = (v + 8) x 256, i = t truncated, entry[i] + (t - i) x (entry[i + 1] - entry[i]).
// Lanes outside read entry 0 and are replaced afterwards.
void gelu(float* x, int n, const float* entry) {
    const __m256 low = _mm256_set1_ps(-8.0f);
    const __m256 high = _mm256_set1_ps(8.0f);
    const __m256 steps = _mm256_set1_ps(256.0f);
    for (int i = 0; i < n; i += 8) {
        const __m256 v = load(x + i, n - i);
        const __m256 zero = _mm256_cmp_ps(v, low, _CMP_LE_OQ);
        const __m256 unchanged =
            _mm256_or_ps(_mm256_cmp_ps(v, high, _CMP_GE_OQ), _mm256_cmp_ps(v, v, _CMP_UNORD_Q));
        const __m256 inside =
            _mm256_andnot_ps(_mm256_or_ps(zero, unchanged), _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        const __m256 t = _mm256_and_ps(_mm256_mul_ps(_mm256_add_ps(v, high), steps), inside);
        const __m256i index = _mm256_cvttps_epi32(t);
        __m256 here;
        __m256 next;
        entryPairs(entry, index, here, next);
        const __m256 fraction = _mm256_sub_ps(t, _mm256_cvtepi32_ps(index));
        const __m256 interpolated = _mm256_add_ps(here, _mm256_mul_ps(fraction, _mm256_sub_ps(next, here)));
        const __m256 result = _mm256_or_ps(_mm256_and_ps(inside, interpolated), _mm256_and_ps(unchanged, v));
        store(x + i, n - i, result);
    }
}

// The baseline's polynomial exponential of 8 values; lanes whose argument
// needs its overflow or NaN handling take the scalar form.
inline __m256 polynomialExp8(__m256 shifted) {
    const __m256 x = _mm256_max_ps(_mm256_set1_ps(-87.0f), shifted);  // keeps NaN, like the scalar clamp
    const __m256 t = _mm256_mul_ps(x, _mm256_set1_ps(1.442695f));
    const int ordinary = _mm256_movemask_ps(_mm256_cmp_ps(t, _mm256_set1_ps(127.0f), _CMP_LT_OQ));
    const __m256i whole = _mm256_cvtps_epi32(t);
    const __m256 n = _mm256_cvtepi32_ps(whole);
    const __m256 r = _mm256_sub_ps(x, _mm256_mul_ps(n, _mm256_set1_ps(0.6931472f)));
    __m256 p = _mm256_add_ps(_mm256_set1_ps(0.008333334f), _mm256_mul_ps(r, _mm256_set1_ps(0.0013888889f)));
    p = _mm256_add_ps(_mm256_set1_ps(0.041666668f), _mm256_mul_ps(r, p));
    p = _mm256_add_ps(_mm256_set1_ps(0.16666667f), _mm256_mul_ps(r, p));
    p = _mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(r, p));
    p = _mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(r, p));
    p = _mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(r, p));
    const __m256 power =
        _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(whole, _mm256_set1_epi32(127)), 23));
    __m256 result = _mm256_mul_ps(p, power);
    if (ordinary != 0xFF) {
        alignas(32) float in[8];
        alignas(32) float out[8];
        _mm256_store_ps(in, shifted);
        _mm256_store_ps(out, result);
        for (int k = 0; k < 8; ++k)
            if (((ordinary >> k) & 1) == 0) out[k] = polynomialExp(in[k]);
        result = _mm256_load_ps(out);
    }
    return result;
}

// Transposes 8 rows of 8 floats in registers: afterwards v[c] holds column c
// of the 8 rows.
inline void transpose8(__m256 (&v)[8]) {
    __m256 t[8];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_ps(v[2 * i], v[2 * i + 1]);
    }
    // u[...], 128-bit lane L: column 4L + j of rows 4i .. 4i + 3.
    __m256 u[8];
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0x44);
        u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i], t[4 * i + 2], 0xEE);
        u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0x44);
        u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0xEE);
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        v[j] = _mm256_permute2f128_ps(u[j], u[4 + j], 0x20);
        v[4 + j] = _mm256_permute2f128_ps(u[j], u[4 + j], 0x31);
    }
}

// columns[i][lane] = row `lane`, column i, for up to 8 rows of n values
// whose starts lie rowStride floats apart.
void transposeRows(const float* x, int rows, int n, long rowStride, float* columns) {
    for (int i = 0; i < n; i += 8) {
        __m256 block[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            block[r] = r < rows ? load(x + r * rowStride + i, n - i) : _mm256_setzero_ps();
        transpose8(block);
        const int filled = n - i < 8 ? n - i : 8;
#pragma GCC unroll 8
        for (int c = 0; c < 8; ++c)
            if (c < filled) _mm256_storeu_ps(columns + static_cast<long>(i + c) * 8, block[c]);
    }
}

// queryT[k][lane] = query (first + lane), column k, for the `count` queries
// of a block; the lanes past `count` read as zero. Transposed in registers:
// a gather per column cost more.
void gatherQueries(const float* queries, int rowStride, int headDim, int column, int first, int count,
                   float* queryT) {
    transposeRows(queries + static_cast<long>(first) * rowStride + column, count, headDim, rowStride, queryT);
}

// Attention for up to 8 query tokens starting at `first`, one query per lane
// while scoring and normalising (so each lane's sums run in token order as in
// the scalar form), then one head column per lane for the weighted values.
void attendBlock(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                 int headDim, int column, int first, float scale, float* queryT, float* scores, float* out,
                 int outStride) {
    const int count = tokens - first < 8 ? tokens - first : 8;
    gatherQueries(queries, rowStride, headDim, column, first, count, queryT);

    // scores[t][lane] = (sum over k from 0 of query_k x key_k) x scale, four
    // tokens at a time so that four chains of additions overlap.
    const __m256 scaleV = _mm256_set1_ps(scale);
    int t = 0;
    for (; t + 4 <= tokens; t += 4) {
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m256 sum0 = _mm256_setzero_ps();
        __m256 sum1 = _mm256_setzero_ps();
        __m256 sum2 = _mm256_setzero_ps();
        __m256 sum3 = _mm256_setzero_ps();
        for (int k = 0; k < headDim; ++k) {
            const __m256 query = _mm256_loadu_ps(queryT + k * 8);
            sum0 = _mm256_add_ps(sum0, _mm256_mul_ps(query, _mm256_set1_ps(key[k])));
            sum1 = _mm256_add_ps(sum1, _mm256_mul_ps(query, _mm256_set1_ps(key[rowStride + k])));
            sum2 = _mm256_add_ps(sum2, _mm256_mul_ps(query, _mm256_set1_ps(key[2 * rowStride + k])));
            sum3 = _mm256_add_ps(sum3, _mm256_mul_ps(query, _mm256_set1_ps(key[3 * rowStride + k])));
        }
        _mm256_storeu_ps(scores + t * 8, _mm256_mul_ps(sum0, scaleV));
        _mm256_storeu_ps(scores + (t + 1) * 8, _mm256_mul_ps(sum1, scaleV));
        _mm256_storeu_ps(scores + (t + 2) * 8, _mm256_mul_ps(sum2, scaleV));
        _mm256_storeu_ps(scores + (t + 3) * 8, _mm256_mul_ps(sum3, scaleV));
    }
    for (; t < tokens; ++t) {
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < headDim; ++k)
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(queryT + k * 8), _mm256_set1_ps(key[k])));
        _mm256_storeu_ps(scores + t * 8, _mm256_mul_ps(sum, scaleV));
    }

    // Softmax down each lane: first-wins maximum, exponentials, sum in token
    // order from 0, one reciprocal.
    __m256 largest = _mm256_loadu_ps(scores);
    for (int u = 1; u < tokens; ++u) {
        const __m256 value = _mm256_loadu_ps(scores + u * 8);
        largest = _mm256_blendv_ps(largest, value, _mm256_cmp_ps(value, largest, _CMP_GT_OQ));
    }
    for (int u = 0; u < tokens; ++u)
        _mm256_storeu_ps(scores + u * 8,
                         polynomialExp8(_mm256_sub_ps(_mm256_loadu_ps(scores + u * 8), largest)));
    __m256 total = _mm256_setzero_ps();
    for (int u = 0; u < tokens; ++u) total = _mm256_add_ps(total, _mm256_loadu_ps(scores + u * 8));
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), total);
    for (int u = 0; u < tokens; ++u)
        _mm256_storeu_ps(scores + u * 8, _mm256_mul_ps(_mm256_loadu_ps(scores + u * 8), inverse));

    // out[j][k] = sum over t from 0 of weight_t x value_t[k], four queries at
    // a time.
    for (int k = 0; k < headDim; k += 8) {
        const int columns = headDim - k;
        const float* value = values + column + k;
        int lane = 0;
        for (; lane + 4 <= count; lane += 4) {
            __m256 sum0 = _mm256_setzero_ps();
            __m256 sum1 = _mm256_setzero_ps();
            __m256 sum2 = _mm256_setzero_ps();
            __m256 sum3 = _mm256_setzero_ps();
            for (int u = 0; u < tokens; ++u) {
                const __m256 row = load(value + static_cast<long>(u) * rowStride, columns);
                const float* weight = scores + u * 8 + lane;
                sum0 = _mm256_add_ps(sum0, _mm256_mul_ps(_mm256_set1_ps(weight[0]), row));
                sum1 = _mm256_add_ps(sum1, _mm256_mul_ps(_mm256_set1_ps(weight[1]), row));
                sum2 = _mm256_add_ps(sum2, _mm256_mul_ps(_mm256_set1_ps(weight[2]), row));
                sum3 = _mm256_add_ps(sum3, _mm256_mul_ps(_mm256_set1_ps(weight[3]), row));
            }
            float* target = out + static_cast<long>(first + lane) * outStride + column + k;
            store(target, columns, sum0);
            store(target + outStride, columns, sum1);
            store(target + 2 * static_cast<long>(outStride), columns, sum2);
            store(target + 3 * static_cast<long>(outStride), columns, sum3);
        }
        for (; lane < count; ++lane) {
            __m256 sum = _mm256_setzero_ps();
            for (int u = 0; u < tokens; ++u)
                sum = _mm256_add_ps(sum,
                                    _mm256_mul_ps(_mm256_set1_ps(scores[u * 8 + lane]),
                                                  load(value + static_cast<long>(u) * rowStride, columns)));
            store(out + static_cast<long>(first + lane) * outStride + column + k, columns, sum);
        }
    }
}

// Every head's attention for the queries from `from` on.
void attendFrom(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                int headDim, int heads, float scale, float* out, int outStride, int from) {
    if (tokens < 1 || headDim < 1) return;
    float* queryT = scratch(Scratch::keyTranspose, static_cast<std::int64_t>(headDim) * 8);
    float* scores = scratch(Scratch::scoreMatrix, static_cast<std::int64_t>(tokens) * 8);
    for (int h = 0; h < heads; ++h)
        for (int first = from; first < tokens; first += 8)
            attendBlock(queries, keys, values, rowStride, tokens, headDim, h * headDim, first, scale, queryT,
                        scores, out, outStride);
}

void attendHeads(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                 int headDim, int heads, float scale, float* out, int outStride) {
    attendFrom(queries, keys, values, rowStride, tokens, headDim, heads, scale, out, outStride, 0);
}


// Layer normalisation of Blocks blocks of 8 rows, one row per lane, each lane
// adding its row's values in column order as the scalar form does; the
// blocks' chains of additions run side by side.
template <int Blocks>
void layerNormBlocks(const float* x, int rows, int n, const float* gamma, const float* beta, float* out,
                     const float* columns) {
    const __m256 count = _mm256_set1_ps(static_cast<float>(n));
    const long blockColumns = static_cast<long>(n) * 8;
    __m256 mean[Blocks];
    __m256 squares[Blocks];
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) mean[b] = _mm256_setzero_ps();
    for (int i = 0; i < n; ++i)
#pragma GCC unroll 4
        for (int b = 0; b < Blocks; ++b)
            mean[b] = _mm256_add_ps(mean[b], _mm256_loadu_ps(columns + b * blockColumns + i * 8));
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) {
        mean[b] = _mm256_div_ps(mean[b], count);
        squares[b] = _mm256_setzero_ps();
    }
    for (int i = 0; i < n; ++i)
#pragma GCC unroll 4
        for (int b = 0; b < Blocks; ++b) {
            const __m256 d = _mm256_sub_ps(_mm256_loadu_ps(columns + b * blockColumns + i * 8), mean[b]);
            squares[b] = _mm256_add_ps(squares[b], _mm256_mul_ps(d, d));
        }
    alignas(32) float means[Blocks * 8];
    alignas(32) float inverses[Blocks * 8];
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) {
        const __m256 variance = _mm256_div_ps(squares[b], count);
        const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(1.0f),
                                             _mm256_sqrt_ps(_mm256_add_ps(variance, _mm256_set1_ps(1e-5f))));
        _mm256_store_ps(means + b * 8, mean[b]);
        _mm256_store_ps(inverses + b * 8, inverse);
    }
    const int last = rows < Blocks * 8 ? rows : Blocks * 8;
    for (int r = 0; r < last; ++r) {
        const float* source = x + static_cast<long>(r) * n;
        float* target = out + static_cast<long>(r) * n;
        const __m256 rowMean = _mm256_set1_ps(means[r]);
        const __m256 rowInverse = _mm256_set1_ps(inverses[r]);
        for (int i = 0; i < n; i += 8) {
            const __m256 centred = _mm256_mul_ps(_mm256_sub_ps(load(source + i, n - i), rowMean), rowInverse);
            store(target + i, n - i,
                  _mm256_add_ps(_mm256_mul_ps(centred, load(gamma + i, n - i)), load(beta + i, n - i)));
        }
    }
}

void layerNormRows(const float* x, int rows, int n, const float* gamma, const float* beta, float* out) {
    if (n < 1 || rows < 1) return;
    const int blocks = (rows + 7) / 8;
    const long blockColumns = static_cast<long>(n) * 8;
    float* columns = scratch(Scratch::valuePack, blocks * blockColumns);
    for (int b = 0; b < blocks; ++b)
        transposeRows(x + b * blockColumns, rows - 8 * b < 8 ? rows - 8 * b : 8, n, n,
                      columns + b * blockColumns);
    for (int b = 0; b < blocks; b += 4) {
        const float* source = x + b * blockColumns;
        float* target = out + b * blockColumns;
        const float* blockColumnsAt = columns + b * blockColumns;
        const int left = rows - 8 * b;
        switch (blocks - b) {
            case 1:
                layerNormBlocks<1>(source, left, n, gamma, beta, target, blockColumnsAt);
                break;
            case 2:
                layerNormBlocks<2>(source, left, n, gamma, beta, target, blockColumnsAt);
                break;
            case 3:
                layerNormBlocks<3>(source, left, n, gamma, beta, target, blockColumnsAt);
                break;
            default:
                layerNormBlocks<4>(source, left, n, gamma, beta, target, blockColumnsAt);
                break;
        }
    }
}

void addInto(float* dst, const float* src, int n) {
    for (int i = 0; i < n; i += 8)
        store(dst + i, n - i, _mm256_add_ps(load(dst + i, n - i), load(src + i, n - i)));
}

}  // namespace

extern const WideBaseline avx2Baseline = {&gelu, &attendHeads, &layerNormRows, &addInto};
extern const QueryAttention avx2QueryAttention = {&attendFrom};

}  // namespace quorvanite::model::floats::detail

#else

namespace quorvanite::model::floats::detail {
extern const WideBaseline avx2Baseline = {nullptr, nullptr, nullptr, nullptr};
extern const QueryAttention avx2QueryAttention = {nullptr};
}

#endif
