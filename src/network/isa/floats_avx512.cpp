// The baseline table's GELU, attention, layer normalisation and addition on 16 lanes
// (AVX-512). They give the baseline's results to the last bit: each lane runs
// the operations of the scalar form in the same order, with every
// multiplication and addition rounded on its own (explicit rounding
// intrinsics, which the compiler never fuses into a multiply-add). Like the
// other instruction-set files, this one defines only functions of its own.
#include "network/floats.hpp"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)

#include <immintrin.h>
#include <math.h>

namespace quorvanite::model::floats::detail {
namespace {

// Gives the 16-lane forms of GELU, attention, row-wise layer normalisation and addition, published
// as two structs of function pointers that are null in a build without the instruction sets. Two
// kinds of arithmetic sit side by side: the baseline forms round every product and sum separately,
// while the fused attention repeats the multiply-adds of the AVX2 tables; mixing them would change
// last bits. Attention and layer normalisation first transpose up to 16 rows, so that a lane
// follows one query or row in its scalar order. Working arrays come from the thread-local scratch
// slots, and partial registers are handled with lane masks.
constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
constexpr __mmask16 all = 0xFFFF;

// Sets the lowest `count` bits: 5 gives binary 11111. The early branch for 16 and above also keeps
// the shift below the width of the integer. Callers pass a remaining length of at least 1; a
// negative count would be an undefined shift.
inline __mmask16 firstLanes(int count) {
    return count >= 16 ? all : static_cast<__mmask16>((1u << count) - 1u);
}

// Merge-masked over all lanes with an operand as the merge source: zeroing
// masks cost a pass of their own on some processors, and GCC's unmasked
// forms pass an undefined vector as that source.
inline __m512 add(__m512 a, __m512 b) {
    return _mm512_mask_add_round_ps(a, all, a, b, nearest);
}
inline __m512 sub(__m512 a, __m512 b) {
    return _mm512_mask_sub_round_ps(a, all, a, b, nearest);
}
inline __m512 mul(__m512 a, __m512 b) {
    return _mm512_mask_mul_round_ps(a, all, a, b, nearest);
}

// The interpolated GELU: v <= -8 gives 0, v >= 8 or NaN gives v, otherwise
// t = (v + 8) x 256, i = t truncated, entry[i] + (t - i) x (entry[i + 1] - entry[i]).
void gelu(float* x, int n, const float* entry) {
    const __m512 low = _mm512_set1_ps(-8.0f);
    const __m512 high = _mm512_set1_ps(8.0f);
    const __m512 steps = _mm512_set1_ps(256.0f);
    // Index lists for the two-source permute: 0 to 15 select from the first register and 16 to 31
    // from the second. Even positions hold entry i and odd positions entry i + 1.
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = firstLanes(n - i);
        // Lanes past n load as zero without touching memory. They are also left out of `inside`,
        // so they neither gather nor store.
        const __m512 v = _mm512_maskz_loadu_ps(lanes, x + i);
        const __mmask16 zero = _mm512_cmp_ps_mask(v, low, _CMP_LE_OQ);
        // The ordered comparisons are false for NaN, so NaN needs the unordered test of v against
        // itself to pass through unchanged.
        const __mmask16 unchanged =
            _mm512_cmp_ps_mask(v, high, _CMP_GE_OQ) | _mm512_cmp_ps_mask(v, v, _CMP_UNORD_Q);
        // Limits the gathers to lanes with a usable index. The largest float below 8 rounds up to
        // 16 in v + 8, so t can reach 4096 and entries 4096 and 4097 are then read; the table has
        // to extend that far.
        const __mmask16 inside = static_cast<__mmask16>(lanes & ~(zero | unchanged));
        const __m512 t = mul(add(v, high), steps);
        // Truncation equals rounding down here because t is positive in the lanes that count. For
        // v = 1.001, t is about 2304.256, the index 2304 and the fraction 0.256. The other lanes
        // may hold meaningless indices, which the mask discards.
        const __m512i index = _mm512_mask_cvttps_epi32(_mm512_castps_si512(t), all, t);
        // Entries i and i + 1 side by side: one 64-bit gather element per lane.
        const __m512i lowPairs =
            _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), static_cast<__mmask8>(inside),
                                        _mm512_maskz_extracti64x4_epi64(0xF, index, 0), entry, 4);
        // The scale of 4 steps in floats while each element is 8 bytes wide, so one gather fetches
        // entry[i] and entry[i + 1] together. The upper half of the mask belongs to lanes 8 to 15.
        const __m512i highPairs =
            _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), static_cast<__mmask8>(inside >> 8),
                                        _mm512_maskz_extracti64x4_epi64(0xF, index, 1), entry, 4);
        const __m512 here =
            _mm512_permutex2var_ps(_mm512_castsi512_ps(lowPairs), evens, _mm512_castsi512_ps(highPairs));
        const __m512 next =
            _mm512_permutex2var_ps(_mm512_castsi512_ps(lowPairs), odds, _mm512_castsi512_ps(highPairs));
        const __m512 fraction = sub(t, _mm512_mask_cvtepi32_ps(t, all, index));
        const __m512 interpolated = add(here, mul(fraction, sub(next, here)));
        // Lanes at or below -8 are left at the zero from this masked move; the next line fills in
        // the interpolated ones.
        __m512 result = _mm512_maskz_mov_ps(unchanged, v);
        result = _mm512_mask_mov_ps(result, inside, interpolated);
        _mm512_mask_storeu_ps(x + i, lanes, result);
    }
}

// The baseline's polynomial exponential of 16 values; lanes whose argument
// needs its overflow or NaN handling take the scalar form.
inline __m512 polynomialExp16(__m512 shifted) {
    // max returns its second operand for a NaN, so with the argument second a NaN is still visible
    // to the test below. At -87, t is about -125.5 and rounds to -126, exponent field 1, so the
    // power stays a normal number.
    const __m512 x = _mm512_maskz_max_ps(all, _mm512_set1_ps(-87.0f), shifted);
    const __m512 t = mul(x, _mm512_set1_ps(1.442695f));
    // Where t stays below 127 the rounded exponent is at most 127 and the field at most 254, a
    // finite power. The ordered comparison is also false for NaN, which sends those lanes to the
    // scalar form.
    const __mmask16 ordinary = _mm512_cmp_ps_mask(t, _mm512_set1_ps(127.0f), _CMP_LT_OQ);
    const __m512i whole = _mm512_maskz_cvtps_epi32(all, t);
    const __m512 n = _mm512_maskz_cvtepi32_ps(all, whole);
    // Product and difference are rounded separately. A fused step here would give another
    // remainder and break the match with the scalar result.
    const __m512 r = sub(x, mul(n, _mm512_set1_ps(0.6931472f)));
    __m512 p = add(_mm512_set1_ps(0.008333334f), mul(r, _mm512_set1_ps(0.0013888889f)));
    p = add(_mm512_set1_ps(0.041666668f), mul(r, p));
    p = add(_mm512_set1_ps(0.16666667f), mul(r, p));
    p = add(_mm512_set1_ps(0.5f), mul(r, p));
    p = add(_mm512_set1_ps(1.0f), mul(r, p));
    p = add(_mm512_set1_ps(1.0f), mul(r, p));
    // Builds 2^whole directly in the exponent bits: whole = 1 gives field 128, which is 2.0.
    const __m512 power = _mm512_castsi512_ps(
        _mm512_maskz_slli_epi32(all, _mm512_add_epi32(whole, _mm512_set1_epi32(127)), 23));
    __m512 result = mul(p, power);
    // Replaces just the lanes that need it, starting from the unclamped argument. In attention the
    // arguments are scores minus their maximum, hence at most 0, so only a NaN leads here.
    if (ordinary != all) {
        alignas(64) float in[16];
        alignas(64) float out[16];
        _mm512_store_ps(in, shifted);
        _mm512_store_ps(out, result);
        for (int k = 0; k < 16; ++k)
            if (((ordinary >> k) & 1) == 0) out[k] = polynomialExp(in[k]);
        result = _mm512_load_ps(out);
    }
    return result;
}

// Transposes 16 rows of 16 floats in registers: afterwards v[c] holds
// column c of the 16 rows.
inline void transpose16(__m512 (&v)[16]) {
    // Works in three stages: interleave single floats of neighbouring rows, then pairs of floats,
    // then whole 128-bit lanes. Each stage doubles the number of rows gathered in a lane or
    // register.
    __m512 t[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        // Within each 128-bit lane, the low form interleaves the first two columns of rows 2i and
        // 2i + 1, and the high form the last two.
        t[2 * i] = _mm512_maskz_unpacklo_ps(all, v[2 * i], v[2 * i + 1]);
        t[2 * i + 1] = _mm512_maskz_unpackhi_ps(all, v[2 * i], v[2 * i + 1]);
    }
    const auto pairs = [](__m512 a, __m512 b, bool high) {
        const __m512d x = _mm512_castps_pd(a);
        const __m512d y = _mm512_castps_pd(b);
        return _mm512_castpd_ps(high ? _mm512_maskz_unpackhi_pd(0xFF, x, y)
                                     : _mm512_maskz_unpacklo_pd(0xFF, x, y));
    };
    // u[4i + j], 128-bit lane L: column 4L + j of rows 4i .. 4i + 3.
    __m512 u[16];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        u[4 * i] = pairs(t[4 * i], t[4 * i + 2], false);
        u[4 * i + 1] = pairs(t[4 * i], t[4 * i + 2], true);
        u[4 * i + 2] = pairs(t[4 * i + 1], t[4 * i + 3], false);
        u[4 * i + 3] = pairs(t[4 * i + 1], t[4 * i + 3], true);
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        // 0x44 takes 128-bit lanes 0 and 1 of both sources and 0xEE lanes 2 and 3, which joins
        // rows 0 to 7 here and rows 8 to 15 in the next pair.
        const __m512 abLow = _mm512_maskz_shuffle_f32x4(all, u[j], u[4 + j], 0x44);
        const __m512 abHigh = _mm512_maskz_shuffle_f32x4(all, u[j], u[4 + j], 0xEE);
        const __m512 cdLow = _mm512_maskz_shuffle_f32x4(all, u[8 + j], u[12 + j], 0x44);
        const __m512 cdHigh = _mm512_maskz_shuffle_f32x4(all, u[8 + j], u[12 + j], 0xEE);
        // 0x88 picks lanes 0 and 2 of both sources, 0xDD lanes 1 and 3. v[j] thus collects lane 0
        // of u[j], u[4 + j], u[8 + j] and u[12 + j]: column j of rows 0 to 15 in order.
        v[j] = _mm512_maskz_shuffle_f32x4(all, abLow, cdLow, 0x88);
        v[4 + j] = _mm512_maskz_shuffle_f32x4(all, abLow, cdLow, 0xDD);
        v[8 + j] = _mm512_maskz_shuffle_f32x4(all, abHigh, cdHigh, 0x88);
        v[12 + j] = _mm512_maskz_shuffle_f32x4(all, abHigh, cdHigh, 0xDD);
    }
}

// columns[i][lane] = row `lane`, column i, for up to 16 rows of n values
// whose starts lie rowStride floats apart.
void transposeRows(const float* x, int rows, int n, long rowStride, float* columns) {
    // Goes through the rows in tiles of 16 columns. For n = 20 the second tile loads 4 columns
    // under a mask and stores columns 16 to 19.
    for (int i = 0; i < n; i += 16) {
        const __mmask16 part = firstLanes(n - i);
        __m512 block[16];
#pragma GCC unroll 16
        // Rows that do not exist become zero vectors and are not read, so fewer than 16 rows are
        // fine. Their lanes then carry harmless zeros through the later sums.
        for (int r = 0; r < 16; ++r)
            block[r] = r < rows ? _mm512_maskz_loadu_ps(part, x + r * rowStride + i) : _mm512_setzero_ps();
        transpose16(block);
        const int filled = n - i < 16 ? n - i : 16;
#pragma GCC unroll 16
        // Stores only columns that exist, so `columns` needs exactly n x 16 floats. A tile's
        // unused columns would otherwise run past its end.
        for (int c = 0; c < 16; ++c)
            if (c < filled) _mm512_storeu_ps(columns + static_cast<long>(i + c) * 16, block[c]);
    }
}

// queryT[k][lane] = query (first + lane), column k, for the `count` queries
// of a block; the lanes past `count` read as zero. Transposed in registers:
// a gather per column cost more.
void gatherQueries(const float* queries, int rowStride, int headDim, int column, int first, int count,
                   float* queryT) {
    transposeRows(queries + static_cast<long>(first) * rowStride + column, count, headDim, rowStride, queryT);
}

// Attention for up to 16 query tokens starting at `first`, one query per lane
// while scoring and normalising (so each lane's sums run in token order as in
// the scalar form), then one head column per lane for the weighted values.
void attendBlock(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                 int headDim, int column, int first, float scale, float* queryT, float* scores, float* out,
                 int outStride) {
    // The last block may hold fewer than 16 queries. Its spare lanes are computed along with the
    // rest but not written to the output.
    const int count = tokens - first < 16 ? tokens - first : 16;
    gatherQueries(queries, rowStride, headDim, column, first, count, queryT);

    // scores[t][lane] = (sum over k from 0 of query_k x key_k) x scale, four
    // tokens at a time so that four chains of additions overlap.
    const __m512 scaleV = _mm512_set1_ps(scale);
    int t = 0;
    for (; t + 4 <= tokens; t += 4) {
        // Keys are read in place from their strided rows. Only the queries are transposed, since
        // each key value is broadcast against 16 queries at once.
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m512 sum0 = _mm512_setzero_ps();
        __m512 sum1 = _mm512_setzero_ps();
        __m512 sum2 = _mm512_setzero_ps();
        __m512 sum3 = _mm512_setzero_ps();
        for (int k = 0; k < headDim; ++k) {
            const __m512 query = _mm512_loadu_ps(queryT + k * 16);
            sum0 = add(sum0, mul(query, _mm512_set1_ps(key[k])));
            sum1 = add(sum1, mul(query, _mm512_set1_ps(key[rowStride + k])));
            sum2 = add(sum2, mul(query, _mm512_set1_ps(key[2 * rowStride + k])));
            sum3 = add(sum3, mul(query, _mm512_set1_ps(key[3 * rowStride + k])));
        }
        _mm512_storeu_ps(scores + t * 16, mul(sum0, scaleV));
        _mm512_storeu_ps(scores + (t + 1) * 16, mul(sum1, scaleV));
        _mm512_storeu_ps(scores + (t + 2) * 16, mul(sum2, scaleV));
        _mm512_storeu_ps(scores + (t + 3) * 16, mul(sum3, scaleV));
    }
    // The one to three tokens left after the groups of four, with the same order of operations and
    // therefore the same rounding.
    for (; t < tokens; ++t) {
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m512 sum = _mm512_setzero_ps();
        for (int k = 0; k < headDim; ++k)
            sum = add(sum, mul(_mm512_loadu_ps(queryT + k * 16), _mm512_set1_ps(key[k])));
        _mm512_storeu_ps(scores + t * 16, mul(sum, scaleV));
    }

    // Softmax down each lane: first-wins maximum, exponentials, sum in token
    // order from 0, one reciprocal.
    __m512 largest = _mm512_loadu_ps(scores);
    for (int t = 1; t < tokens; ++t) {
        const __m512 value = _mm512_loadu_ps(scores + t * 16);
        // Strictly greater, so the earlier score stays on ties. A NaN score does not replace the
        // maximum, but a NaN in token 0 stays there, as no comparison with it is true.
        largest = _mm512_mask_mov_ps(largest, _mm512_cmp_ps_mask(value, largest, _CMP_GT_OQ), value);
    }
    // The maximum is subtracted before the exponential, so for finite scores the largest weight is
    // 1 before scaling and the total cannot be zero.
    for (int t = 0; t < tokens; ++t)
        _mm512_storeu_ps(scores + t * 16, polynomialExp16(sub(_mm512_loadu_ps(scores + t * 16), largest)));
    __m512 total = _mm512_setzero_ps();
    // Adds strictly token by token. Partial sums would be faster but round differently from the
    // scalar loop.
    for (int t = 0; t < tokens; ++t) total = add(total, _mm512_loadu_ps(scores + t * 16));
    // One division per lane, then multiplications by the reciprocal. Dividing every weight by the
    // total instead could change its last bit.
    const __m512 inverse = _mm512_maskz_div_round_ps(all, _mm512_set1_ps(1.0f), total, nearest);
    for (int t = 0; t < tokens; ++t)
        _mm512_storeu_ps(scores + t * 16, mul(_mm512_loadu_ps(scores + t * 16), inverse));

    // out[j][k] = sum over t from 0 of weight_t x value_t[k], four queries at
    // a time.
    for (int k = 0; k < headDim; k += 16) {
        // Columns left in this head: for headDim 20 the second pass uses 4 lanes. The mask also
        // keeps the stores below from spilling into the next head's columns, which lie right
        // behind in the same output row.
        const __mmask16 columns = firstLanes(headDim - k);
        const float* value = values + column + k;
        int lane = 0;
        for (; lane + 4 <= count; lane += 4) {
            __m512 sum0 = _mm512_setzero_ps();
            __m512 sum1 = _mm512_setzero_ps();
            __m512 sum2 = _mm512_setzero_ps();
            __m512 sum3 = _mm512_setzero_ps();
            for (int u = 0; u < tokens; ++u) {
                const __m512 row = _mm512_maskz_loadu_ps(columns, value + static_cast<long>(u) * rowStride);
                // The weights of four neighbouring queries for token u lie next to each other,
                // because the scores are stored as 16 lanes per token.
                const float* weight = scores + u * 16 + lane;
                sum0 = add(sum0, mul(_mm512_set1_ps(weight[0]), row));
                sum1 = add(sum1, mul(_mm512_set1_ps(weight[1]), row));
                sum2 = add(sum2, mul(_mm512_set1_ps(weight[2]), row));
                sum3 = add(sum3, mul(_mm512_set1_ps(weight[3]), row));
            }
            float* target = out + static_cast<long>(first + lane) * outStride + column + k;
            _mm512_mask_storeu_ps(target, columns, sum0);
            _mm512_mask_storeu_ps(target + outStride, columns, sum1);
            _mm512_mask_storeu_ps(target + 2 * static_cast<long>(outStride), columns, sum2);
            _mm512_mask_storeu_ps(target + 3 * static_cast<long>(outStride), columns, sum3);
        }
        // Queries left over from the groups of four; a block of 13 queries handles lane 12 here.
        for (; lane < count; ++lane) {
            __m512 sum = _mm512_setzero_ps();
            for (int u = 0; u < tokens; ++u)
                sum = add(sum, mul(_mm512_set1_ps(scores[u * 16 + lane]),
                                   _mm512_maskz_loadu_ps(columns, value + static_cast<long>(u) * rowStride)));
            _mm512_mask_storeu_ps(out + static_cast<long>(first + lane) * outStride + column + k, columns,
                                  sum);
        }
    }
}


// Layer normalisation of Blocks blocks of 16 rows, one row per lane, each
// lane adding its row's values in column order as the scalar form does; the
// blocks' chains of additions run side by side.
template <int Blocks>
void layerNormBlocks(const float* x, int rows, int n, const float* gamma, const float* beta, float* out,
                     const float* columns) {
    // The divisor is the number of columns n, not the number of rows, since every lane normalises
    // its own row.
    const __m512 count = _mm512_set1_ps(static_cast<float>(n));
    const long blockColumns = static_cast<long>(n) * 16;
    __m512 mean[Blocks];
    __m512 squares[Blocks];
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) mean[b] = _mm512_setzero_ps();
    for (int i = 0; i < n; ++i)
#pragma GCC unroll 4
        for (int b = 0; b < Blocks; ++b)
            mean[b] = add(mean[b], _mm512_loadu_ps(columns + b * blockColumns + i * 16));
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) {
        // The sums become means before the second pass starts, because the squared deviations need
        // the finished mean of each row.
        mean[b] = _mm512_maskz_div_round_ps(all, mean[b], count, nearest);
        squares[b] = _mm512_setzero_ps();
    }
    for (int i = 0; i < n; ++i)
#pragma GCC unroll 4
        for (int b = 0; b < Blocks; ++b) {
            // The square is rounded before it is added, as separate operations, unlike the fused
            // step of the AVX2 table's layer normalisation.
            const __m512 d = sub(_mm512_loadu_ps(columns + b * blockColumns + i * 16), mean[b]);
            squares[b] = add(squares[b], mul(d, d));
        }
    // The statistics exist one row per lane, while the output is written row by row. Storing them
    // to arrays lets the last loop broadcast the two numbers of row r.
    alignas(64) float means[Blocks * 16];
    alignas(64) float inverses[Blocks * 16];
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) {
        const __m512 variance = _mm512_maskz_div_round_ps(all, squares[b], count, nearest);
        // Square root and reciprocal are two separately rounded steps rather than an approximate
        // inverse root. The added 1e-5 keeps the divisor above zero for a constant row and for the
        // zero-filled spare lanes.
        const __m512 inverse = _mm512_maskz_div_round_ps(
            all, _mm512_set1_ps(1.0f),
            _mm512_maskz_sqrt_round_ps(all, add(variance, _mm512_set1_ps(1e-5f)), nearest), nearest);
        _mm512_store_ps(means + b * 16, mean[b]);
        _mm512_store_ps(inverses + b * 16, inverse);
    }
    // `rows` counts everything from this group to the end, so it may exceed the group; the smaller
    // number wins. This also leaves out the spare lanes of a partly filled last block.
    const int last = rows < Blocks * 16 ? rows : Blocks * 16;
    for (int r = 0; r < last; ++r) {
        const float* source = x + static_cast<long>(r) * n;
        float* target = out + static_cast<long>(r) * n;
        const __m512 rowMean = _mm512_set1_ps(means[r]);
        const __m512 rowInverse = _mm512_set1_ps(inverses[r]);
        for (int i = 0; i < n; i += 16) {
            const __mmask16 part = firstLanes(n - i);
            // Reads the source row again instead of the transposed copy, which spares a
            // transposition back. Each part is loaded before it is stored at the same place, so
            // out may be x.
            const __m512 centred = mul(sub(_mm512_maskz_loadu_ps(part, source + i), rowMean), rowInverse);
            _mm512_mask_storeu_ps(target + i, part,
                                  add(mul(centred, _mm512_maskz_loadu_ps(part, gamma + i)),
                                      _mm512_maskz_loadu_ps(part, beta + i)));
        }
    }
}

// Transposes the rows into blocks of 16, then normalises up to four blocks at a time so that their
// chains of additions overlap. Does nothing for an empty row or no rows.
void layerNormRows(const float* x, int rows, int n, const float* gamma, const float* beta, float* out) {
    if (n < 1 || rows < 1) return;
    // Rounds up to whole blocks: 40 rows make 3 blocks, the last one holding 8 rows and 8 zero
    // lanes.
    const int blocks = (rows + 15) / 16;
    const long blockColumns = static_cast<long>(n) * 16;
    // Uses the slot that the attention functions of this namespace leave alone; they take the
    // other two. It holds n x 16 floats per block, including a partly filled one.
    float* columns = scratch(Scratch::valuePack, blocks * blockColumns);
    for (int b = 0; b < blocks; ++b)
        transposeRows(x + b * blockColumns, rows - 16 * b < 16 ? rows - 16 * b : 16, n, n,
                      columns + b * blockColumns);
    for (int b = 0; b < blocks; b += 4) {
        const float* source = x + b * blockColumns;
        float* target = out + b * blockColumns;
        const float* blockColumnsAt = columns + b * blockColumns;
        const int left = rows - 16 * b;
        // Turns the number of blocks left into a compile-time constant so that the inner loops
        // unroll. With 9 blocks the passes handle 4, 4 and 1.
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
    int i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_ps(dst + i, add(_mm512_loadu_ps(dst + i), _mm512_loadu_ps(src + i)));
    // The masked load and store touch only the remaining elements, so neither array is accessed
    // beyond n.
    if (i < n) {
        const __mmask16 part = firstLanes(n - i);
        _mm512_mask_storeu_ps(
            dst + i, part, add(_mm512_maskz_loadu_ps(part, dst + i), _mm512_maskz_loadu_ps(part, src + i)));
    }
}

void attendHeads(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                 int headDim, int heads, float scale, float* out, int outStride) {
    if (tokens < 1 || headDim < 1) return;
    // A last block of eight queries or fewer goes to the 8-lane form.
    const int rest = tokens % 16;
    // With 37 tokens, 5 queries remain and go to the 8-lane form; with 45, 13 remain and stay here
    // as a partly filled block. The null test covers a build in which that form does not exist.
    const bool narrowRest = rest > 0 && rest <= 8 && avx2QueryAttention.attendFrom != nullptr;
    // Either a multiple of 16 or the full token count. It limits the queries handled here; their
    // keys and values still span the whole sequence.
    const int wide = narrowRest ? tokens - rest : tokens;
    // Both buffers are sized for a single block of 16 queries and overwritten by the next block
    // and head, so their size does not grow with the number of heads.
    float* queryT = scratch(Scratch::keyTranspose, static_cast<std::int64_t>(headDim) * 16);
    float* scores = scratch(Scratch::scoreMatrix, static_cast<std::int64_t>(tokens) * 16);
    for (int h = 0; h < heads; ++h)
        for (int first = 0; first < wide; first += 16)
            attendBlock(queries, keys, values, rowStride, tokens, headDim, h * headDim, first, scale, queryT,
                        scores, out, outStride);
    // A single call covers the remaining queries of every head, which is why it stands outside the
    // loop over heads.
    if (narrowRest)
        avx2QueryAttention.attendFrom(queries, keys, values, rowStride, tokens, headDim, heads, scale, out,
                                      outStride, wide);
}

// ---- the vectorised (AVX2 + FMA) table's attention on 16 queries at once ----
// Its arithmetic per query row, lane by lane: scores as fused multiply-adds
// in column order then times the scale; the maximum over 8-token blocks then
// folded as its horizontal maximum, then the tail compared one by one; the
// fused polynomial exponential on full 8-token blocks and the platform's on
// the tail; the sum as eight block sums folded as its horizontal sum, then the
// tail added in order; every value times 1 / sum; values as fused
// multiply-adds in token order.

inline __m512 fusedExp16(__m512 x) {
    // Same steps as exp8 in the AVX2 tables, and it has to stay in step with it: the product with
    // 1.442695 is rounded alone, while the reduction and the polynomial are fused.
    x = _mm512_maskz_max_ps(all, _mm512_set1_ps(-87.0f), x);
    __m512 n = _mm512_maskz_roundscale_ps(all, mul(x, _mm512_set1_ps(1.442695f)),
                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m512 r = _mm512_fnmadd_ps(n, _mm512_set1_ps(0.6931472f), x);
    __m512 p = _mm512_fmadd_ps(r, _mm512_set1_ps(0.0013888889f), _mm512_set1_ps(0.008333334f));
    p = _mm512_fmadd_ps(r, p, _mm512_set1_ps(0.041666668f));
    p = _mm512_fmadd_ps(r, p, _mm512_set1_ps(0.16666667f));
    p = _mm512_fmadd_ps(r, p, _mm512_set1_ps(0.5f));
    p = _mm512_fmadd_ps(r, p, _mm512_set1_ps(1.0f));
    p = _mm512_fmadd_ps(r, p, _mm512_set1_ps(1.0f));
    // From n = 128 on, the power becomes infinity instead of overflowing into the sign bit. A NaN
    // n also turns into 128, but p carries the NaN into the product.
    n = _mm512_maskz_min_ps(all, n, _mm512_set1_ps(128.0f));
    const __m512i exponent = _mm512_add_epi32(_mm512_maskz_cvtps_epi32(all, n), _mm512_set1_epi32(127));
    const __m512 power = _mm512_castsi512_ps(_mm512_maskz_slli_epi32(all, exponent, 23));
    return mul(p, power);
}

// The second operand is returned when either is NaN, so callers pass the running maximum first, in
// the same order as the 8-lane code.
inline __m512 maxOf(__m512 a, __m512 b) {
    return _mm512_maskz_max_ps(all, a, b);
}

// Scores and mixes values as attendBlock does, but with fused multiply-adds. Its softmax imitates
// the 8-lane register layout with eight separate vectors, since one lane here stands for a whole
// query row there.
void attendFusedBlock(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                      int headDim, int column, int first, float scale, float* queryT, float* scores,
                      float* out, int outStride) {
    const int count = tokens - first < 16 ? tokens - first : 16;
    gatherQueries(queries, rowStride, headDim, column, first, count, queryT);

    const __m512 scaleV = _mm512_set1_ps(scale);
    int t = 0;
    for (; t + 4 <= tokens; t += 4) {
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m512 sum0 = _mm512_setzero_ps();
        __m512 sum1 = _mm512_setzero_ps();
        __m512 sum2 = _mm512_setzero_ps();
        __m512 sum3 = _mm512_setzero_ps();
        for (int k = 0; k < headDim; ++k) {
            const __m512 query = _mm512_loadu_ps(queryT + k * 16);
            sum0 = _mm512_fmadd_ps(query, _mm512_set1_ps(key[k]), sum0);
            sum1 = _mm512_fmadd_ps(query, _mm512_set1_ps(key[rowStride + k]), sum1);
            sum2 = _mm512_fmadd_ps(query, _mm512_set1_ps(key[2 * rowStride + k]), sum2);
            sum3 = _mm512_fmadd_ps(query, _mm512_set1_ps(key[3 * rowStride + k]), sum3);
        }
        _mm512_storeu_ps(scores + t * 16, mul(sum0, scaleV));
        _mm512_storeu_ps(scores + (t + 1) * 16, mul(sum1, scaleV));
        _mm512_storeu_ps(scores + (t + 2) * 16, mul(sum2, scaleV));
        _mm512_storeu_ps(scores + (t + 3) * 16, mul(sum3, scaleV));
    }
    for (; t < tokens; ++t) {
        const float* key = keys + static_cast<long>(t) * rowStride + column;
        __m512 sum = _mm512_setzero_ps();
        for (int k = 0; k < headDim; ++k)
            sum = _mm512_fmadd_ps(_mm512_loadu_ps(queryT + k * 16), _mm512_set1_ps(key[k]), sum);
        _mm512_storeu_ps(scores + t * 16, mul(sum, scaleV));
    }

    const auto score = [scores](int u) { return _mm512_loadu_ps(scores + u * 16); };
    // Tokens covered by whole blocks of eight: 21 tokens give 16, and tokens 16 to 20 form the
    // tail. The split must equal the one in the 8-lane softmax, because block and tail use
    // different exponentials.
    const int full = tokens / 8 * 8;
    // Maximum.
    __m512 largest;
    int u = 0;
    if (tokens >= 8) {
        // best[l] plays the part of lane l of the 8-lane register, so token t is compared into
        // best[t % 8].
        __m512 best[8];
        for (int l = 0; l < 8; ++l) best[l] = score(l);
        for (int b = 8; b + 8 <= tokens; b += 8)
            for (int l = 0; l < 8; ++l) best[l] = maxOf(best[l], score(b + l));
        __m512 folded[4];
        // Folds l with l + 4, then 0 with 2 and 1 with 3, then the last two: the sequence of
        // horizontalMax.
        for (int l = 0; l < 4; ++l) folded[l] = maxOf(best[l], best[l + 4]);
        folded[0] = maxOf(folded[0], folded[2]);
        folded[1] = maxOf(folded[1], folded[3]);
        largest = _mm512_maskz_max_ps(all, folded[0], folded[1]);
        u = full;
    } else {
        // Below eight tokens there is no block. The maximum starts at token 0, and the loop below
        // compares it with itself first, which changes nothing.
        largest = score(0);
    }
    for (; u < tokens; ++u) {
        const __m512 value = score(u);
        largest = _mm512_mask_mov_ps(largest, _mm512_cmp_ps_mask(value, largest, _CMP_GT_OQ), value);
    }
    // Exponentials and their sum.
    __m512 sums[8];
    for (int l = 0; l < 8; ++l) sums[l] = _mm512_setzero_ps();
    for (int b = 0; b < full; b += 8)
        for (int l = 0; l < 8; ++l) {
            const __m512 e = fusedExp16(sub(score(b + l), largest));
            _mm512_storeu_ps(scores + (b + l) * 16, e);
            // Keeps eight running sums by token position modulo 8, matching the eight lanes of the
            // accumulator in the 8-lane softmax.
            sums[l] = add(sums[l], e);
        }
    __m512 total;
    {
        // Adds in the order of horizontalSum: (0 + 4) + (2 + 6), then (1 + 5) + (3 + 7), then
        // both. Another grouping could round differently.
        const __m512 a = add(sums[0], sums[4]);
        const __m512 b = add(sums[1], sums[5]);
        const __m512 c = add(sums[2], sums[6]);
        const __m512 d = add(sums[3], sums[7]);
        total = add(add(a, c), add(b, d));
    }
    for (u = full; u < tokens; ++u) {
        alignas(64) float lanes[16];
        _mm512_store_ps(lanes, sub(score(u), largest));
        // Tail tokens use the platform's expf as in the 8-lane softmax; the polynomial could give
        // other last bits. The call is made for all 16 lanes, spare ones included.
        for (int l = 0; l < 16; ++l) lanes[l] = expf(lanes[l]);
        const __m512 e = _mm512_load_ps(lanes);
        _mm512_storeu_ps(scores + u * 16, e);
        total = add(total, e);
    }
    // Spare lanes hold equal zero scores, so their total is positive too and the division raises
    // no special case.
    const __m512 inverse = _mm512_maskz_div_round_ps(all, _mm512_set1_ps(1.0f), total, nearest);
    for (u = 0; u < tokens; ++u) _mm512_storeu_ps(scores + u * 16, mul(score(u), inverse));

    for (int k = 0; k < headDim; k += 16) {
        // The mask replaces the scalar column tail of the 8-lane form. Both use one fused step per
        // token in token order, so the bits agree.
        const __mmask16 columns = firstLanes(headDim - k);
        const float* value = values + column + k;
        int lane = 0;
        for (; lane + 4 <= count; lane += 4) {
            __m512 sum0 = _mm512_setzero_ps();
            __m512 sum1 = _mm512_setzero_ps();
            __m512 sum2 = _mm512_setzero_ps();
            __m512 sum3 = _mm512_setzero_ps();
            for (int w = 0; w < tokens; ++w) {
                const __m512 row = _mm512_maskz_loadu_ps(columns, value + static_cast<long>(w) * rowStride);
                const float* weight = scores + w * 16 + lane;
                sum0 = _mm512_fmadd_ps(_mm512_set1_ps(weight[0]), row, sum0);
                sum1 = _mm512_fmadd_ps(_mm512_set1_ps(weight[1]), row, sum1);
                sum2 = _mm512_fmadd_ps(_mm512_set1_ps(weight[2]), row, sum2);
                sum3 = _mm512_fmadd_ps(_mm512_set1_ps(weight[3]), row, sum3);
            }
            float* target = out + static_cast<long>(first + lane) * outStride + column + k;
            _mm512_mask_storeu_ps(target, columns, sum0);
            _mm512_mask_storeu_ps(target + outStride, columns, sum1);
            _mm512_mask_storeu_ps(target + 2 * static_cast<long>(outStride), columns, sum2);
            _mm512_mask_storeu_ps(target + 3 * static_cast<long>(outStride), columns, sum3);
        }
        // The one to three queries after the groups of four, one at a time with the same chain of
        // fused steps.
        for (; lane < count; ++lane) {
            __m512 sum = _mm512_setzero_ps();
            for (int w = 0; w < tokens; ++w)
                sum = _mm512_fmadd_ps(
                    _mm512_set1_ps(scores[w * 16 + lane]),
                    _mm512_maskz_loadu_ps(columns, value + static_cast<long>(w) * rowStride), sum);
            _mm512_mask_storeu_ps(out + static_cast<long>(first + lane) * outStride + column + k, columns,
                                  sum);
        }
    }
}

// Keeps every block on 16 lanes, even a last one with few queries: unlike attendHeads, it has no
// narrower form to hand them to.
void attendHeadsFused(const float* queries, const float* keys, const float* values, int rowStride, int tokens,
                      int headDim, int heads, float scale, float* out, int outStride) {
    if (tokens < 1) return;
    float* queryT = scratch(Scratch::keyTranspose, static_cast<std::int64_t>(headDim) * 16);
    float* scores = scratch(Scratch::scoreMatrix, static_cast<std::int64_t>(tokens) * 16);
    for (int h = 0; h < heads; ++h)
        for (int first = 0; first < tokens; first += 16)
            attendFusedBlock(queries, keys, values, rowStride, tokens, headDim, h * headDim, first, scale,
                             queryT, scores, out, outStride);
}

}  // namespace

// The initialisers are positional and follow the member order of WideBaseline. A const object at
// namespace scope is local to its file by default; extern makes it visible to the code that picks
// a form.
extern const WideBaseline avx512Baseline = {&gelu, &attendHeads, &layerNormRows, &addInto};
extern const WideFused avx512Fused = {&attendHeadsFused};

}  // namespace quorvanite::model::floats::detail

#else

namespace quorvanite::model::floats::detail {
// The same objects with null members, so that references to them link in every build; a user has
// to test a member before calling it.
extern const WideBaseline avx512Baseline = {nullptr, nullptr, nullptr, nullptr};
extern const WideFused avx512Fused = {nullptr};
}  // namespace quorvanite::model::floats::detail

#endif
