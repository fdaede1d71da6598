// AVX-512 VNNI kernels: as the AVX-VNNI ones, on 64-byte blocks. Exact: the
// dot product adds four unsigned-by-signed byte products into each 32-bit
// lane without intermediate saturation.
#include "network/kernels.hpp"

#include <cstring>

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && defined(__AVX512VNNI__)
#define QUORVANITE_HAVE_AVX512_VNNI 1
#include <immintrin.h>
#endif

namespace quorvanite::model::kernels::detail {

#if defined(QUORVANITE_HAVE_AVX512_VNNI)
namespace {

constexpr int block = 64;
constexpr std::int32_t stackBytes = 4096;

// Folds the register onto itself with whole-register shuffles. The zero-masked
// forms avoid the library's "undefined" placeholders, which GCC 12 reports as
// uninitialised reads (in the cast and reduction helpers too).
inline std::int32_t horizontalSum(__m512i v) {
    v = _mm512_add_epi32(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0x4E));
    v = _mm512_add_epi32(v, _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0xB1));
    __m128i sum = _mm512_maskz_extracti32x4_epi32(0xF, v, 0);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
}

// Adding 128 to a signed byte is flipping its top bit.
inline void biasInto(const std::int8_t* input, std::uint8_t* out, std::size_t length) {
    const __m512i top = _mm512_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        _mm512_storeu_si512(out + i, _mm512_xor_si512(_mm512_loadu_si512(input + i), top));
    }
    for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(input[i] + 128);
}

void matvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    if (matrix.stride > stackBytes) {
        referenceMatvec(matrix, activations, accumulators);
        return;
    }
    alignas(64) std::uint8_t biased[stackBytes];
    biasInto(static_cast<const std::int8_t*>(activations), biased, static_cast<std::size_t>(matrix.stride));
    for (std::int32_t r = 0; r < matrix.rows; ++r) {
        const std::int8_t* weights = matrix.data + static_cast<std::ptrdiff_t>(r) * matrix.stride;
        __m512i sum = _mm512_setzero_si512();
        for (std::int32_t c = 0; c < matrix.stride; c += block) {
            sum = _mm512_dpbusd_epi32(sum, _mm512_load_si512(biased + c), _mm512_loadu_si512(weights + c));
        }
        accumulators[r] = horizontalSum(sum) - 128 * matrix.rowSums[r];
    }
}

// Sums of 16 accumulator registers, lane i of the result holding the sum of
// sums[i]: pairs are interleaved and added at ever coarser grains (32-bit,
// 64-bit, then 128-bit lanes), 15 additions instead of 16 separate folds.
inline __m512i horizontalSums16(const __m512i (&sums)[16]) {
    __m512i pairs[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        pairs[i] = _mm512_add_epi32(_mm512_maskz_unpacklo_epi32(0xFFFF, sums[2 * i], sums[2 * i + 1]),
                                    _mm512_maskz_unpackhi_epi32(0xFFFF, sums[2 * i], sums[2 * i + 1]));
    __m512i quads[4];  // each 128-bit lane: partial sums of four registers
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        quads[i] = _mm512_add_epi32(_mm512_maskz_unpacklo_epi64(0xFF, pairs[2 * i], pairs[2 * i + 1]),
                                    _mm512_maskz_unpackhi_epi64(0xFF, pairs[2 * i], pairs[2 * i + 1]));
    __m512i halves[2];  // 128-bit lanes: quads[2i] lanes 0+2, 1+3, quads[2i+1] lanes 0+2, 1+3
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i)
        halves[i] = _mm512_add_epi32(_mm512_maskz_shuffle_i32x4(0xFFFF, quads[2 * i], quads[2 * i + 1], 0x44),
                                     _mm512_maskz_shuffle_i32x4(0xFFFF, quads[2 * i], quads[2 * i + 1], 0xEE));
    return _mm512_add_epi32(_mm512_maskz_shuffle_i32x4(0xFFFF, halves[0], halves[1], 0x88),
                            _mm512_maskz_shuffle_i32x4(0xFFFF, halves[0], halves[1], 0xDD));
}

template <int Rows, int Vectors>
inline void productBlock(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                         std::int32_t row, std::int32_t vector, std::int32_t* accumulators) {
    __m512i sums[Rows][Vectors];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r) {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) sums[r][v] = _mm512_setzero_si512();
    }
    const std::int8_t* weights[Rows];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r)
        weights[r] = matrix.data + static_cast<std::ptrdiff_t>(row + r) * matrix.stride;
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v)
        inputs[v] = biased + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t c = 0; c < matrix.stride; c += block) {
        __m512i rowWeights[Rows];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) rowWeights[r] = _mm512_loadu_si512(weights[r] + c);
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            const __m512i input = _mm512_loadu_si512(inputs[v] + c);
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) sums[r][v] = _mm512_dpbusd_epi32(sums[r][v], input, rowWeights[r]);
        }
    }
    if constexpr (Rows == 4 && Vectors == 4) {
        // Register v * 4 + r holds row r against vector v, so each 128-bit lane
        // of the reduction is the four rows of one vector.
        __m512i ordered[16];
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
#pragma GCC unroll 16
            for (int r = 0; r < 4; ++r) ordered[v * 4 + r] = sums[r][v];
        const __m128i rowSums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(matrix.rowSums + row));
        const __m512i correction =
            _mm512_maskz_slli_epi32(0xFFFF, _mm512_maskz_broadcast_i32x4(0xFFFF, rowSums), 7);  // 128 x row sum
        const __m512i totals = _mm512_sub_epi32(horizontalSums16(ordered), correction);
        alignas(64) std::int32_t lanes[16];
        _mm512_store_si512(lanes, totals);
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
            std::memcpy(accumulators + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row, lanes + 4 * v,
                        4 * sizeof(std::int32_t));
    } else {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r) {
                accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                    horizontalSum(sums[r][v]) - 128 * matrix.rowSums[row + r];
            }
        }
    }
}

template <int Rows>
inline void vectorsAgainst(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t count,
                           std::int32_t inputStride, std::int32_t row, std::int32_t* accumulators) {
    std::int32_t v = 0;
    for (; v + 4 <= count; v += 4) productBlock<Rows, 4>(matrix, biased, inputStride, row, v, accumulators);
    for (; v < count; ++v) productBlock<Rows, 1>(matrix, biased, inputStride, row, v, accumulators);
}

void matmul(const MatrixView& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    if (count <= 0) return;
    // The windows may overlap (inputStride < stride), so bias the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             static_cast<std::size_t>(matrix.stride);
    std::uint8_t* biased = biasedStorage(BiasedFamily::avx512, span);
    biasInto(static_cast<const std::int8_t*>(activations), biased, span);
    // Four rows by four vectors: 16 accumulators, four weight registers and
    // one input register, well inside the 32 vector registers.
    std::int32_t r = 0;
    for (; r + 4 <= matrix.rows; r += 4)
        vectorsAgainst<4>(matrix, biased, count, inputStride, r, accumulators);
    for (; r < matrix.rows; ++r) vectorsAgainst<1>(matrix, biased, count, inputStride, r, accumulators);
}

// ---- lane layout -----------------------------------------------------------
// One output row per 32-bit lane: a broadcast group of four activations meets
// 16 rows of weights in one dot-product instruction, so the sums never need a
// horizontal fold, and only round4(cols) columns are read instead of a whole
// padded stride. The float steps are written with explicit rounding so that
// the compiler cannot fuse a multiply and an add: they must round as `finish`
// and `quantise` do.

constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;

// sum += the dot products of four unsigned by four signed bytes per lane. In
// the unrolled loops GCC 12 copies each accumulator of the intrinsic into a
// spare register and back (two moves per dot product); the instruction
// written out updates the register in place.
inline void dotInto(__m512i& sum, __m512i unsignedBytes, __m512i signedBytes) {
    __asm__("vpdpbusd %2, %1, %0" : "+v"(sum) : "v"(unsignedBytes), "vm"(signedBytes));
}

inline __mmask16 firstLanes(std::int32_t count) {
    return count >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << count) - 1u);
}

inline __m512 magnitude(__m512 v) {
    return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7fffffff)));
}

// Largest of 16 non-NaN lanes (order does not matter for a maximum).
inline float largestLane(__m512 v) {
    v = _mm512_maskz_max_ps(0xFFFF, v, _mm512_maskz_shuffle_f32x4(0xFFFF, v, v, 0x4E));
    v = _mm512_maskz_max_ps(0xFFFF, v, _mm512_maskz_shuffle_f32x4(0xFFFF, v, v, 0xB1));
    __m128 low = _mm512_maskz_extractf32x4_ps(0xF, v, 0);
    low = _mm_max_ps(low, _mm_movehl_ps(low, low));
    low = _mm_max_ss(low, _mm_shuffle_ps(low, low, 1));
    return _mm_cvtss_f32(low);
}

// Sixteen values scaled, NaN to 0, clamped and rounded to nearest-even, as
// 32-bit integers.
inline __m512i roundedLanes(__m512 v, __m512 inverse, __m512 low, __m512 high) {
    __m512 scaled = _mm512_maskz_mul_round_ps(0xFFFF, v, inverse, nearest);
    scaled = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(scaled, scaled, _CMP_ORD_Q), scaled);
    scaled = _mm512_maskz_min_ps(0xFFFF, _mm512_maskz_max_ps(0xFFFF, scaled, low), high);
    return _mm512_maskz_cvtps_epi32(0xFFFF, scaled);
}

// The same biased by 128, as bytes.
inline __m128i biasedBytes(__m512 v, __m512 inverse, __m512 low, __m512 high) {
    return _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_add_epi32(roundedLanes(v, inverse, low, high),
                                                               _mm512_set1_epi32(128)));
}

// Largest magnitude; NaNs are skipped (max returns its second operand when
// the first is NaN), masked-off lanes read as 0.
inline float largestMagnitude(const float* values, std::int32_t count) {
    __m512 lanes0 = _mm512_setzero_ps();
    __m512 lanes1 = _mm512_setzero_ps();
    std::int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        lanes0 = _mm512_maskz_max_ps(0xFFFF, magnitude(_mm512_loadu_ps(values + i)), lanes0);
        lanes1 = _mm512_maskz_max_ps(0xFFFF, magnitude(_mm512_loadu_ps(values + i + 16)), lanes1);
    }
    for (; i < count; i += 16)
        lanes0 = _mm512_maskz_max_ps(0xFFFF, magnitude(_mm512_maskz_loadu_ps(firstLanes(count - i), values + i)),
                                     lanes0);
    return largestLane(_mm512_maskz_max_ps(0xFFFF, lanes0, lanes1));
}

inline float scaleOf(float largest, float limit) {
    return (largest < 1e-12f ? 1e-12f : largest) / limit;
}

// 64 values as biased bytes, in order: signed saturating packs keep the
// values (already within -127..127), and adding 128 to a signed byte is
// flipping its top bit.
inline __m512i biasedBytes64(const float* values, __m512 inverse, __m512 low, __m512 high) {
    const __m512i first = _mm512_packs_epi32(roundedLanes(_mm512_loadu_ps(values), inverse, low, high),
                                             roundedLanes(_mm512_loadu_ps(values + 16), inverse, low, high));
    const __m512i second = _mm512_packs_epi32(roundedLanes(_mm512_loadu_ps(values + 32), inverse, low, high),
                                              roundedLanes(_mm512_loadu_ps(values + 48), inverse, low, high));
    // 128-bit lane L now holds values 4L .. 4L + 3 of each register in turn.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m512i bytes = _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packs_epi16(first, second));
    return _mm512_xor_si512(bytes, _mm512_set1_epi8(static_cast<char>(0x80)));
}

inline void quantiseWith(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                         float scale, float limit) {
    const __m512 inverse16 = _mm512_set1_ps(1.0f / scale);
    const __m512 high = _mm512_set1_ps(limit);
    const __m512 low = _mm512_sub_ps(_mm512_setzero_ps(), high);
    std::int32_t i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(out + i, biasedBytes64(values + i, inverse16, low, high));
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         biasedBytes(_mm512_loadu_ps(values + i), inverse16, low, high));
    if (i < count) {
        const __mmask16 mask = firstLanes(count - i);
        _mm_mask_storeu_epi8(out + i, mask,
                             biasedBytes(_mm512_maskz_loadu_ps(mask, values + i), inverse16, low, high));
    }
    if (padded > count) std::memset(out + count, 128, static_cast<std::size_t>(padded - count));
}

float quantiseBiased(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                     float limit) {
    const float scale = scaleOf(largestMagnitude(values, count), limit);
    quantiseWith(values, count, out, padded, scale, limit);
    return scale;
}

// All the scales first, so that the vectors' reductions and divisions overlap.
void quantiseRowsBiased(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                        std::int32_t stride, float* scales, float limit) {
    for (std::int32_t v = 0; v < count; ++v)
        scales[v] = scaleOf(largestMagnitude(values + static_cast<std::ptrdiff_t>(v) * cols, cols), limit);
    for (std::int32_t v = 0; v < count; ++v)
        quantiseWith(values + static_cast<std::ptrdiff_t>(v) * cols, cols, out + static_cast<std::ptrdiff_t>(v) * stride,
                     stride, scales[v], limit);
}

template <int Blocks, int Vectors>
inline void laneBlock(const LaneView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                      std::int32_t block, std::int32_t vector, const float* scales, std::int32_t scaleStep,
                      float* out) {
    __m512i sums[Blocks][Vectors];
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) sums[b][v] = _mm512_setzero_si512();
    const std::ptrdiff_t blockBytes = static_cast<std::ptrdiff_t>(matrix.groups) * 64;
    const std::int8_t* weights = matrix.data + static_cast<std::ptrdiff_t>(block) * blockBytes;
    const std::uint8_t* inputs[Vectors];
#pragma GCC unroll 4
    for (int v = 0; v < Vectors; ++v) inputs[v] = biased + static_cast<std::ptrdiff_t>(vector + v) * inputStride;

    for (std::int32_t g = 0; g < matrix.groups; ++g) {
        __m512i rowWeights[Blocks];
#pragma GCC unroll 4
        for (int b = 0; b < Blocks; ++b)
            rowWeights[b] = _mm512_loadu_si512(weights + b * blockBytes + static_cast<std::ptrdiff_t>(g) * 64);
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            std::int32_t four;
            std::memcpy(&four, inputs[v] + 4 * static_cast<std::ptrdiff_t>(g), sizeof four);
            const __m512i input = _mm512_set1_epi32(four);
#pragma GCC unroll 4
            for (int b = 0; b < Blocks; ++b) dotInto(sums[b][v], input, rowWeights[b]);
        }
    }
#pragma GCC unroll 4
    for (int b = 0; b < Blocks; ++b) {
        const std::int32_t row = (block + b) * 16;
        const __m512i correction = _mm512_loadu_si512(matrix.corrections + row);
        const __m512 rowScales = _mm512_loadu_ps(matrix.scales + row);
        const __m512 bias = _mm512_loadu_ps(matrix.bias + row);
        const __mmask16 mask = firstLanes(matrix.rows - row);
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            // (float(acc) x scale) x row scale + bias, each step rounded.
            const __m512 values = _mm512_maskz_cvtepi32_ps(0xFFFF, _mm512_sub_epi32(sums[b][v], correction));
            const __m512 scaled = _mm512_maskz_mul_round_ps(0xFFFF, 
                values, _mm512_set1_ps(scales[static_cast<std::ptrdiff_t>(vector + v) * scaleStep]), nearest);
            const __m512 result =
                _mm512_maskz_add_round_ps(0xFFFF, _mm512_maskz_mul_round_ps(0xFFFF, scaled, rowScales, nearest), bias, nearest);
            _mm512_mask_storeu_ps(out + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row, mask, result);
        }
    }
}

template <int Blocks>
inline void laneVectors(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                        std::int32_t inputStride, std::int32_t block, const float* scales, std::int32_t scaleStep,
                        float* out) {
    std::int32_t v = 0;
    for (; v + 4 <= count; v += 4)
        laneBlock<Blocks, 4>(matrix, biased, inputStride, block, v, scales, scaleStep, out);
    switch (count - v) {
        case 3:
            laneBlock<Blocks, 3>(matrix, biased, inputStride, block, v, scales, scaleStep, out);
            break;
        case 2:
            laneBlock<Blocks, 2>(matrix, biased, inputStride, block, v, scales, scaleStep, out);
            break;
        case 1:
            laneBlock<Blocks, 1>(matrix, biased, inputStride, block, v, scales, scaleStep, out);
            break;
        default:
            break;
    }
}

// Four row blocks by four vectors: 16 accumulators, four weight registers and
// one broadcast input.
void laneProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count, std::int32_t inputStride,
                 const float* scales, std::int32_t scaleStep, float* out) {
    if (count <= 0) return;
    std::int32_t b = 0;
    for (; b + 4 <= matrix.blocks; b += 4)
        laneVectors<4>(matrix, biased, count, inputStride, b, scales, scaleStep, out);
    switch (matrix.blocks - b) {
        case 3:
            laneVectors<3>(matrix, biased, count, inputStride, b, scales, scaleStep, out);
            break;
        case 2:
            laneVectors<2>(matrix, biased, count, inputStride, b, scales, scaleStep, out);
            break;
        case 1:
            laneVectors<1>(matrix, biased, count, inputStride, b, scales, scaleStep, out);
            break;
        default:
            break;
    }
}

}  // namespace

extern const FamilyKernels avx512Kernels = {&matvec, &matmul};
extern const RawLaneKernels avx512LaneKernels = {&quantiseBiased, &quantiseRowsBiased, &laneProduct};

#else

extern const FamilyKernels avx512Kernels = {nullptr, nullptr};
extern const RawLaneKernels avx512LaneKernels = {nullptr, nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
