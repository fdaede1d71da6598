// Reduction shared by the 256-bit kernel files (include only where AVX2 is
// enabled). Internal linkage, so no copy compiled with AVX2 can stand in for
// code of the rest of the library.
#pragma once

#include <immintrin.h>

namespace quorvanite::model::kernels::detail {
namespace {

// Lane i of the result is the sum of the eight lanes of sums[i]: registers
// are interleaved and added pairwise at 32-bit, 64-bit and 128-bit grain,
// seven additions instead of eight separate folds.
inline __m256i horizontalSums8(const __m256i (&sums)[8]) {
    __m256i pairs[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        pairs[i] = _mm256_add_epi32(_mm256_unpacklo_epi32(sums[2 * i], sums[2 * i + 1]),
                                    _mm256_unpackhi_epi32(sums[2 * i], sums[2 * i + 1]));
    __m256i quads[2];  // each 128-bit lane: partial sums of four registers
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i)
        quads[i] = _mm256_add_epi32(_mm256_unpacklo_epi64(pairs[2 * i], pairs[2 * i + 1]),
                                    _mm256_unpackhi_epi64(pairs[2 * i], pairs[2 * i + 1]));
    return _mm256_add_epi32(_mm256_permute2x128_si256(quads[0], quads[1], 0x20),
                            _mm256_permute2x128_si256(quads[0], quads[1], 0x31));
}

// The eight sums of a block of two rows against four vectors (sums[r][v]),
// lane v * 2 + r of the result.
inline __m256i blockSums2x4(const __m256i (&sums)[2][4]) {
    __m256i ordered[8];
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) {
        ordered[2 * v] = sums[0][v];
        ordered[2 * v + 1] = sums[1][v];
    }
    return horizontalSums8(ordered);
}

}  // namespace
}  // namespace quorvanite::model::kernels::detail
