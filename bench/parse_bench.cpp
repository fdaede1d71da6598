// Time of one whole parse (encoding, network, mapping) per name, at both
// accuracies. The model directory comes from QUORVANITE_MODEL_DIR, by default
// models/default under the working directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "quorvanite/parser.hpp"

namespace {

// Times Parser::parse over a small fixed set of release names, once per accuracy setting. The
// parser is built before the timed loop, and a model that fails to load marks the run as skipped.
// Iterations cycle through the names, so the reported time is an average over them.
std::string modelDirectory() {
    const char* directory = std::getenv("QUORVANITE_MODEL_DIR");
    // Only an unset variable selects the default; one set to an empty string is used as it is.
    return directory != nullptr ? directory : "models/default";
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> list = {
        "The.Matrix.1999.1080p.BluRay.x264-GROUP",
        "Breaking.Bad.S01E02.720p.WEB-DL.DD5.1.H.264-NTb",
        "[SubsPlease] Sousou no Frieren - 05 (1080p) [ABCD1234].mkv",
        "Movie.Title.2010.2160p.WEB-DL.DV.HDR10.HEVC.Atmos.TrueHD.7.1-GRP.mkv",
        "[\xE6\xA1\x9C\xE9\x83\xBD\xE5\xAD\x97\xE5\xB9\x95\xE7\xBB\x84] \xE8\x91\xAC\xE9\x80\x81\xE7\x9A\x84"
        "\xE8\x8A\x99\xE8\x8E\x89\xE8\x8E\xB2 \xE7\xAC\xAC"
        "05\xE8\xAF\x9D 1080p",
    };
    return list;
}

void parseNames(benchmark::State& state) {
    std::unique_ptr<quorvanite::Parser> parser;
    try {
        parser = std::make_unique<quorvanite::Parser>(modelDirectory());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    // The accuracy is not tied to this parser object, so it is put back to exact after the loop to
    // keep the fast run from affecting later ones.
    quorvanite::setAccuracy(state.range(0) == 1 ? quorvanite::Accuracy::fast : quorvanite::Accuracy::exact);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser->parse(names()[next]));
        next = (next + 1) % names().size();
    }
    state.SetItemsProcessed(state.iterations());
    quorvanite::setAccuracy(quorvanite::Accuracy::exact);
}

BENCHMARK(parseNames)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
