// Packing, quantisation, rescale and the reference kernel, plus the adapters
// that hand packed matrices to the instruction-set files.
#include "network/kernels.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "network/dispatch.hpp"

namespace quorvanite::model::kernels {
namespace {

// Gives the smallest multiple of `quantum` not below `value`, for a value of zero or more: 33 with
// a quantum of 32 becomes 95 / 32 * 32 = 64, while 64 and 0 stay as they are.
std::int64_t roundUp(std::int64_t value, std::int64_t quantum) {
    return (value + quantum - 1) / quantum * quantum;
}

// Looks at the first character alone, so "1" and "10" both switch the constraint on; an unset or
// empty variable, or a word such as "true", leaves it off.
bool pairConstraintFromEnvironment() {
    const char* value = std::getenv("QUORVANITE_PAIR_CONSTRAINT");
    return value != nullptr && value[0] == '1';
}

// Starts from the environment and may be changed later through setPairConstraint. `pack` reads it
// once per matrix, so one matrix is constrained throughout or not at all.
std::atomic<bool> pairConstraintValue{pairConstraintFromEnvironment()};

// Guards packingTotals. `pack` holds it just to add its figures, not while it copies or adjusts
// weights.
std::mutex packingMutex;
PackingStats packingTotals;

// An override counts only if it is larger than `base`, a multiple of it and at most 2^20;
// otherwise `base` stands. With a base of 32, "96" is taken, while "48", "32" and text without a
// leading number (which parses as 0) give 32.
std::int32_t environmentQuantum(std::int32_t base) {
    const char* text = std::getenv("QUORVANITE_STRIDE_QUANTUM");
    if (text == nullptr) return base;
    const long long requested = std::strtoll(text, nullptr, 10);
    if (requested > base && requested % base == 0 && requested <= (1 << 20)) {
        return static_cast<std::int32_t>(requested);
    }
    return base;
}

// Collected by `pack` without a lock and merged into the shared totals once per matrix. `excess`
// sums the amount by which the adjusted pairs exceeded 128.
struct PairCounts {
    std::int64_t examined = 0;
    std::int64_t adjusted = 0;
    std::int64_t excess = 0;
};

// Caps a same-sign pair's magnitudes at a sum of 128, so that the fast
// kernel's 16-bit pair sums cannot saturate even at zero point 128.
void constrainPair(std::int8_t& high, std::int8_t& low, PairCounts& counts) {
    // With unsigned activations up to 255, one weight reaches at most 128 * 255 = 32640, which
    // fits 16 bits, and products of opposite sign pull against each other. Only two weights of the
    // same sign can overflow, so the other pairs are left alone and not counted as examined.
    if (high == 0 || low == 0 || ((high > 0) != (low > 0))) return;
    ++counts.examined;
    int highMagnitude = high < 0 ? -int{high} : int{high};
    int lowMagnitude = low < 0 ? -int{low} : int{low};
    const int sum = highMagnitude + lowMagnitude;
    // 128 is the largest sum that still fits: 128 * 255 = 32640 is within 32767, but 129 * 255 =
    // 32895 is not.
    if (sum <= 128) return;
    ++counts.adjusted;
    counts.excess += sum - 128;
    // Splits the excess as evenly as integers allow. For 101 and 100 the sum is 201 and the excess
    // 73, so the shares are 100 - 64 = 36 and 73 - 36 = 37. The smaller magnitude takes the larger
    // share, which leaves 65 and 63, together exactly 128.
    const int floorShare = sum / 2 - 64;
    const int ceilShare = (sum - 128) - floorShare;
    int highCut = floorShare;
    int lowCut = ceilShare;
    if (highMagnitude < lowMagnitude) {
        highCut = ceilShare;
        lowCut = floorShare;
    }
    if (highCut > highMagnitude) {
        lowCut += highCut - highMagnitude;
        highCut = highMagnitude;
    }
    if (lowCut > lowMagnitude) {
        highCut += lowCut - lowMagnitude;
        lowCut = lowMagnitude;
    }
    highMagnitude -= highCut;
    lowMagnitude -= lowCut;
    // The old value still supplies the sign here. A magnitude of 128 can come only from a weight
    // of -128, so it is negated again and fits the type.
    high = static_cast<std::int8_t>(high > 0 ? highMagnitude : -highMagnitude);
    low = static_cast<std::int8_t>(low > 0 ? lowMagnitude : -lowMagnitude);
}

// The quantisers use SSE2, which every x86-64 processor has.

// Largest magnitude of the values; NaNs are skipped (maxps returns its second
// operand when the first is NaN).
float largestMagnitude(const float* values, std::int32_t count) {
    // Clearing the sign bit gives the magnitude without a branch; a NaN stays a NaN and is dropped
    // by the maximum below.
    const __m128 signless = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 lanes = _mm_setzero_ps();
    std::int32_t i = 0;
    // The running maximum has to be the second operand: with the two swapped, a NaN would replace
    // it and then stay in that lane.
    for (; i + 4 <= count; i += 4) lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(values + i), signless), lanes);
    alignas(16) float partial[4];
    _mm_store_ps(partial, lanes);
    float largest = std::max(std::max(partial[0], partial[1]), std::max(partial[2], partial[3]));
    // The last count mod 4 values. A NaN fails both comparisons and is skipped here too, so its
    // position in the input does not matter. With no values the result is 0.
    for (; i < count; ++i) {
        const float magnitude = values[i] < 0.0f ? -values[i] : values[i];
        if (magnitude > largest) largest = magnitude;
    }
    return largest;
}

// Clamps to -limit..limit (NaN to 0) and rounds to nearest, ties to even.
// Adding and removing 1.5 * 2^23 leaves a float with no fraction bits; like
// cvtps2dq below it rounds in the processor's default mode, nearest-even.
float roundClamped(float value, float limit) {
    // A NaN fails both comparisons below and so keeps this 0.
    float clamped = 0.0f;
    if (value >= -limit) {
        clamped = value <= limit ? value : limit;
    } else if (value < -limit) {
        clamped = -limit;
    }
    // Floats between 2^23 and 2^24 are 1 apart, so the addition itself does the rounding: 2.5 goes
    // to 2 and 3.5 to 4. The two steps must not be folded by value-changing floating-point
    // optimisation, which would cancel them and return the fraction unrounded.
    constexpr float shifter = 12582912.0f;
    return (clamped + shifter) - shifter;
}

// Four scaled, clamped and rounded values as 32-bit integers.
inline __m128i roundClamped4(const float* values, __m128 inverse, __m128 limit) {
    __m128 scaled = _mm_mul_ps(_mm_loadu_ps(values), inverse);
    // A NaN is unordered with itself, so its mask is zero and the value becomes 0. This has to
    // come before the clamp, where maxps would turn a NaN into -limit instead.
    scaled = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
    scaled = _mm_min_ps(_mm_max_ps(scaled, _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
    return _mm_cvtps_epi32(scaled);
}

// Packs to 16 and then to 8 bits and writes exactly four bytes, so it is usable right up to the
// end of the output. The copy through `word` puts no alignment demand on `out`.
inline void store4(std::int8_t* out, __m128i values) {
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(values, values), values);
    const std::int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &word, sizeof word);
}

// The 16-bit counterpart: one pack is enough, and the low half of the register holds the four
// results, eight bytes in all.
inline void store4(std::int16_t* out, __m128i values) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(values, values));
}

// Sixteen values into bytes (or eight into 16-bit values) with one store;
// the signed saturating packs keep them, as they are within the limit.
inline std::int32_t storeWide(std::int8_t* out, const float* values, __m128 inverse, __m128 limit) {
    const __m128i low = _mm_packs_epi32(roundClamped4(values, inverse, limit),
                                        roundClamped4(values + 4, inverse, limit));
    const __m128i high = _mm_packs_epi32(roundClamped4(values + 8, inverse, limit),
                                         roundClamped4(values + 12, inverse, limit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi16(low, high));
    // Has to agree with the step of 16 / sizeof(Out) that quantiseWithLimit works out for itself:
    // 16 for bytes, 8 for 16-bit values.
    return 16;
}

inline std::int32_t storeWide(std::int16_t* out, const float* values, __m128 inverse, __m128 limit) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(roundClamped4(values, inverse, limit),
                                                                      roundClamped4(values + 4, inverse, limit)));
    return 8;
}

// Chooses the scale so that the largest magnitude lands on `limit`, writes value / scale rounded,
// and returns the scale needed to undo it. With a largest magnitude of 6.35 and a limit of 127 the
// scale is 0.05, and 1.0 is stored as 20. Elements from `count` up to `padded` become zero.
template <typename Out>
float quantiseWithLimit(const float* values, std::int32_t count, Out* out, std::int32_t padded, float limit) {
    // The floor of 1e-12 keeps the scale above zero for empty or all-zero input, so the inverse
    // below stays finite and the outputs are 0. An infinite value makes the scale infinite and the
    // inverse 0, which turns every output into 0.
    const float scale = std::max(largestMagnitude(values, count), 1e-12f) / limit;
    const float inverse = 1.0f / scale;
    const __m128 inverse4 = _mm_set1_ps(inverse);
    const __m128 limit4 = _mm_set1_ps(limit);
    constexpr std::int32_t wide = 16 / static_cast<std::int32_t>(sizeof(Out));
    std::int32_t i = 0;
    // The loops go from the widest store to single values, and none writes past `count`. They
    // share the same multiplication by `inverse` and the same rounding rule, so a value's result
    // does not depend on which loop handles it.
    for (; i + wide <= count; i += wide) storeWide(out + i, values + i, inverse4, limit4);
    for (; i + 4 <= count; i += 4) store4(out + i, roundClamped4(values + i, inverse4, limit4));
    for (; i < count; ++i) out[i] = static_cast<Out>(roundClamped(values[i] * inverse, limit));
    // A negative count is treated as empty, so the padding then starts at the first element.
    i = std::max(count, 0);
    if (padded > i) std::memset(out + i, 0, static_cast<std::size_t>(padded - i) * sizeof(Out));
    return scale;
}

// Per-thread probe record; written by its own thread only, read and cleared
// by others under probeMutex, hence relaxed atomics.
struct ProbeRecord {
    // One per row compared, whether or not the two results agree.
    std::atomic<std::uint64_t> rows{0};
    // Adds (cols + 1) / 2 per row, so a lone last column counts as a pair of its own.
    std::atomic<std::uint64_t> pairs{0};
    std::atomic<std::uint64_t> saturatedPairs{0};
    std::atomic<std::uint64_t> mismatchedRows{0};
    std::atomic<std::uint64_t> totalDifference{0};
    // The largest difference of a single row, held to the 32-bit range, whereas totalDifference
    // sums the magnitudes in 64 bits.
    std::atomic<std::int32_t> maxDifference{0};
};

// While set, matvecScalar goes through probedProduct and sse2LaneKernels offers nothing, so that
// products are not routed round the probe.
std::atomic<bool> probeEnabled{false};
// Has an effect only together with probeEnabled: it chooses whether the probed product hands on
// the emulated sums or the exact ones.
std::atomic<bool> probeSubstitute{false};
// Protects the list of records. The counters inside them are atomics, and their own thread updates
// them without this lock.
std::mutex probeMutex;

// Records outlive their threads so that their counts stay in the totals; the
// registry is never destroyed, so the records stay reachable until exit.
std::vector<ProbeRecord*>& probeRegistry() {
    // The callers hold probeMutex around each use of the list, since it may grow while another
    // thread is adding up the records.
    static auto* registry = new std::vector<ProbeRecord*>();
    return *registry;
}

thread_local ProbeRecord* threadProbe = nullptr;

// Only a thread's first probed product allocates and takes the lock; later calls return the cached
// pointer. Once registered, a record stays in the list, so the pointer remains valid for the life
// of the thread.
ProbeRecord& probeRecord() {
    if (threadProbe == nullptr) {
        auto* record = new ProbeRecord();
        std::lock_guard<std::mutex> lock(probeMutex);
        probeRegistry().push_back(record);
        threadProbe = record;
    }
    return *threadProbe;
}

// Plain signed arithmetic over the real columns, used as the yardstick for the emulation. A
// product is at most 128 * 128 = 16384 in magnitude, so the 32-bit sum holds for rows of up to
// 131071 columns.
std::int32_t exactRow(const std::int8_t* weights, const std::int8_t* activations, std::int32_t cols) {
    std::int32_t sum = 0;
    for (std::int32_t c = 0; c < cols; ++c) sum += std::int32_t{weights[c]} * std::int32_t{activations[c]};
    return sum;
}

// The fast AVX2 kernel's arithmetic at zero point 128, one row.
std::int32_t emulatedRow(const std::int8_t* weights, const std::int8_t* activations, std::int32_t cols,
                         std::int32_t rowSum, std::uint64_t& saturated) {
    std::int32_t sum = 0;
    std::int32_t c = 0;
    // Adding 128 moves the activations to 0..255, and neighbouring products are summed under a
    // 16-bit limit. Weights 127, 127 with activations 127, 127 give 2 * 127 * 255 = 64770, clipped
    // to 32767. After the correction of 128 * 254 = 32512 this leaves 255, where the exact sum is
    // 32258.
    for (; c + 1 < cols; c += 2) {
        std::int32_t pair = std::int32_t{weights[c]} * (std::int32_t{activations[c]} + 128) +
                            std::int32_t{weights[c + 1]} * (std::int32_t{activations[c + 1]} + 128);
        if (pair > 32767 || pair < -32768) {
            ++saturated;
            pair = pair > 0 ? 32767 : -32768;
        }
        sum += pair;
    }
    // A last column without a partner gives at most 128 * 255 = 32640, so it needs no clipping.
    if (c < cols) sum += std::int32_t{weights[c]} * (std::int32_t{activations[c]} + 128);
    // The bias added 128 times the sum of the weights, and this takes it out again. `rowSum` must
    // therefore be the sum of exactly these weights, after any pair constraint.
    return sum - 128 * rowSum;
}

// Works out each row both ways, records how far they differ and stores one of the two sums.
// Without `substitute` the accumulators are the ones referenceMatvec would give, so probing does
// not alter the output.
void probedProduct(const detail::MatrixView& matrix, const std::int8_t* activations,
                   std::int32_t* accumulators, bool substitute) {
    ProbeRecord& record = probeRecord();
    for (std::int32_t r = 0; r < matrix.rows; ++r) {
        const std::int8_t* weights = matrix.data + static_cast<std::size_t>(r) * matrix.stride;
        const std::int32_t exact = exactRow(weights, activations, matrix.cols);
        std::uint64_t saturated = 0;
        const std::int32_t emulated =
            emulatedRow(weights, activations, matrix.cols, matrix.rowSums[r], saturated);
        record.rows.fetch_add(1, std::memory_order_relaxed);
        record.pairs.fetch_add(static_cast<std::uint64_t>(matrix.cols + 1) / 2, std::memory_order_relaxed);
        record.saturatedPairs.fetch_add(saturated, std::memory_order_relaxed);
        if (emulated != exact) {
            // Widened first, because the difference of two 32-bit sums may not fit 32 bits.
            const std::int64_t difference = std::int64_t{emulated} - std::int64_t{exact};
            const std::int64_t magnitude = difference < 0 ? -difference : difference;
            record.mismatchedRows.fetch_add(1, std::memory_order_relaxed);
            record.totalDifference.fetch_add(static_cast<std::uint64_t>(magnitude),
                                             std::memory_order_relaxed);
            const auto clipped = static_cast<std::int32_t>(std::min<std::int64_t>(magnitude, INT32_MAX));
            // No other thread raises this record's maximum, so a plain load and store do where
            // several writers would need a compare-and-exchange loop.
            if (clipped > record.maxDifference.load(std::memory_order_relaxed)) {
                record.maxDifference.store(clipped, std::memory_order_relaxed);
            }
        }
        accumulators[r] = substitute ? emulated : exact;
    }
}

// The view borrows the matrix's storage and copies nothing, so it must not outlive the matrix or a
// new `pack` of it. The adapters build a fresh one for each call.
detail::MatrixView viewOf(const PackedMatrix& matrix) {
    return {matrix.data.data(), matrix.rowSums.data(), matrix.rows, matrix.cols, matrix.stride};
}

// This and the adapters after it call through a table entry without testing it. The getters
// further down test the entry and hand out the adapter only if it is set.
void matvecAvx2(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    detail::avx2Kernels.matvec(viewOf(matrix), activations, accumulators);
}

void matmulAvx2(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                std::int32_t inputStride, std::int32_t* accumulators) {
    detail::avx2Kernels.matmul(viewOf(matrix), activations, count, inputStride, accumulators);
}

// Index is a position as returned by fastIndex. Making it a template parameter gives each zero
// point a plain function whose address fits the public kernel type.
template <int Index>
void matvecAvx2Fast(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    detail::avx2FastKernels[Index].matvec(viewOf(matrix), activations, accumulators);
}

template <int Index>
void matmulAvx2Fast(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                    std::int32_t inputStride, std::int32_t* accumulators) {
    detail::avx2FastKernels[Index].matmul(viewOf(matrix), activations, count, inputStride, accumulators);
}

void matvecAvxVnni(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    detail::avxVnniKernels.matvec(viewOf(matrix), activations, accumulators);
}

void matmulAvxVnni(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                   std::int32_t inputStride, std::int32_t* accumulators) {
    detail::avxVnniKernels.matmul(viewOf(matrix), activations, count, inputStride, accumulators);
}

void matvecAvx512(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    detail::avx512Kernels.matvec(viewOf(matrix), activations, accumulators);
}

void matmulAvx512(const PackedMatrix& matrix, const void* activations, std::int32_t count,
                  std::int32_t inputStride, std::int32_t* accumulators) {
    detail::avx512Kernels.matmul(viewOf(matrix), activations, count, inputStride, accumulators);
}

// Borrows like viewOf, and the values must follow the order of the fields in LaneView. `wide` is
// the 16-bit copy of the weights that the SSE2 product reads; `data` holds the bytes.
detail::LaneView laneViewOf(const LaneMatrix& matrix) {
    return {matrix.data.data(),   matrix.corrections.data(),
            matrix.scales.data(), matrix.bias.data(),
            matrix.rows,          matrix.groups,
            matrix.blocks,        matrix.wide.data()};
}

// Lane kernels of one family behind the public signatures; the quantisers
// take the active activation limit. The family is named by a table and an
// index rather than a reference to the element: clang rejects a template
// argument that refers to an array element.
template <const detail::RawLaneKernels* Table, int Index = 0>
struct LaneAdapter {
    static constexpr const detail::RawLaneKernels& Raw = Table[Index];
    // Asks for the activation limit at each call instead of storing it, because the public
    // signature has no parameter for it.
    static float quantise(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded) {
        return Raw.quantise(values, count, out, padded, static_cast<float>(activationLimit()));
    }
    static void quantiseRows(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                             std::int32_t stride, float* scales) {
        Raw.quantiseRows(values, count, cols, out, stride, scales, static_cast<float>(activationLimit()));
    }
    static void product(const LaneMatrix& matrix, const std::uint8_t* biased, std::int32_t count,
                        std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
        Raw.product(laneViewOf(matrix), biased, count, inputStride, scales, scaleStep, out);
    }
    // One static table per family, so the getters can return its address without any question of
    // ownership or lifetime.
    static constexpr LaneKernels kernels = {&quantise, &quantiseRows, &product};
};

// The SSE2 lane quantisers: the int8 quantiser's values biased by 128 (the
// padding becomes the biased zero).
float quantiseSse2(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded,
                   float limit) {
    const float scale = quantiseWithLimit(values, count, reinterpret_cast<std::int8_t*>(out), padded, limit);
    // The flip below must also cover the padding, so that its zeros become 128, the byte that
    // stands for zero.
    const std::int32_t length = std::max(count, padded);
    // Flipping the top bit of a signed byte adds 128: -127 becomes 1, 0 becomes 128 and 127
    // becomes 255.
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    std::int32_t i = 0;
    for (; i + 16 <= length; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), top));
    for (; i < length; ++i) out[i] = static_cast<std::uint8_t>(out[i] ^ 0x80u);
    return scale;
}

// Inputs lie `cols` apart and outputs `stride` apart, with the gap filled by the biased zero. Each
// vector gets a scale of its own, so a large value in one does not coarsen the others.
void quantiseRowsSse2(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                      std::int32_t stride, float* scales, float limit) {
    for (std::int32_t v = 0; v < count; ++v)
        scales[v] = quantiseSse2(values + static_cast<std::ptrdiff_t>(v) * cols, cols,
                                 out + static_cast<std::ptrdiff_t>(v) * stride, stride, limit);
}

const detail::RawLaneKernels sse2RawLaneKernels = {&quantiseSse2, &quantiseRowsSse2,
                                                   &detail::sse2LaneProduct};

// Rows of one 16-row block against Vectors vectors, 16-bit pairs on SSE2:
// register q of a block holds rows 4q .. 4q + 3.
template <int Vectors>
inline void sse2LaneBlock(const detail::LaneView& matrix, const std::int16_t* inputs,
                          std::int32_t inputStride, std::int32_t block, std::int32_t vector,
                          const float* scales, std::int32_t scaleStep, float* out) {
    // 32-bit sums, one register for four rows and one vector. Taking two vectors at a time uses
    // the same weights for both while they are at hand.
    __m128i sums[4][Vectors];
    for (int q = 0; q < 4; ++q)
        for (int v = 0; v < Vectors; ++v) sums[q][v] = _mm_setzero_si128();
    // A block takes 64 weights per group: 16 rows of 4 columns. This layout must match the one
    // LaneMatrix::build writes into `wide`.
    const std::int16_t* weights = matrix.wide + static_cast<std::ptrdiff_t>(block) * matrix.groups * 64;
    for (std::int32_t g = 0; g < matrix.groups; ++g) {
        const std::int16_t* group = weights + static_cast<std::ptrdiff_t>(g) * 64;
        for (int v = 0; v < Vectors; ++v) {
            const std::int16_t* input =
                inputs + static_cast<std::ptrdiff_t>(vector + v) * inputStride + 4 * g;
            std::int32_t first;
            std::int32_t second;
            std::memcpy(&first, input, sizeof first);
            std::memcpy(&second, input + 2, sizeof second);
            // Repeats two neighbouring activations in each 32-bit lane, to meet the two weights of
            // one row there. pair0 serves columns 0 and 1 of the group, pair1 columns 2 and 3.
            const __m128i pair0 = _mm_set1_epi32(first);
            const __m128i pair1 = _mm_set1_epi32(second);
            for (int half = 0; half < 2; ++half) {
                // A half covers eight rows in 32 weights: offsets 0 and 8 hold columns 0 and 1 of
                // its first and second four rows, offsets 16 and 24 hold columns 2 and 3 of the
                // same rows.
                const std::int16_t* run = group + half * 32;
                const auto at = [&](int offset) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + offset));
                };
                // madd adds two 16-bit products into 32 bits. Both factors lie within -128..127,
                // so a pair sums to at most 32768 in magnitude and nothing saturates.
                sums[2 * half][v] =
                    _mm_add_epi32(sums[2 * half][v],
                                  _mm_add_epi32(_mm_madd_epi16(at(0), pair0), _mm_madd_epi16(at(16), pair1)));
                sums[2 * half + 1][v] =
                    _mm_add_epi32(sums[2 * half + 1][v],
                                  _mm_add_epi32(_mm_madd_epi16(at(8), pair0), _mm_madd_epi16(at(24), pair1)));
            }
        }
    }
    for (int q = 0; q < 4; ++q) {
        const std::int32_t row = block * 16 + 4 * q;
        // The last block may hold fewer than 16 real rows. With 18 rows, block 1 handles row 16 at
        // q = 0 and stops at q = 1, where the row would be 20.
        if (row >= matrix.rows) break;
        // Four values are loaded even where fewer rows remain. That stays in bounds because
        // LaneMatrix::build extends the scales and biases with zeros to whole blocks of 16.
        const __m128 rowScales = _mm_loadu_ps(matrix.scales + row);
        const __m128 bias = _mm_loadu_ps(matrix.bias + row);
        for (int v = 0; v < Vectors; ++v) {
            // The same steps as `finish`: convert, times scale, times row scale, plus bias.
            const __m128 values = _mm_cvtepi32_ps(sums[q][v]);
            const __m128 scaled =
                _mm_mul_ps(values, _mm_set1_ps(scales[static_cast<std::ptrdiff_t>(vector + v) * scaleStep]));
            const __m128 result = _mm_add_ps(_mm_mul_ps(scaled, rowScales), bias);
            // Results lie densely, `rows` floats per vector, so a full store at the last rows
            // would run into the next vector's results or past the end. The branch below therefore
            // copies just the remaining rows.
            float* target = out + static_cast<std::ptrdiff_t>(vector + v) * matrix.rows + row;
            if (matrix.rows - row >= 4) {
                _mm_storeu_ps(target, result);
            } else {
                alignas(16) float last[4];
                _mm_store_ps(last, result);
                for (int k = 0; k < matrix.rows - row; ++k) target[k] = last[k];
            }
        }
    }
}

float quantiseLanesAvx512(const float* values, std::int32_t count, std::uint8_t* out, std::int32_t padded) {
    return detail::avx512LaneKernels.quantise(values, count, out, padded, static_cast<float>(activationLimit()));
}

void quantiseLaneRowsAvx512(const float* values, std::int32_t count, std::int32_t cols, std::uint8_t* out,
                            std::int32_t stride, float* scales) {
    detail::avx512LaneKernels.quantiseRows(values, count, cols, out, stride, scales,
                                           static_cast<float>(activationLimit()));
}

void productLanesAvx512(const LaneMatrix& matrix, const std::uint8_t* biased, std::int32_t count,
                        std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
    detail::avx512LaneKernels.product(laneViewOf(matrix), biased, count, inputStride, scales, scaleStep, out);
}

// The positions order the fast kernel tables and the adapter arrays below alike, so another zero
// point needs an entry in each of them. The callers turn -1 into a null kernel.
int fastIndex(std::int32_t zeroPoint) {
    switch (zeroPoint) {
        case 64:
            return 0;
        case 80:
            return 1;
        case 96:
            return 2;
        case 112:
            return 3;
        case 128:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

// Expects `weights` row after row without gaps and one entry in `rowScales` per row. Negative
// counts are taken as 0.
void PackedMatrix::pack(const std::int8_t* weights, const float* rowScales, std::int32_t rowCount,
                        std::int32_t colCount) {
    rows = std::max(rowCount, 0);
    cols = std::max(colCount, 0);
    stride = static_cast<std::int32_t>(roundUp(cols, strideQuantum()));
    {
        std::lock_guard<std::mutex> lock(packingMutex);
        packingTotals.matrices += 1;
        packingTotals.logicalElements += std::int64_t{rows} * cols;
        packingTotals.packedElements += std::int64_t{rows} * stride;
        packingTotals.elementsAt32 += std::int64_t{rows} * roundUp(cols, 32);
        packingTotals.elementsAt16 += std::int64_t{rows} * roundUp(cols, 16);
        // Keeps the matrix that uses its stride least: 33 columns in a stride of 64 fill about
        // 0.52 and displace 100 in 128, about 0.78. A worstStride of 0 means nothing is recorded
        // yet. An empty matrix gives 0 / 0, a NaN that compares false, so it does not displace a
        // recorded one.
        if (packingTotals.worstStride == 0 ||
            static_cast<double>(packingTotals.worstCols) / packingTotals.worstStride >
                static_cast<double>(cols) / stride) {
            packingTotals.worstCols = cols;
            packingTotals.worstStride = stride;
        }
    }
    const std::size_t rowsSize = static_cast<std::size_t>(rows);
    // The zeros beyond `cols` matter: a kernel that reads whole strides multiplies the padding by
    // zero weights and adds nothing.
    data.assign(rowsSize * static_cast<std::size_t>(stride), 0);
    scales.assign(rowScales, rowScales + rowsSize);
    rowSums.assign(rowsSize, 0);

    const bool constrain = pairConstraint();
    PairCounts counts;
    for (std::size_t r = 0; r < rowsSize; ++r) {
        std::int8_t* row = data.data() + r * static_cast<std::size_t>(stride);
        if (cols > 0)
            std::memcpy(row, weights + r * static_cast<std::size_t>(cols), static_cast<std::size_t>(cols));
        if (constrain) {
            // Pairs begin at even columns, as in emulatedRow. With an odd column count the last
            // weight meets a padding zero, which constrainPair leaves alone.
            for (std::int32_t c = 0; c + 1 < stride; c += 2) constrainPair(row[c], row[c + 1], counts);
        }
        // Summed after the constraint, since the zero-point corrections must match the weights as
        // stored, not as passed in.
        std::int32_t sum = 0;
        for (std::int32_t c = 0; c < cols; ++c) sum += row[c];
        rowSums[r] = sum;
    }
    if (constrain) {
        std::lock_guard<std::mutex> lock(packingMutex);
        packingTotals.pairsExamined += counts.examined;
        packingTotals.pairsAdjusted += counts.adjusted;
        packingTotals.excessRemoved += counts.excess;
    }
}

// Rearranges an already packed matrix, so any pair constraint carries over. Everything is copied,
// and `packed` is not needed afterwards. Rows without an entry in `rowBias` keep a bias of 0.
void LaneMatrix::build(const PackedMatrix& packed, const float* rowBias, std::size_t biasCount) {
    rows = packed.rows;
    cols = packed.cols;
    // Both counts round up: 18 rows of 10 columns make 3 groups and 2 blocks, hence 32 lanes and
    // 32 * 3 * 4 = 384 weights. The unused places stay zero.
    groups = (cols + 3) / 4;
    blocks = (rows + 15) / 16;
    const std::size_t lanes = static_cast<std::size_t>(blocks) * 16;
    data.assign(lanes * static_cast<std::size_t>(groups) * 4, 0);
    wide.assign(lanes * static_cast<std::size_t>(groups) * 4, 0);
    corrections.assign(lanes, 0);
    scales.assign(lanes, 0.0f);
    bias.assign(lanes, 0.0f);
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int8_t* row = packed.data.data() + static_cast<std::size_t>(r) * packed.stride;
        std::int8_t* block = data.data() + static_cast<std::size_t>(r / 16) * groups * 64;
        // Puts the four weights of a row and group side by side, row after row. With 3 groups, row
        // 17, column 6 falls in block 1, which starts at 192, at 1 * 64 + 1 * 4 + 2 = 70, so at
        // index 262.
        for (std::int32_t c = 0; c < cols; ++c)
            block[static_cast<std::size_t>(c / 4) * 64 + static_cast<std::size_t>(r % 16) * 4 + c % 4] = row[c];
        // The same weights in 16 bits, ordered for madd: group, then half of eight rows, then
        // column pair, then row. Row 17, column 6 from the example above lands at (1 * 3 + 1) * 64
        // + 0 + 16 + 2 + 0 = 274.
        for (std::int32_t c = 0; c < cols; ++c)
            wide[(static_cast<std::size_t>(r / 16) * groups + static_cast<std::size_t>(c / 4)) * 64 +
                 static_cast<std::size_t>((r % 16) / 8) * 32 + static_cast<std::size_t>((c % 4) / 2) * 16 +
                 static_cast<std::size_t>(r % 8) * 2 + c % 2] = row[c];
        // The amount by which a sum over activations biased by 128 comes out too large. The SSE2
        // product does not use it, as it takes the bias off the activations first.
        corrections[r] = 128 * packed.rowSums[r];
        scales[r] = packed.scales[r];
        if (static_cast<std::size_t>(r) < biasCount) bias[r] = rowBias[r];
    }
}

float quantise(const float* values, std::int32_t count, std::int8_t* out, std::int32_t padded) {
    return quantiseWithLimit(values, count, out, padded, static_cast<float>(activationLimit()));
}

// Uses the fixed limit of 127 whatever the active activation limit is, so 16-bit inputs keep the
// full range.
float quantise16(const float* values, std::int32_t count, std::int16_t* out, std::int32_t padded) {
    return quantiseWithLimit(values, count, out, padded, 127.0f);
}

void finish(const PackedMatrix& matrix, const std::int32_t* accumulators, float scale, const float* bias,
            float* out) {
    // Four rows at a time with the scalar loop's operations in its order
    // (convert, times scale, times row scale, plus bias or +0).
    const float* rowScales = matrix.scales.data();
    const __m128 scale4 = _mm_set1_ps(scale);
    std::int32_t r = 0;
    for (; r + 4 <= matrix.rows; r += 4) {
        const __m128 values =
            _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(accumulators + r)));
        const __m128 rescaled = _mm_mul_ps(_mm_mul_ps(values, scale4), _mm_loadu_ps(rowScales + r));
        // Without a bias, +0 is still added, because it turns a product of -0 into +0, just as the
        // scalar tail does.
        _mm_storeu_ps(out + r, _mm_add_ps(rescaled, bias != nullptr ? _mm_loadu_ps(bias + r) : _mm_setzero_ps()));
    }
    for (; r < matrix.rows; ++r) {
        // The order of the products is part of the result: multiplying the two scales together
        // first could change the last bit.
        const float scaled = static_cast<float>(accumulators[r]) * scale;
        const float rescaled = scaled * matrix.scales[static_cast<std::size_t>(r)];
        out[r] = rescaled + (bias != nullptr ? bias[r] : 0.0f);
    }
}

void matvecScalar(const PackedMatrix& matrix, const void* activations, std::int32_t* accumulators) {
    // Both flags are read once, before the first row, so a change made during a product takes
    // effect with the next one.
    const bool probe = probeEnabled.load(std::memory_order_relaxed);
    const bool substitute = probeSubstitute.load(std::memory_order_relaxed);
    const auto* input = static_cast<const std::int8_t*>(activations);
    if (probe) {
        probedProduct(viewOf(matrix), input, accumulators, substitute);
        return;
    }
    detail::referenceMatvec(viewOf(matrix), activations, accumulators);
}

MatvecKernel scalarMatvec() {
    return &matvecScalar;
}
// This getter and those that follow return null when the table has no such kernel, so callers must
// check before they call.
MatvecKernel avx2Matvec() {
    return detail::avx2Kernels.matvec != nullptr ? &matvecAvx2 : nullptr;
}
MatmulKernel avx2Matmul() {
    return detail::avx2Kernels.matmul != nullptr ? &matmulAvx2 : nullptr;
}

MatvecKernel avx2FastMatvec(std::int32_t zeroPoint) {
    static constexpr MatvecKernel adapters[] = {&matvecAvx2Fast<0>, &matvecAvx2Fast<1>, &matvecAvx2Fast<2>,
                                                &matvecAvx2Fast<3>, &matvecAvx2Fast<4>};
    const int index = fastIndex(zeroPoint);
    // The index is tested first, because -1 must not reach the table.
    if (index < 0 || detail::avx2FastKernels[index].matvec == nullptr) return nullptr;
    return adapters[index];
}

MatmulKernel avx2FastMatmul(std::int32_t zeroPoint) {
    static constexpr MatmulKernel adapters[] = {&matmulAvx2Fast<0>, &matmulAvx2Fast<1>, &matmulAvx2Fast<2>,
                                                &matmulAvx2Fast<3>, &matmulAvx2Fast<4>};
    const int index = fastIndex(zeroPoint);
    if (index < 0 || detail::avx2FastKernels[index].matmul == nullptr) return nullptr;
    return adapters[index];
}

const LaneKernels* avx2FastLaneKernels(std::int32_t zeroPoint) {
    static constexpr const LaneKernels* adapters[] = {&LaneAdapter<detail::avx2FastLaneKernels, 0>::kernels,
                                                      &LaneAdapter<detail::avx2FastLaneKernels, 1>::kernels,
                                                      &LaneAdapter<detail::avx2FastLaneKernels, 2>::kernels,
                                                      &LaneAdapter<detail::avx2FastLaneKernels, 3>::kernels,
                                                      &LaneAdapter<detail::avx2FastLaneKernels, 4>::kernels};
    const int index = fastIndex(zeroPoint);
    // `product` stands for the whole family: the two quantisers are not tested separately.
    if (index < 0 || detail::avx2FastLaneKernels[index].product == nullptr) return nullptr;
    return adapters[index];
}

MatvecKernel avx2VnniMatvec() {
    return detail::avxVnniKernels.matvec != nullptr ? &matvecAvxVnni : nullptr;
}
MatmulKernel avx2VnniMatmul() {
    return detail::avxVnniKernels.matmul != nullptr ? &matmulAvxVnni : nullptr;
}
MatvecKernel avx512VnniMatvec() {
    return detail::avx512Kernels.matvec != nullptr ? &matvecAvx512 : nullptr;
}
MatmulKernel avx512VnniMatmul() {
    return detail::avx512Kernels.matmul != nullptr ? &matmulAvx512 : nullptr;
}

const LaneKernels* avx512LaneKernels() {
    static constexpr LaneKernels kernels = {&quantiseLanesAvx512, &quantiseLaneRowsAvx512, &productLanesAvx512};
    return detail::avx512LaneKernels.product != nullptr ? &kernels : nullptr;
}

const LaneKernels* avx2VnniLaneKernels() {
    return detail::avxVnniLaneKernels.product != nullptr ? &LaneAdapter<&detail::avxVnniLaneKernels>::kernels
                                                         : nullptr;
}

const LaneKernels* avx2LaneKernels() {
    return detail::avx2LaneKernels.product != nullptr ? &LaneAdapter<&detail::avx2LaneKernels>::kernels
                                                      : nullptr;
}

// None while the unsigned probe watches the reference kernel.
const LaneKernels* sse2LaneKernels() {
    // The probe is looked at when the table is requested. A pointer obtained earlier goes on
    // working after the probe is switched on, and its products are then not counted.
    return probeEnabled.load(std::memory_order_relaxed) ? nullptr
                                                        : &LaneAdapter<&sse2RawLaneKernels>::kernels;
}

// Matches the register width in bytes of the path: 32 for 256 bits, 64 for 512 bits and 16
// otherwise.
std::int32_t strideQuantum(Path path) {
    switch (path) {
        case Path::avx2:
        case Path::avx2vnni:
            return 32;
        case Path::avx512vnni:
            return 64;
        case Path::scalar:
            break;
    }
    return 16;
}

std::int32_t strideQuantum() {
    // Fixed once so that every matrix of the process can run on every path.
    static const std::int32_t quantum = environmentQuantum(strideQuantum(detectPath()));
    return quantum;
}

bool pairConstraint() {
    return pairConstraintValue.load(std::memory_order_relaxed);
}
// Affects matrices packed from now on; those already packed keep their weights.
void setPairConstraint(bool on) {
    pairConstraintValue.store(on, std::memory_order_relaxed);
}

// Returns a copy taken under the lock. While a `pack` is running, its matrix may already be
// counted and its pairs not yet, as the two are added separately.
PackingStats packingStats() {
    std::lock_guard<std::mutex> lock(packingMutex);
    return packingTotals;
}

void resetPackingStats() {
    std::lock_guard<std::mutex> lock(packingMutex);
    packingTotals = PackingStats{};
}

// Leaves the counters as they are, so results can still be read after switching off;
// resetUnsignedProbe clears them.
void setUnsignedProbe(bool enabled, bool substitute) {
    probeEnabled.store(enabled, std::memory_order_relaxed);
    probeSubstitute.store(substitute, std::memory_order_relaxed);
}

// Adds up the records of all threads that have run a probed product, ended ones included, and
// takes the maximum for maxDifference. While products are running, the figures may come from
// slightly different moments.
ProbeCounters unsignedProbe() {
    ProbeCounters totals;
    std::lock_guard<std::mutex> lock(probeMutex);
    for (const ProbeRecord* record : probeRegistry()) {
        totals.rows += record->rows.load(std::memory_order_relaxed);
        totals.pairs += record->pairs.load(std::memory_order_relaxed);
        totals.saturatedPairs += record->saturatedPairs.load(std::memory_order_relaxed);
        totals.mismatchedRows += record->mismatchedRows.load(std::memory_order_relaxed);
        totals.totalDifference += record->totalDifference.load(std::memory_order_relaxed);
        totals.maxDifference =
            std::max(totals.maxDifference, record->maxDifference.load(std::memory_order_relaxed));
    }
    return totals;
}

// Sets the counters to zero but keeps the records, because running threads still hold pointers to
// them.
void resetUnsignedProbe() {
    std::lock_guard<std::mutex> lock(probeMutex);
    for (ProbeRecord* record : probeRegistry()) {
        record->rows.store(0, std::memory_order_relaxed);
        record->pairs.store(0, std::memory_order_relaxed);
        record->saturatedPairs.store(0, std::memory_order_relaxed);
        record->mismatchedRows.store(0, std::memory_order_relaxed);
        record->totalDifference.store(0, std::memory_order_relaxed);
        record->maxDifference.store(0, std::memory_order_relaxed);
    }
}

namespace detail {

// Reads just the `cols` real weights of a row, not the padding, and takes signed activations
// without a bias.
void referenceMatvec(const MatrixView& matrix, const void* activations, std::int32_t* accumulators) {
    const auto* input = static_cast<const std::int8_t*>(activations);
    for (std::int32_t r = 0; r < matrix.rows; ++r) {
        accumulators[r] =
            exactRow(matrix.data + static_cast<std::size_t>(r) * matrix.stride, input, matrix.cols);
    }
}

void sse2LaneProduct(const LaneView& matrix, const std::uint8_t* biased, std::int32_t count,
                     std::int32_t inputStride, const float* scales, std::int32_t scaleStep, float* out) {
    // Also protects the span below, where count - 1 is converted to an unsigned type and would
    // become huge for a count of 0.
    if (count <= 0) return;
    // The windows may overlap (inputStride < the columns read), so widen the whole span once.
    const std::size_t span = static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(inputStride) +
                             4 * static_cast<std::size_t>(matrix.groups);
    // Twice the span, as each byte becomes a 16-bit value. Three windows 8 apart with 3 groups
    // span 2 * 8 + 12 = 28 bytes and need 56.
    auto* inputs = reinterpret_cast<std::int16_t*>(biasedStorage(BiasedFamily::wideLanes, 2 * span));
    const __m128i zero = _mm_setzero_si128();
    // Taking off 128 restores the signed activations (0 becomes -128, 128 becomes 0), so the sums
    // are exact without the matrix's corrections.
    const __m128i offset = _mm_set1_epi16(128);
    std::size_t i = 0;
    for (; i + 16 <= span; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(biased + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inputs + i),
                         _mm_sub_epi16(_mm_unpacklo_epi8(bytes, zero), offset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inputs + i + 8),
                         _mm_sub_epi16(_mm_unpackhi_epi8(bytes, zero), offset));
    }
    // Finishes the span one by one, so that no byte beyond it is read.
    for (; i < span; ++i) inputs[i] = static_cast<std::int16_t>(biased[i] - 128);
    // Blocks form the outer loop so that one block's weights serve all the vectors before the next
    // block is loaded. An odd last vector goes through the single form.
    for (std::int32_t b = 0; b < matrix.blocks; ++b) {
        std::int32_t v = 0;
        for (; v + 2 <= count; v += 2)
            sse2LaneBlock<2>(matrix, inputs, inputStride, b, v, scales, scaleStep, out);
        if (v < count) sse2LaneBlock<1>(matrix, inputs, inputStride, b, v, scales, scaleStep, out);
    }
}

// Hands out one buffer per thread and family, so different families do not overwrite each other.
// It grows but does not shrink, and growth may move it, which makes earlier pointers of that
// family invalid. Old contents are not cleared, so the caller must write whatever it is going to
// read.
std::uint8_t* biasedStorage(BiasedFamily family, std::size_t bytes) {
    thread_local std::vector<std::uint8_t> storage[4];
    std::vector<std::uint8_t>& buffer = storage[static_cast<int>(family)];
    // Rounds up to whole 32-byte steps, so 33 bytes ask for 64 and small increases often need no
    // new allocation.
    const std::size_t wanted = (bytes + 31) / 32 * 32;
    if (buffer.size() < wanted) buffer.resize(wanted);
    return buffer.data();
}

}  // namespace detail
}  // namespace quorvanite::model::kernels
