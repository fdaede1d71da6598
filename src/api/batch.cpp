/*
 * Parses a list of names with a fixed set of parsers, one per worker, and returns the results in
 * input order. A batch that needs only one worker runs on the calling thread; a larger one is
 * sorted by length, cut into buckets and handed to worker threads. Both public parse calls go
 * through parseEach and differ only in the Parser method they pass. Each batch replaces the stored
 * timing, so lastTiming describes the latest call.
 */
#include "quorvanite/batch.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "api/batch_schedule.hpp"
#include "network/stage_timing.hpp"
#include "quorvanite/parser.hpp"

namespace quorvanite {

namespace {

using Clock = std::chrono::steady_clock;

// Two cores or three are better left to one worker: the calling program and
// the system keep the others busy. Beyond that, half the hardware threads.
std::size_t automaticThreadCount() {
    // hardware_concurrency may return 0 when the count is unknown, which is treated as one thread.
    // Three threads give 1 worker, four give 2 and eight give 4.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    return hardware <= 3 ? 1 : hardware / 2;
}

BatchTiming timingOf(const std::vector<ParseResult>& results, std::int32_t threads, std::int32_t buckets,
                     double padding, Clock::time_point start) {
    BatchTiming timing;
    timing.names = results.size();
    timing.threads = threads;
    timing.buckets = buckets;
    timing.paddingPercent = padding;
    timing.wallMilliseconds =
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()) /
        1000000.0;
    // These are sums over all names, whichever worker parsed them, so with several workers they
    // can exceed the wall time.
    for (const ParseResult& result : results) {
        const Analysis& analysis = result.analysis;
        timing.encodeMilliseconds += static_cast<double>(analysis.encodeMicros) / 1000.0;
        timing.runMilliseconds += static_cast<double>(analysis.runMicros) / 1000.0;
        timing.convolutionMilliseconds += static_cast<double>(analysis.convolutionMicros) / 1000.0;
        timing.matrixMilliseconds += static_cast<double>(analysis.matrixMicros) / 1000.0;
        timing.attentionMilliseconds += static_cast<double>(analysis.attentionMicros) / 1000.0;
    }
    return timing;
}

}  // namespace

// The position of a parser is the number of the worker that uses it. A moved-from BatchParser has
// no State, which is why the methods below test the pointer.
class BatchParser::State {
  public:
    std::vector<Parser> parsers;
    BatchTiming timing;
    std::int32_t bucketSize = defaultBucketSize;
};

BatchParser::BatchParser(std::string_view modelDirectory, int threads) : state_(std::make_unique<State>()) {
    const std::size_t count = threads > 0 ? static_cast<std::size_t>(threads) : automaticThreadCount();
    // Reserving the full count means the vector never reallocates here, so no parser is moved
    // while the others are built from the first.
    state_->parsers.reserve(count);
    state_->parsers.emplace_back(modelDirectory);
    while (state_->parsers.size() < count)
        state_->parsers.emplace_back(modelDirectory, state_->parsers.front());
}

// Defaulted here and not in the class, because destroying the unique_ptr needs the complete State.
BatchParser::~BatchParser() = default;
BatchParser::BatchParser(BatchParser&&) noexcept = default;
BatchParser& BatchParser::operator=(BatchParser&&) noexcept = default;

std::size_t BatchParser::threads() const {
    return state_ ? state_->parsers.size() : 0;
}

void BatchParser::setBucketSize(int size) {
    // Zero or a negative size restores the default.
    if (state_) state_->bucketSize = size > 0 ? size : defaultBucketSize;
}

int BatchParser::bucketSize() const {
    return state_ ? state_->bucketSize : defaultBucketSize;
}

BatchTiming BatchParser::lastTiming() const {
    return state_ ? state_->timing : BatchTiming{};
}

std::vector<ParseResult> BatchParser::parse(std::span<const std::string> names) {
    return parseEach(names, &Parser::parse);
}

std::vector<ParseResult> BatchParser::parsePaths(std::span<const std::string> paths) {
    return parseEach(paths, &Parser::parsePath);
}

std::vector<ParseResult> BatchParser::parseEach(std::span<const std::string> names,
                                                ParseResult (Parser::*parseOneName)(std::string_view)) {
    if (!state_) throw std::logic_error("batch parser holds no parsers: it was moved from");
    State& state = *state_;
    std::vector<ParseResult> results(names.size());
    // Cleared before any work, so an empty batch or one that throws leaves zeros and not the
    // figures of an earlier batch.
    state.timing = BatchTiming{};
    const Clock::time_point start = Clock::now();
    if (names.empty()) return results;

    // Never more workers than names: eight parsers and three names give three workers.
    const std::size_t workers = std::min(state.parsers.size(), names.size());
    const bool timed = model::batchStageTimings();
    if (workers == 1) {
        const model::StageTimingScope timings(timed);
        Parser& parser = state.parsers.front();
        // One worker gains nothing from sorting, so names are taken in input order and reported as
        // one bucket without padding.
        for (std::size_t i = 0; i < names.size(); ++i) results[i] = (parser.*parseOneName)(names[i]);
        state.timing = timingOf(results, 1, 1, 0.0, start);
        return results;
    }

    const std::vector<std::size_t> order = batch::longestFirst(names);
    const batch::ParseOne parseOne = [&state, parseOneName, timed](std::size_t worker,
                                                                   std::string_view name) {
        // Runs on the worker's own thread before each name, and writes the setting only when it
        // differs.
        if (model::stageTimings() != timed) model::setStageTimings(timed);
        // Indexing by worker keeps two threads from ever using the same parser at once.
        return (state.parsers[worker].*parseOneName)(name);
    };
    batch::runBuckets(names, order, state.bucketSize, workers, parseOne, results);
    state.timing = timingOf(results, static_cast<std::int32_t>(workers),
                            static_cast<std::int32_t>(batch::bucketCount(names.size(), state.bucketSize)),
                            batch::paddingPercent(names, order, state.bucketSize), start);
    return results;
}

}  // namespace quorvanite
