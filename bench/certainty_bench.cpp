// Time of the certainty step alone (features of a parse, the calibrator's
// score and table, the origin tables) per name, over parses made once. The
// model directory comes from QUORVANITE_MODEL_DIR, by default models/default
// under the working directory; it must hold certainty.bin.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "certainty/calibrator.hpp"
#include "quorvanite/parser.hpp"

namespace {

std::string modelDirectory() {
    const char* directory = std::getenv("QUORVANITE_MODEL_DIR");
    return directory != nullptr ? directory : "models/default";
}

const std::vector<std::string> names = {
    "The.Matrix.1999.1080p.BluRay.x264-GROUP",
    "Breaking.Bad.S01E02.720p.WEB-DL.DD5.1.H.264-NTb",
    "[SubsPlease] Sousou no Frieren - 05 (1080p) [ABCD1234].mkv",
    "Movie.Title.2010.2160p.WEB-DL.DV.HDR10.HEVC.Atmos.TrueHD.7.1-GRP.mkv",
    "\xD0\x9E\xD1\x82\xD1\x82\xD0\xB5\xD0\xBF\xD0\xB5\xD0\xBB\xD1\x8C.2021.WEB-DL.1080p",
};

void assessParses(benchmark::State& state) {
    std::optional<quorvanite::certainty::Calibrator> calibrator;
    std::vector<quorvanite::ParseResult> parses;
    try {
        calibrator = quorvanite::certainty::Calibrator::loadFrom(modelDirectory());
        quorvanite::Parser parser(modelDirectory());
        for (const std::string& name : names) parses.push_back(parser.parse(name));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (!calibrator) {
        state.SkipWithError("the model directory has no certainty.bin");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        quorvanite::ParseResult& parse = parses[next];
        calibrator->assess(parse.analysis, parse.info);
        benchmark::DoNotOptimize(parse.info.certainty);
        next = (next + 1) % parses.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(assessParses)->Unit(benchmark::kNanosecond);

}  // namespace
