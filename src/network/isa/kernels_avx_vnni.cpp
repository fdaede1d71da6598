// AVX-VNNI kernels: int8 activations biased to unsigned by 128, dot products
// of four unsigned-by-signed bytes added into 32-bit lanes without
// intermediate saturation (vpdpbusd), so the result is exact once 128 times
// the row sum is taken off.
#include "network/kernels.hpp"

#if defined(__AVX2__) && defined(__AVXVNNI__)
#include <immintrin.h>

#include "network/isa/kernel_sums_avx2.hpp"
#endif

namespace quorvanite::model::kernels::detail {

#if defined(__AVX2__) && defined(__AVXVNNI__)
namespace {

// Bytes in one 256-bit register. The kernels step through columns by this much and have no
// narrower tail, so a matrix stride has to be a multiple of 32.
constexpr int block = 32;
constexpr std::int32_t stackBytes = 4096;

// Folds eight 32-bit lanes to one by halving: upper 128 bits onto lower, then 0x4E swaps the
// 64-bit halves, then 0xB1 swaps neighbouring lanes. Additions wrap modulo 2^32.
inline std::int32_t horizontalSum(__m256i v) {
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
}

// Adding 128 to a signed byte is flipping its top bit.
inline void biasInto(const std::int8_t* input, std::uint8_t* out, std::size_t length) {
    // For example -3 is 0xFD; flipping the top bit gives 0x7D = 125 = -3 + 128.
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + block <= length; i += block) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(values, top));
    }
    // The tail goes byte by byte so that nothing is read or written past length, which need not be
    // a multiple of 32.
    for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(input[i] + 128);
}

void matvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    // The biased copy lives in a fixed stack array, so a wider row must not reach biasInto; the
    // reference kernel takes it instead.
    if (matrix.stride > stackBytes) {
        referenceMatvec(matrix, activations, accumulators);
        return;
    }
    alignas(32) std::uint8_t biased[stackBytes];
    biasInto(static_cast<const std::int8_t*>(activations), biased, static_cast<std::size_t>(matrix.stride));
    for (std::int32_t r = 0; r < matrix.rows; ++r) {
        const std::int8_t* weights = matrix.data + static_cast<std::ptrdiff_t>(r) * matrix.stride;
        __m256i first = _mm256_setzero_si256();
        __m256i second = _mm256_setzero_si256();
        std::int32_t c = 0;
        // The aligned loads rely on biased being 32-byte aligned and c moving in multiples of 32;
        // weights carry no such guarantee and are loaded unaligned.
        for (; c + 2 * block <= matrix.stride; c += 2 * block) {
            const __m256i input0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(biased + c));
            const __m256i input1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(biased + c + block));
            first = _mm256_dpbusd_avx_epi32(
                first, input0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + c)));
            second = _mm256_dpbusd_avx_epi32(
                second, input1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + c + block)));
        }
        // At most one block is left. With a stride of 96 the loop covers bytes 0..63 and this load
        // covers 64..95.
        if (c < matrix.stride) {
            const __m256i input = _mm256_load_si256(reinterpret_cast<const __m256i*>(biased + c));
            first = _mm256_dpbusd_avx_epi32(
                first, input, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + c)));
        }
        // Each product is (a + 128) * w, so the excess is 128 times the sum of the weights read.
        // With a = -3 and w = 5, 125 * 5 - 128 * 5 = -15. rowSums[r] must therefore cover the same
        // weights as the loop.
        accumulators[r] = horizontalSum(_mm256_add_epi32(first, second)) - 128 * matrix.rowSums[r];
    }
}

// Multiplies Rows consecutive rows by Vectors consecutive vectors, keeping one register of partial
// sums per pair. The output holds all rows of one vector together, so the result for vector v and
// row r lands at v * matrix.rows + r.
template <int Rows, int Vectors>
inline void productBlock(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t inputStride,
                         std::int32_t row, std::int32_t vector, std::int32_t* accumulators) {
    __m256i sums[Rows][Vectors];
#pragma GCC unroll 16
    for (int r = 0; r < Rows; ++r) {
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) sums[r][v] = _mm256_setzero_si256();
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
        // Each weight register is loaded once per column step and reused for all Vectors inputs.
        __m256i rowWeights[Rows];
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            rowWeights[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights[r] + c));
        }
#pragma GCC unroll 16
        for (int v = 0; v < Vectors; ++v) {
            // Unaligned, since inputStride may place a vector at any byte offset.
            const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[v] + c));
#pragma GCC unroll 16
            for (int r = 0; r < Rows; ++r)
                sums[r][v] = _mm256_dpbusd_avx_epi32(sums[r][v], input, rowWeights[r]);
        }
    }
    // Eight sums fit one register, so they are reduced together instead of by eight calls to
    // horizontalSum. Lane 2 * v + r holds vector v, row r: lane 3 is vector 1, row 1.
    if constexpr (Rows == 2 && Vectors == 4) {
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), blockSums2x4(sums));
#pragma GCC unroll 16
        for (int v = 0; v < 4; ++v)
#pragma GCC unroll 16
            for (int r = 0; r < 2; ++r)
                accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                    lanes[2 * v + r] - 128 * matrix.rowSums[row + r];
        return;
    }
#pragma GCC unroll 16
    for (int v = 0; v < Vectors; ++v) {
#pragma GCC unroll 16
        for (int r = 0; r < Rows; ++r) {
            accumulators[static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row + r] =
                horizontalSum(sums[r][v]) - 128 * matrix.rowSums[row + r];
        }
    }
}

template <int Rows>
inline void vectorsAgainst(const MatrixView& matrix, const std::uint8_t* biased, std::int32_t count,
                           std::int32_t inputStride, std::int32_t row, std::int32_t* accumulators) {
    std::int32_t v = 0;
    // Seven vectors become one group of four and three single ones.
    for (; v + 4 <= count; v += 4) productBlock<Rows, 4>(matrix, biased, inputStride, row, v, accumulators);
    for (; v < count; ++v) productBlock<Rows, 1>(matrix, biased, inputStride, row, v, accumulators);
}

void matmul(const MatrixView& matrix, const void* activations, std::int32_t count, std::int32_t inputStride,
            std::int32_t* accumulators) {
    // Must come before the span: a count of 0 would turn count - 1 into a huge unsigned value.
    if (count <= 0) return;
    // The windows may overlap (inputStride < stride), so bias the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             static_cast<std::size_t>(matrix.stride);
    std::uint8_t* biased = biasedStorage(BiasedFamily::avxVnni, span);
    biasInto(static_cast<const std::int8_t*>(activations), biased, span);
    std::int32_t r = 0;
    // Rows go in pairs; with five rows, the last is handled alone below.
    for (; r + 2 <= matrix.rows; r += 2)
        vectorsAgainst<2>(matrix, biased, count, inputStride, r, accumulators);
    if (r < matrix.rows) vectorsAgainst<1>(matrix, biased, count, inputStride, r, accumulators);
}

}  // namespace

// Without extern, a const at namespace scope would have internal linkage.
extern const FamilyKernels avxVnniKernels = {&matvec, &matmul};

#else

// Built without these instruction sets, the table still exists but holds null pointers, so test an
// entry before calling it.
extern const FamilyKernels avxVnniKernels = {nullptr, nullptr};

#endif

}  // namespace quorvanite::model::kernels::detail
