// Speed of every int8 kernel path on layer shapes of the segmentation network.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/dispatch.hpp"
#include "model/kernels.hpp"

namespace k = quorvanite::model::kernels;

namespace {

enum Family : int { scalar, avx2, avx2Fast, avx2Vnni, avx512Vnni };

struct Kernels {
    k::Path path;
    int kind;
    k::MatvecKernel matvec;
    k::MatmulKernel matmul;
};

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
    if (!k::pathSupported(kernels.path)) {
        state.SkipWithError("path not supported here");
        return;
    }
    const k::PackedMatrix m =
        randomMatrix(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const Inputs inputs = randomInputs(static_cast<std::size_t>(m.stride));
    std::vector<std::int32_t> out(static_cast<std::size_t>(m.rows));
    for (auto _ : state) {
        kernels.matvec(m, inputs.of(kernels.kind), out.data());
        benchmark::DoNotOptimize(out.data());
    }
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
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 17) * 0.37f - 3.0f;
    std::vector<std::int8_t> out(values.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(k::quantise(values.data(), static_cast<int>(values.size()), out.data(),
                                             static_cast<int>(out.size())));
    }
}

void familyArgs(benchmark::internal::Benchmark* bench,
                std::initializer_list<std::vector<std::int64_t>> shapes) {
    std::vector<std::string> names = {"family", "rows", "cols", "vectors"};
    names.resize(1 + shapes.begin()->size());
    bench->ArgNames(names);
    for (int family = scalar; family <= avx512Vnni; ++family) {
        for (const auto& shape : shapes) {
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
BENCHMARK(quantise)->Arg(256)->Arg(1024);
