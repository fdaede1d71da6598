// Quantisers and the final rescale of the 256-bit lane kernels (include only
// where AVX2 is enabled, in files compiled without contraction of a multiply
// and an add). Internal linkage, so no copy compiled with AVX2 can stand in
// for code of the rest of the library. Every value comes out as the SSE2
// quantiser and `finish` make it: the same scale, the same rounding to
// nearest-even, each product and sum rounded on its own.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace quorvanite::model::kernels::detail {
namespace {

inline __m256 laneMagnitude(__m256 v) {
    return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
}

// Largest magnitude; NaNs are skipped (maxps returns its second operand when
// the first is NaN), as in the SSE2 form; the order of a maximum is free.
inline float laneLargestMagnitude(const float* values, std::int32_t count) {
    __m256 lanes0 = _mm256_setzero_ps();
    __m256 lanes1 = _mm256_setzero_ps();
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        lanes0 = _mm256_max_ps(laneMagnitude(_mm256_loadu_ps(values + i)), lanes0);
        lanes1 = _mm256_max_ps(laneMagnitude(_mm256_loadu_ps(values + i + 8)), lanes1);
    }
    for (; i + 8 <= count; i += 8) lanes0 = _mm256_max_ps(laneMagnitude(_mm256_loadu_ps(values + i)), lanes0);
    const __m256 both = _mm256_max_ps(lanes0, lanes1);
    __m128 folded = _mm_max_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1));
    folded = _mm_max_ps(folded, _mm_movehl_ps(folded, folded));
    folded = _mm_max_ss(folded, _mm_shuffle_ps(folded, folded, 1));
    float largest = _mm_cvtss_f32(folded);
    for (; i < count; ++i) {
        const float magnitude = values[i] < 0.0f ? -values[i] : values[i];
        if (magnitude > largest) largest = magnitude;
    }
    return largest;
}

inline float laneScaleOf(float largest, float limit) {
    return (largest < 1e-12f ? 1e-12f : largest) / limit;
}

// Eight values scaled, NaN to 0, clamped, rounded to nearest-even, as 32-bit
// integers.
inline __m256i laneRounded(__m256 v, __m256 inverse, __m256 low, __m256 high) {
    __m256 scaled = _mm256_mul_ps(v, inverse);
    scaled = _mm256_and_ps(scaled, _mm256_cmp_ps(scaled, scaled, _CMP_ORD_Q));
    scaled = _mm256_min_ps(_mm256_max_ps(scaled, low), high);
    return _mm256_cvtps_epi32(scaled);
}

// The low byte of each 32-bit lane (values 0..255), in order.
inline std::int64_t laneBytes(__m256i values) {
    const __m256i words = _mm256_packus_epi32(values, values);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i joined =
        _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    return _mm_cvtsi128_si64(joined);
}

// 32 values rounded and biased by 128 into bytes, in order. Signed
// saturating packs keep the values (already within -127..127); adding 128 to
// a signed byte is flipping its top bit.
inline __m256i laneBytes32(const float* values, __m256 inverse, __m256 low, __m256 high) {
    const __m256i first = _mm256_packs_epi32(laneRounded(_mm256_loadu_ps(values), inverse, low, high),
                                             laneRounded(_mm256_loadu_ps(values + 8), inverse, low, high));
    const __m256i second = _mm256_packs_epi32(laneRounded(_mm256_loadu_ps(values + 16), inverse, low, high),
                                              laneRounded(_mm256_loadu_ps(values + 24), inverse, low, high));
    // Each 128-bit half now holds four values of each register in turn.
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(first, second),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    return _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
}

// The values rounded and biased by 128 into bytes, padding with the biased
// zero up to `padded`.
inline void laneQuantiseWith(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                             float scale, float limit) {
    const float inverse = 1.0f / scale;
    const __m256 inverse8 = _mm256_set1_ps(inverse);
    const __m256 high = _mm256_set1_ps(limit);
    const __m256 low = _mm256_sub_ps(_mm256_setzero_ps(), high);
    const __m256i bias = _mm256_set1_epi32(128);
    std::int32_t i = 0;
    for (; i + 32 <= count; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), laneBytes32(values + i, inverse8, low, high));
    for (; i + 8 <= count; i += 8) {
        const std::int64_t bytes =
            laneBytes(_mm256_add_epi32(laneRounded(_mm256_loadu_ps(values + i), inverse8, low, high), bias));
        std::memcpy(out + i, &bytes, sizeof bytes);
    }
    if (i < count) {
        alignas(32) float rest[8] = {};
        std::memcpy(rest, values + i, static_cast<std::size_t>(count - i) * sizeof(float));
        alignas(8) std::uint8_t bytes[8];
        const std::int64_t packed =
            laneBytes(_mm256_add_epi32(laneRounded(_mm256_load_ps(rest), inverse8, low, high), bias));
        std::memcpy(bytes, &packed, sizeof packed);
        std::memcpy(out + i, bytes, static_cast<std::size_t>(count - i));
    }
    if (padded > count) std::memset(out + count, 128, static_cast<std::size_t>(padded - count));
}

float laneQuantise(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                   float limit) {
    const float scale = laneScaleOf(laneLargestMagnitude(values, count), limit);
    laneQuantiseWith(values, count, out, padded, scale, limit);
    return scale;
}

// All the scales first, so that the vectors' reductions and divisions overlap.
void laneQuantiseRows(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                      std::int32_t stride, float* scales, float limit) {
    for (std::int32_t v = 0; v < count; ++v)
        scales[v] =
            laneScaleOf(laneLargestMagnitude(values + static_cast<std::ptrdiff_t>(v) * cols, cols), limit);
    for (std::int32_t v = 0; v < count; ++v)
        laneQuantiseWith(values + static_cast<std::ptrdiff_t>(v) * cols, cols,
                         out + static_cast<std::ptrdiff_t>(v) * stride, stride, scales[v], limit);
}

// Lanes 0 .. count - 1 all ones (count clamped to 0 .. 8).
inline __m256i laneMask(std::int32_t count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// (float(acc) x scale) x row scale + bias for the eight rows from `row`,
// stored for the rows that exist.
inline void laneFinish(__m256i accumulators, const LaneView& matrix, std::int32_t row, float scale,
                       float* out) {
    const __m256 values = _mm256_cvtepi32_ps(accumulators);
    const __m256 scaled = _mm256_mul_ps(values, _mm256_set1_ps(scale));
    const __m256 result = _mm256_add_ps(_mm256_mul_ps(scaled, _mm256_loadu_ps(matrix.scales + row)),
                                        _mm256_loadu_ps(matrix.bias + row));
    if (matrix.rows - row >= 8)
        _mm256_storeu_ps(out + row, result);
    else
        _mm256_maskstore_ps(out + row, laneMask(matrix.rows - row), result);
}

}  // namespace
}  // namespace quorvanite::model::kernels::detail
