/*
 * Spreads the names of a batch over worker threads, a bucket at a time. The caller orders the
 * positions with longestFirst, and runBuckets starts threads that claim consecutive slices of that
 * order from an atomic counter. Each worker collects its results with their input positions in a
 * list of its own, and the lists are merged after all threads have been joined. The first
 * exception is kept, stops the other workers and is rethrown to the caller.
 */
#include "api/batch_schedule.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

namespace quorvanite::batch {

namespace {

std::size_t effectiveSize(int bucketSize) {
    return bucketSize > 0 ? static_cast<std::size_t>(bucketSize) : 1;
}

// Shared by the workers of one run. The names, the order and the counts are
// only read; the counter is taken by fetch-and-add; the failure slot is only
// touched under the mutex.
struct SharedRun {
    // The spans and the parse pointer only borrow the caller's data, which is enough because
    // runBuckets joins its threads before it returns.
    std::span<const std::string> names;
    std::span<const std::size_t> order;
    std::size_t size;
    std::size_t buckets;
    std::size_t workers;
    const ParseOne* parse;
    std::atomic<std::size_t> nextBucket{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;

    // Only the first error is kept; later ones from other workers are dropped.
    void fail(std::exception_ptr error) {
        const std::lock_guard lock(failureMutex);
        if (!failure) failure = std::move(error);
        stop.store(true);
    }
};

using Output = std::vector<std::pair<std::size_t, ParseResult>>;

void work(SharedRun& run, std::size_t worker, Output& output) {
    try {
        // An even share plus one bucket, as an estimate: 100 names, 4 workers and size 8 reserve
        // 33 places. A worker that takes more just grows its list.
        output.reserve(run.order.size() / run.workers + run.size);
        while (!run.stop.load()) {
            // fetch_add hands each bucket number to exactly one worker. The counter runs past the
            // last bucket, and that is how each worker learns there is no more work.
            const std::size_t bucket = run.nextBucket.fetch_add(1);
            if (bucket >= run.buckets) return;
            // The last bucket may be short: with 10 names and size 4, bucket 2 covers positions 8
            // and 9.
            const std::size_t end = std::min((bucket + 1) * run.size, run.order.size());
            for (std::size_t position = bucket * run.size; position < end; ++position) {
                if (run.stop.load()) return;
                const std::size_t index = run.order[position];
                output.emplace_back(index, (*run.parse)(worker, run.names[index]));
            }
        }
    } catch (...) {
        // An exception that left the thread's function would end the program through
        // std::terminate, so it is stored for runBuckets.
        run.fail(std::current_exception());
    }
}

}  // namespace

std::vector<std::size_t> longestFirst(std::span<const std::string> names) {
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return names[a].size() > names[b].size(); });
    return order;
}

std::size_t bucketCount(std::size_t names, int bucketSize) {
    const std::size_t size = effectiveSize(bucketSize);
    // Rounds up: 10 names at size 4 give 13 / 4 = 3 buckets, and no names give 0.
    return (names + size - 1) / size;
}

double paddingPercent(std::span<const std::string> names, std::span<const std::size_t> order,
                      int bucketSize) {
    const std::size_t size = effectiveSize(bucketSize);
    double total = 0.0;
    double used = 0.0;
    // Relies on the order being longest first, so that the name at begin is the longest in its
    // bucket. Lengths 10, 8 and 4 at size 2 give 2 * 10 + 1 * 4 = 24 against 22 used, about 8.3
    // percent.
    for (std::size_t begin = 0; begin < order.size(); begin += size) {
        const std::size_t length = std::min(size, order.size() - begin);
        total += static_cast<double>(length) * static_cast<double>(names[order[begin]].size());
    }
    for (const std::string& name : names) used += static_cast<double>(name.size());
    return total > 0.0 ? (total - used) * 100.0 / total : 0.0;
}

void runBuckets(std::span<const std::string> names, std::span<const std::size_t> order, int bucketSize,
                std::size_t workers, const ParseOne& parse, std::vector<ParseResult>& results) {
    // At least one worker is needed to do any work, and the reserve in work divides by this count.
    if (workers == 0) workers = 1;
    SharedRun run;
    run.names = names;
    run.order = order;
    run.size = effectiveSize(bucketSize);
    run.buckets = bucketCount(order.size(), bucketSize);
    run.workers = workers;
    run.parse = &parse;

    // One list per worker, so adding results needs no lock. Declared outside the block below, the
    // lists outlive the threads that write to them.
    std::vector<Output> outputs(workers);
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        try {
            for (std::size_t w = 0; w < workers; ++w)
                threads.emplace_back([&run, &outputs, w] { work(run, w, outputs[w]); });
        } catch (...) {
            // A thread that could not be started fails the batch like a
            // parse would; the ones already running stop and are joined.
            run.fail(std::current_exception());
        }
    }  // joins every worker
    // All threads have been joined by now, so the failure can be read without the mutex.
    if (run.failure) std::rethrow_exception(run.failure);

    // Each input position occurs once in the order, so no slot is written twice and the merge
    // order does not matter.
    for (Output& output : outputs)
        for (auto& [index, result] : output) results[index] = std::move(result);
}

}  // namespace quorvanite::batch
