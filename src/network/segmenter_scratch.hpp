// What the network's inference steps (network_steps.cpp) and its stages
// (segmenter.cpp) share on each thread: the growable scratch buffers, the
// profile counters, the clock of the stage timings and a few helpers.
#pragma once

#include <xmmintrin.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "network/floats.hpp"
#include "analysis/segmenter.hpp"
#include "network/stage_timing.hpp"

namespace quorvanite::model::inference {

// The calling thread's profile counters.
ProfileCounters& threadProfile();

inline std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline float microsBetween(std::int64_t from, std::int64_t to) {
    return static_cast<float>(to - from) / 1000.0f;
}

// Adds the scope's duration to a seconds counter, also when it is left by an
// exception; reads no clock while the thread's stage timings are off.
class Timed {
  public:
    explicit Timed(double* counter)
        : counter_(stageTimings() ? counter : nullptr), start_(counter_ != nullptr ? steadyNanos() : 0) {}
    ~Timed() {
        if (counter_ != nullptr) *counter_ += static_cast<double>(steadyNanos() - start_) / 1e9;
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

  private:
    double* counter_;
    std::int64_t start_;
};

// Growable per-thread buffers of the stages; they keep their capacity, so a
// thread stops allocating once it has seen its longest name.
struct Scratch {
    std::vector<float> features[2];       // ping-pong buffers of the character stage
    std::vector<std::int8_t> convInput8;  // padded quantised convolution input
    std::vector<std::int16_t> convInput16;
    std::vector<std::int8_t> windows8;  // gathered windows of dilated convolutions
    std::vector<std::int16_t> windows16;
    std::vector<float> paddedFloat;  // padded float convolution input
    std::vector<std::int32_t> convAccumulators;
    std::vector<std::int8_t> matrixInput8;  // quantised inputs of applyMatrix
    std::vector<std::int16_t> matrixInput16;
    std::vector<float> matrixScales;
    std::vector<std::int32_t> matrixAccumulators;
    std::vector<std::uint8_t> convBiased;  // the same inputs biased by 128 for the lane kernels
    std::vector<std::uint8_t> windowsBiased;
    std::vector<std::uint8_t> matrixBiased;
    std::vector<float> normalised;  // transformer layer intermediates
    std::vector<float> projections;
    std::vector<float> attended;
    std::vector<float> layerOutput;
    std::vector<float> hidden;
    std::vector<float> scores;
    std::vector<float> characterFeatures;  // the stages' results and the heads' intermediates
    std::vector<float> tokenFeatures;
    std::vector<float> summary;
    std::vector<float> tokens;
    std::vector<float> projected;
    std::vector<float> sequence;
    std::vector<float> headRows;
    std::vector<float> headHidden;
    std::vector<float> logits;
    std::vector<float> typeLogits;
    std::vector<float> globalHidden;
};

// The calling thread's buffers.
Scratch& scratch();

template <typename T>
inline T* grown(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

template <typename T>
inline T* zeroed(std::vector<T>& buffer, std::size_t size) {
    T* data = grown(buffer, size);
    if (size > 0) std::memset(data, 0, size * sizeof(T));
    return data;
}

// Zero everywhere but [start, start + count), which the caller fills.
template <typename T>
inline T* zeroedAround(std::vector<T>& buffer, std::size_t size, std::size_t start, std::size_t count) {
    T* data = grown(buffer, size);
    std::memset(data, 0, start * sizeof(T));
    std::memset(data + start + count, 0, (size - start - count) * sizeof(T));
    return data;
}

// A short copy inline: embedding and head rows are a few dozen floats, too
// short for a library call to pay off.
inline void copyFloats(float* target, const float* source, std::int64_t count) {
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_storeu_ps(target + i, _mm_loadu_ps(source + i));
    for (; i < count; ++i) target[i] = source[i];
}

inline std::size_t product(std::int64_t a, std::int64_t b) {
    return static_cast<std::size_t>(a * b);
}

inline void geluExactInPlace(float* x, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) x[i] = geluExact(x[i]);
}

// The baseline table's GELU, whichever table is active.
inline void geluFastInPlace(float* x, std::int64_t n) {
    baselineFloats().gelu(x, static_cast<int>(n));
}

}  // namespace quorvanite::model::inference
