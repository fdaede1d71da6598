/*
 * Times the parsing of a file of names and prints a table with one row for each supported kernel
 * path and accuracy mode. The names, one single parser and a batch parser per requested thread
 * count are set up first and reused for every row, so rows differ in path and mode but not in
 * input. Path and accuracy are switched through global calls between measurements, and the earlier
 * settings are put back after the last row. Stage times measured on the wall clock are scaled to
 * processor time before they are printed.
 */
#include "bench_command.hpp"

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "network/dispatch.hpp"
#include "analysis/encoder.hpp"
#include "network/stage_timing.hpp"
#include "network_cost.hpp"
#include "quorvanite/batch.hpp"
#include "quorvanite/parser.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::cli {

namespace {

using Clock = std::chrono::steady_clock;
namespace kernels = model::kernels;

// Plain lines are names; a line holding a JSON object gives its "name", so
// the labelled corpora can be read as they are.
std::vector<std::string> readNames(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '{') {
            // With exceptions turned off, broken JSON gives a discarded value that is not an
            // object, so the line falls through and is kept whole as a plain name.
            const auto object = nlohmann::json::parse(line, nullptr, false);
            if (object.is_object() && object.contains("name") && object["name"].is_string()) {
                names.push_back(object["name"].get<std::string>());
                continue;
            }
        }
        names.push_back(line);
    }
    // Later code takes the first name and divides by the number of names, so an empty list must
    // stop here. Blank lines count as names.
    if (names.empty()) throw std::runtime_error(file + " holds no names");
    return names;
}

// This is the high-water mark of the whole process: it never falls, so a later reading is at least
// as large as an earlier one.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// On a machine shared with other work the wall clock counts the waits for a
// core too; processor time does not.
double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Totals over a whole measurement, not means; names counts every repeat, so 3 passes over 500
// names give 1500. Mind the units: wall and cpu are seconds, the stage sums microseconds.
struct Split {
    double names = 0;
    double wall = 0;                                                         // seconds
    double cpu = 0;                                                          // seconds of this thread
    double encode = 0, run = 0, convolution = 0, matrix = 0, attention = 0;  // microseconds, summed
};

// Whole passes over the names on the calling thread until `seconds` passed.
Split singleThread(Parser& parser, const std::vector<std::string>& names, double seconds) {
    Split split;
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // The time is checked only after a full pass, so every name weighs the same and at least one
    // pass runs, however short the limit.
    do {
        for (const std::string& name : names) {
            const ParseResult result = parser.parse(name);
            split.encode += result.analysis.encodeMicros;
            split.run += result.analysis.runMicros;
            split.convolution += result.analysis.convolutionMicros;
            split.matrix += result.analysis.matrixMicros;
            split.attention += result.analysis.attentionMicros;
        }
        split.names += static_cast<double>(names.size());
    } while (secondsSince(start) < seconds);
    // The clocks are read again after the loop, so the time by which the last pass overran the
    // limit is counted along with its names.
    split.wall = secondsSince(start);
    split.cpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    return split;
}

struct Rate {
    double perSecond = 0;     // names per wall-clock second
    double perCpuSecond = 0;  // names per second of processor time, all threads together
    double cores = 0;         // processor seconds per wall-clock second
};

Rate batchRate(BatchParser& batch, const std::vector<std::string>& names, double seconds) {
    double done = 0;
    const Clock::time_point start = Clock::now();
    // The process clock adds up all threads, which the calling thread's own clock would miss.
    const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    do {
        done += static_cast<double>(batch.parse(names).size());
    } while (secondsSince(start) < seconds);
    const double wall = secondsSince(start);
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    // For 1000 names in 2 s of wall time and 6 s of processor time this gives 500 per second,
    // about 167 per processor second, and 3 cores.
    return {done / wall, done / cpu, cpu / wall};
}

struct Cost {
    double int8 = 0;       // per name, mean
    double attention = 0;  // per name, mean
};

// Averages the network's work over the names by encoding each one and costing it from its numbers
// of characters and token anchors.
Cost meanCost(const std::string& directory, const std::vector<std::string>& names) {
    const std::filesystem::path dir(directory);
    const NetworkCost network((dir / "segmenter.bin").string());
    model::SegmenterEncoder encoder(
        model::EncoderModels{dir / "character_map.bin", dir / "chinese_japanese.bin",
                             dir / "transliteration_japanese.bin", dir / "transliteration_chinese.bin"});
    Cost cost;
    for (const std::string& name : names) {
        const auto encoded = encoder.encode(text::trimmed(name));
        // A refused name adds no cost but still counts in the divisor, as it does in the timing
        // loops, which also divide by all names.
        if (!encoded) continue;
        const NameCost one = network.of(static_cast<std::int64_t>(encoded->characterIds.size()),
                                        static_cast<std::int64_t>(encoded->tokenAnchors.size()));
        cost.int8 += static_cast<double>(one.int8);
        cost.attention += static_cast<double>(one.attention);
    }
    cost.int8 /= static_cast<double>(names.size());
    cost.attention /= static_cast<double>(names.size());
    return cost;
}

}  // namespace

void runBench(const BenchOptions& options) {
    // The split per stage comes from the analyses' stage timings.
    model::setStageTimings(true);
    model::setBatchStageTimings(true);
    const std::vector<std::string> names = readNames(options.file);
    std::size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    std::printf("names: %zu from %s (mean %.1f bytes)\nmodel: %s\n", names.size(), options.file.c_str(),
                static_cast<double>(bytes) / static_cast<double>(names.size()),
                options.modelDirectory.c_str());

    Parser parser(options.modelDirectory);
    std::vector<std::pair<int, std::unique_ptr<BatchParser>>> batches;
    for (int threads : options.threads)
        batches.emplace_back(threads, std::make_unique<BatchParser>(options.modelDirectory, threads));
    const Cost cost = meanCost(options.modelDirectory, names);
    std::printf("network per name: %.0f int8 multiply-accumulates, %.0f float ones in attention\n", cost.int8,
                cost.attention);
    // The single parser and all batch parsers are alive by now, so this figure includes every one
    // of them.
    std::printf("peak memory after loading: %.1f MiB\n\n", peakMegabytes());

    std::printf(
        "names per second of wall-clock time and per second of processor time (cpu; a batch's threads\n"
        "together), the cores a batch kept busy; then microseconds of processor time per name on one\n"
        "thread, split by the analyses' stage timings, and the network's int8 multiply-accumulates per\n"
        "second of its time\n\n");
    std::printf("%-11s %-5s %8s %8s", "path", "acc", "1 thread", "cpu");
    // The label and a two-digit thread count fill 10 characters, matching the width of the rate
    // printed below it.
    for (const auto& [threads, batch] : batches)
        std::printf(" %8s%-2d %8s %5s", "batch ", threads, "cpu", "cores");
    std::printf(" | %6s %7s %6s %6s %6s %7s | %s\n", "encode", "network", "conv", "matrix", "attn", "mapping",
                "int8 GMAC/s");

    const kernels::Path original = kernels::activePath();
    const Accuracy originalAccuracy = accuracy();
    for (kernels::Path path :
         {kernels::Path::scalar, kernels::Path::avx2, kernels::Path::avx2vnni, kernels::Path::avx512vnni}) {
        // A path this machine cannot run gets no row.
        if (!kernels::pathSupported(path)) continue;
        kernels::forcePath(path);
        for (Accuracy mode : {Accuracy::exact, Accuracy::fast}) {
            setAccuracy(mode);
            parser.parse(names.front());  // grow the per-thread buffers outside the measurement
            const Split split = singleThread(parser, names, options.seconds);
            std::printf("%-11s %-5s %8.0f %8.0f", kernels::pathName(path),
                        mode == Accuracy::fast ? "fast" : "exact", split.names / split.wall,
                        split.names / split.cpu);
            for (const auto& [threads, batch] : batches) {
                // Each batch gets half the single-thread time, so a row takes roughly seconds × (1
                // + batches / 2) for each mode.
                const Rate rate = batchRate(*batch, names, options.seconds / 2);
                std::printf(" %10.0f %8.0f %5.2f", rate.perSecond, rate.perCpuSecond, rate.cores);
            }
            // The analyses time their stages on the wall clock; scaled by this
            // thread's share of a core they estimate processor time.
            const double share = split.cpu / split.wall;
            // With 1.8 s of processor time in 2 s of wall time, share is 0.9, and 10,000 names
            // cost 180 microseconds each. Stage sums of 200,000 for encode and 1,600,000 for run
            // then become 18 and 144.
            const double perName = 1e6 * split.cpu / split.names;
            const double encode = share * split.encode / split.names;
            const double run = share * split.run / split.names;
            // The mapping column is what remains after encode and run, 180 - 18 - 144 = 18 in that
            // example. Operations per microsecond divided by 1000 are billions per second:
            // 7,200,000 in 144 microseconds is 50. A run time of zero prints 0 instead of dividing
            // by it.
            std::printf(" | %6.1f %7.1f %6.1f %6.1f %6.1f %7.1f | %.1f\n", encode, run,
                        share * split.convolution / split.names, share * split.matrix / split.names,
                        share * split.attention / split.names, perName - encode - run,
                        run > 0 ? cost.int8 / run / 1000.0 : 0.0);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or
            // file.
            std::fflush(stdout);
        }
    }
    kernels::forcePath(original);
    setAccuracy(originalAccuracy);
    std::printf("\npeak memory: %.1f MiB\n", peakMegabytes());
}

}  // namespace quorvanite::cli
