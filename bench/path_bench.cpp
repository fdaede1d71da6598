// Time of Parser::parsePath as paths grow deeper: at most a few folders are
// parsed, so the cost past them is the splitting and folder lookup, linear
// in the path's length. The model directory comes from QUORVANITE_MODEL_DIR,
// by default models/default under the working directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "quorvanite/parser.hpp"

namespace {

std::string modelDirectory() {
    const char* directory = std::getenv("QUORVANITE_MODEL_DIR");
    return directory != nullptr ? directory : "models/default";
}

// Library folders on top, then `depth` named folders, a season folder and a
// hashed file, so the nearest named folders are parsed.
std::string pathOfDepth(std::int64_t depth) {
    std::string path = "/mnt/media/tv/";
    for (std::int64_t i = 0; i < depth; ++i) path += "Some Show " + std::to_string(i) + " (2019)/";
    return path + "Season 02/7f3a9c0d12.mkv";
}

void parsePathOfDepth(benchmark::State& state) {
    std::unique_ptr<quorvanite::Parser> parser;
    try {
        parser = std::make_unique<quorvanite::Parser>(modelDirectory());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const std::string path = pathOfDepth(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(parser->parsePath(path));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(path.size()));
}

BENCHMARK(parsePathOfDepth)->RangeMultiplier(8)->Range(1, 4096)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
