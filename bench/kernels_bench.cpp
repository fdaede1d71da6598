// Speed of every int8 kernel path on layer shapes of the segmentation network.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "network/dispatch.hpp"
#include "network/kernels.hpp"

namespace k = quorvanite::model::kernels;

namespace {

// Times the int8 matrix products and quantisers on synthetic data. In the benchmarks that compare
// implementations, the first argument is a family number, which kernelsOf or laneKernelsOf turns
// into function pointers; a family that cannot run here is reported as skipped before any kernel
// is called. Inputs come from generators with fixed seeds and are built ahead of the timed loop,
// so families are compared on the same values and setup costs nothing in the result. The product
// benchmarks report multiply-accumulates per second, which makes different shapes comparable.
enum Family : int { scalar, avx2, avx2Fast, avx2Vnni, avx512Vnni };

// kind tells which input buffer the kernels read: 1 for 16-bit elements, 0 for 8-bit ones. matmul
// may be null, in which case the caller runs matvec once per vector.
struct Kernels {
    k::Path path;
    int kind;
    k::MatvecKernel matvec;
    k::MatmulKernel matmul;
};

// Both avx2 and avx2Fast report Path::avx2, so one support check covers them, but only the plain
// avx2 kernels take 16-bit inputs. Any number outside the named cases falls back to scalar.
Kernels kernelsOf(int family) {
    switch (family) {
        case avx2:
            return {k::Path::avx2, 1, k::avx2Matvec(), k::avx2Matmul()};
        case avx2Fast:
            return {k::Path::avx2, 0, k::avx2FastMatvec(128), k::avx2FastMatmul(128)};
        case avx2Vnni:
            return {k::Path::avx2vnni, 0, k::avx2VnniMatvec(), k::avx2VnniMatmul()};
        case avx512Vnni:
            return {k::Path::avx512vnni, 0, k::avx512VnniMatvec(), k::avx512VnniMatmul()};
        default:
            return {k::Path::scalar, 0, k::scalarMatvec(), nullptr};
    }
}

// The constant seed gives the same weights for a given shape on every call, so families multiply
// identical matrices. Weights stay within -127..127, leaving out -128, and each row has scale 1.
k::PackedMatrix randomMatrix(int rows, int cols) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> pick(-127, 127);
    std::vector<std::int8_t> weights(static_cast<std::size_t>(rows * cols));
    for (auto& w : weights) w = static_cast<std::int8_t>(pick(random));
    const std::vector<float> scales(static_cast<std::size_t>(rows), 1.0f);
    k::PackedMatrix m;
    m.pack(weights.data(), scales.data(), rows, cols);
    return m;
}

// One buffer of both widths, so any kernel can read `count` vectors from it.
struct Inputs {
    std::vector<std::int8_t> narrow;
    std::vector<std::int16_t> wide;
    const void* of(int kind) const {
        return kind == 1 ? static_cast<const void*>(wide.data()) : narrow.data();
    }
};

// Fills both buffers with the same numbers: the inner assignment stores the 8-bit value and the
// outer one widens it. Kernels of either kind therefore work on equal inputs.
Inputs randomInputs(std::size_t length) {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> pick(-127, 127);
    Inputs inputs{std::vector<std::int8_t>(length), std::vector<std::int16_t>(length)};
    for (std::size_t i = 0; i < length; ++i)
        inputs.wide[i] = inputs.narrow[i] = static_cast<std::int8_t>(pick(random));
    return inputs;
}

// Args: family, rows, cols.
void matvec(benchmark::State& state) {
    const Kernels kernels = kernelsOf(static_cast<int>(state.range(0)));
    // So far the kernel pointers have only been fetched. This check has to come before the first
    // call through them, because instructions the processor lacks would end the whole run.
    if (!k::pathSupported(kernels.path)) {
        state.SkipWithError("path not supported here");
        return;
    }
    const k::PackedMatrix m =
        randomMatrix(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    // The length follows the stride set by packing, not the cols argument, so that the vector
    // spans a full packed row.
    const Inputs inputs = randomInputs(static_cast<std::size_t>(m.stride));
    std::vector<std::int32_t> out(static_cast<std::size_t>(m.rows));
    for (auto _ : state) {
        kernels.matvec(m, inputs.of(kernels.kind), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // The counter is work per iteration, which the library multiplies by the iterations and
    // divides by time. A 1024 by 256 matrix counts 262144 per iteration; cols is used rather than
    // stride, so padding does not inflate the rate.
    state.counters["MACs/s"] = benchmark::Counter(static_cast<double>(m.rows) * m.cols,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// Args: family, rows, cols, vectors.
void matmul(benchmark::State& state) {
    const Kernels kernels = kernelsOf(static_cast<int>(state.range(0)));
    if (!k::pathSupported(kernels.path)) {
        state.SkipWithError("path not supported here");
        return;
    }
    const k::PackedMatrix m =
        randomMatrix(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const int count = static_cast<int>(state.range(3));
    const Inputs inputs = randomInputs(static_cast<std::size_t>(count * m.stride));
    std::vector<std::int32_t> out(static_cast<std::size_t>(count * m.rows));
    for (auto _ : state) {
        // The scalar family has no matmul, so its vectors go through matvec one at a time: vector
        // v starts at v * stride and its results at v * rows. Reading the narrow buffer directly
        // is right there because scalar has kind 0.
        if (kernels.matmul != nullptr) {
            kernels.matmul(m, inputs.of(kernels.kind), count, m.stride, out.data());
        } else {
            for (int v = 0; v < count; ++v) {
                kernels.matvec(m, inputs.narrow.data() + static_cast<std::ptrdiff_t>(v) * m.stride,
                               out.data() + v * m.rows);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MACs/s"] = benchmark::Counter(static_cast<double>(m.rows) * m.cols * count,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void quantise(benchmark::State& state) {
    std::vector<float> values(static_cast<std::size_t>(state.range(0)));
    // The values repeat every 17 elements, from -3.0 up to 16 * 0.37 - 3.0 = 2.92, so both signs
    // occur.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 17) * 0.37f - 3.0f;
    std::vector<std::int8_t> out(values.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(k::quantise(values.data(), static_cast<int>(values.size()), out.data(),
                                             static_cast<int>(out.size())));
    }
}

// Returns null when there is nothing to run, and callers must test for it. That covers unsupported
// paths and also avx2Fast, which has no case here; the scalar family stands for the SSE2 kernels
// in the lane benchmarks.
const k::LaneKernels* laneKernelsOf(int family) {
    switch (family) {
        case avx2:
            return k::pathSupported(k::Path::avx2) ? k::avx2LaneKernels() : nullptr;
        case avx2Vnni:
            return k::pathSupported(k::Path::avx2vnni) ? k::avx2VnniLaneKernels() : nullptr;
        case avx512Vnni:
            return k::pathSupported(k::Path::avx512vnni) ? k::avx512LaneKernels() : nullptr;
        case scalar:
            return k::sse2LaneKernels();
        default:
            return nullptr;
    }
}

// The lane product as the network runs it: `vectors` rows of biased bytes
// `inputStride` apart (a convolution's windows overlap), the rescale
// included. Args: family, rows, cols, vectors, inputStride (0: round4(cols)).
void lanes(benchmark::State& state) {
    const k::LaneKernels* kernels = laneKernelsOf(static_cast<int>(state.range(0)));
    if (kernels == nullptr) {
        state.SkipWithError("no lane kernels for this family here");
        return;
    }
    const k::PackedMatrix m = randomMatrix(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const std::vector<float> bias(static_cast<std::size_t>(m.rows), 0.5f);
    k::LaneMatrix lanes;
    lanes.build(m, bias.data(), bias.size());
    const int count = static_cast<int>(state.range(3));
    // A stride of 0 places the rows end to end, four bytes per group. With cols 144 and stride 48,
    // each window starts 48 bytes after the last and shares 96 bytes with it.
    const int inputStride = state.range(4) > 0 ? static_cast<int>(state.range(4)) : 4 * lanes.groups;
    // The last row starts at (count - 1) * inputStride and needs its full width from there, with
    // 64 spare bytes behind it. For 54 windows of 144 bytes at stride 48 that is 2544 + 144 + 64 =
    // 2752 bytes.
    std::vector<std::uint8_t> biased(static_cast<std::size_t>((count - 1) * inputStride + 4 * lanes.groups + 64));
    std::mt19937 random(3);
    // Gives 1..255 and never 0, the range that -127..127 takes once 128 is added.
    for (auto& b : biased) b = static_cast<std::uint8_t>(1 + random() % 255);
    const std::vector<float> scales(static_cast<std::size_t>(count), 0.01f);
    std::vector<float> out(static_cast<std::size_t>(count * m.rows));
    for (auto _ : state) {
        kernels->product(lanes, biased.data(), count, inputStride, scales.data(), 1, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MACs/s"] = benchmark::Counter(static_cast<double>(m.rows) * m.cols * count,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The lane quantiser over `vectors` rows of `cols` floats, one scale each.
// Args: family, vectors, cols.
void laneQuantise(benchmark::State& state) {
    const k::LaneKernels* kernels = laneKernelsOf(static_cast<int>(state.range(0)));
    if (kernels == nullptr) {
        state.SkipWithError("no lane kernels for this family here");
        return;
    }
    const int count = static_cast<int>(state.range(1));
    const int cols = static_cast<int>(state.range(2));
    std::vector<float> values(static_cast<std::size_t>(count * cols));
    std::mt19937 random(4);
    std::normal_distribution<float> normal(0.0f, 2.0f);
    for (float& v : values) v = normal(random);
    std::vector<std::uint8_t> out(values.size());
    std::vector<float> scales(static_cast<std::size_t>(count));
    for (auto _ : state) {
        kernels->quantiseRows(values.data(), count, cols, out.data(), cols, scales.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["values/s"] = benchmark::Counter(static_cast<double>(values.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The shapes list must not be empty, and its entries must have equal length, since the first one
// decides how many argument names are kept: {256, 256} keeps family, rows and cols. The loop over
// families relies on the enum values being consecutive, with scalar first and avx512Vnni last.
void familyArgs(benchmark::internal::Benchmark* bench,
                std::initializer_list<std::vector<std::int64_t>> shapes) {
    std::vector<std::string> names = {"family", "rows", "cols", "vectors"};
    names.resize(1 + shapes.begin()->size());
    bench->ArgNames(names);
    for (int family = scalar; family <= avx512Vnni; ++family) {
        for (const auto& shape : shapes) {
            // Braces make a vector holding the one element family; parentheses would make family
            // zeros instead.
            std::vector<std::int64_t> args{family};
            args.insert(args.end(), shape.begin(), shape.end());
            bench->Args(args);
        }
    }
}

}  // namespace

// family: 0 scalar, 1 avx2, 2 avx2 fast (z 128), 3 avx2vnni, 4 avx512vnni.
BENCHMARK(matvec)->Apply([](auto* b) { familyArgs(b, {{256, 256}, {1024, 256}, {256, 1024}}); });
BENCHMARK(matmul)->Apply([](auto* b) { familyArgs(b, {{256, 256, 32}, {1024, 256, 32}, {192, 576, 64}}); });
// The network's shapes: a convolution of width 3 over 54 characters, the
// transformer's projections and feed-forward layers over 22 rows.
BENCHMARK(lanes)->Apply([](auto* b) {
    b->ArgNames({"family", "rows", "cols", "vectors", "stride"});
    // avx2Fast is left out because laneKernelsOf returns null for it and its runs would only be
    // skipped.
    for (int family : {scalar, avx2, avx2Vnni, avx512Vnni})
        for (const auto& shape : std::vector<std::vector<std::int64_t>>{
                 {48, 144, 54, 48}, {192, 64, 22, 0}, {128, 64, 22, 0}, {64, 128, 22, 0}}) {
            std::vector<std::int64_t> args{family};
            args.insert(args.end(), shape.begin(), shape.end());
            b->Args(args);
        }
});
// A convolution's whole sequence (one vector) and the transformer's rows.
BENCHMARK(laneQuantise)->Apply([](auto* b) {
    // The single vector of 2592 values equals 54 characters of 48 values each, matching the
    // convolution shape timed by lanes.
    b->ArgNames({"family", "vectors", "cols"});
    for (int family : {scalar, avx2, avx2Vnni, avx512Vnni})
        for (const auto& shape : std::vector<std::vector<std::int64_t>>{{1, 2592}, {22, 64}, {22, 128}}) {
            std::vector<std::int64_t> args{family};
            args.insert(args.end(), shape.begin(), shape.end());
            b->Args(args);
        }
});
BENCHMARK(quantise)->Arg(256)->Arg(1024);
