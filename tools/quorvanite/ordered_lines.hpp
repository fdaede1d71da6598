// Turns names into lines of text on worker threads and hands the text back in
// input order. Names are cut into small jobs that the workers take in turn,
// so two workers stay busy to the last job; each worker keeps its thread for
// the whole run, so whatever it caches per thread stays warm. The calling
// thread only queues names and collects finished text.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvanite::cli {

class OrderedLines {
  public:
    // Runs first on each worker's own thread (to build what it works with).
    using Start = std::function<void(std::size_t worker)>;
    // Appends the text of one name to `out`.
    using Render = std::function<void(std::size_t worker, std::string_view name, std::string& out)>;

    OrderedLines(std::size_t workers, Start start, Render render);
    // Stops the workers; queued names that were not rendered are dropped.
    ~OrderedLines();
    OrderedLines(const OrderedLines&) = delete;
    OrderedLines& operator=(const OrderedLines&) = delete;

    // Queues a name. Appends to `out` the text of jobs finished so far, in
    // order, and waits for the oldest when too many are queued.
    void add(std::string_view name, std::string& out);
    // Waits for every queued name and appends the rest of the text.
    void finish(std::string& out);
    // The number of names whose text has been collected.
    std::size_t collected() const { return collected_; }

  private:
    struct Job {
        std::vector<std::string> names;
        std::size_t count = 0;  // names[0, count) are this job's; the rest keep capacity
        std::string text;
        std::exception_ptr failure;
        bool done = false;
    };

    void work(std::size_t worker);
    void submit();
    // Appends the oldest job's text and recycles it; rethrows its failure.
    void collectFront(std::string& out, std::unique_lock<std::mutex>& lock);

    const Start start_;
    const Render render_;
    std::size_t collected_ = 0;
    std::unique_ptr<Job> filling_;  // the job the calling thread adds names to

    std::mutex mutex_;
    std::condition_variable workReady_;         // a job was queued, or stopping
    std::condition_variable jobDone_;           // a job finished
    std::deque<Job*> waiting_;                  // queued, not yet taken by a worker
    std::deque<std::unique_ptr<Job>> inOrder_;  // queued or being rendered or done, input order
    std::vector<std::unique_ptr<Job>> spare_;   // finished jobs kept for reuse
    bool stopping_ = false;
    std::exception_ptr startFailure_;
    std::size_t startsReported_ = 0;  // workers whose start returned or threw
    std::vector<std::thread> threads_;
};

}  // namespace quorvanite::cli
