/*
 * Passes jobs between one calling thread and the workers through two queues under one mutex.
 * `waiting_` gives the next job to whichever worker is free, while `inOrder_` owns the same jobs
 * until the caller collects them from its front, so a job that finishes early waits for the older
 * ones. add() and finish() touch `filling_` and `collected_` without the lock and must therefore
 * be called from one thread. What a worker throws is stored and rethrown from those two calls.
 */
#include "ordered_lines.hpp"

#include <utility>

namespace quorvanite::cli {

namespace {

// Names per job: small enough that the last jobs of a run split evenly,
// large enough that taking one costs nothing next to rendering it.
constexpr std::size_t kNamesPerJob = 32;
// Queued jobs per worker before the calling thread waits for the oldest.
constexpr std::size_t kJobsPerWorker = 8;

}  // namespace

OrderedLines::OrderedLines(std::size_t workers, Start start, Render render)
    : start_(std::move(start)), render_(std::move(render)), filling_(std::make_unique<Job>()) {
    if (workers == 0) workers = 1;
    threads_.reserve(workers);
    try {
        for (std::size_t w = 0; w < workers; ++w) threads_.emplace_back([this, w] { work(w); });
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workReady_.notify_all();
        // The destructor does not run for a half-built object, and destroying a joinable thread
        // ends the program, so the threads already started are joined here.
        for (std::thread& thread : threads_) thread.join();
        throw;
    }
}

OrderedLines::~OrderedLines() {
    {
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void OrderedLines::work(std::size_t worker) {
    try {
        start_(worker);
    } catch (...) {
        // This worker takes no jobs; the calling thread reports the failure.
        const std::lock_guard lock(mutex_);
        if (!startFailure_) startFailure_ = std::current_exception();
        ++startsReported_;
        jobDone_.notify_all();
        return;
    }
    std::unique_lock lock(mutex_);
    ++startsReported_;
    jobDone_.notify_all();
    while (true) {
        workReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        Job* job = waiting_.front();
        waiting_.pop_front();
        // Rendering runs unlocked so that the workers overlap; `inOrder_` keeps the job alive
        // meanwhile.
        lock.unlock();
        try {
            for (std::size_t i = 0; i < job->count; ++i) render_(worker, job->names[i], job->text);
        } catch (...) {
            job->failure = std::current_exception();
        }
        lock.lock();
        // Setting this under the lock also makes the job's text and failure visible to the calling
        // thread.
        job->done = true;
        jobDone_.notify_all();
    }
}

void OrderedLines::add(std::string_view name, std::string& out) {
    Job& job = *filling_;
    if (job.count < job.names.size())
        job.names[job.count].assign(name);
    else
        job.names.emplace_back(name);
    ++job.count;
    if (job.count < kNamesPerJob) return;

    std::unique_lock lock(mutex_);
    if (startFailure_) std::rethrow_exception(startFailure_);
    while (!inOrder_.empty() && inOrder_.front()->done) collectFront(out, lock);
    // With 2 workers the limit is 16 jobs, or 512 names. It is at least 8, so the queue has a
    // front to wait for.
    while (inOrder_.size() >= kJobsPerWorker * threads_.size()) {
        jobDone_.wait(lock, [this] { return inOrder_.front()->done || startFailure_; });
        if (startFailure_) std::rethrow_exception(startFailure_);
        collectFront(out, lock);
    }
    // submit() locks the same mutex, which is not recursive.
    lock.unlock();
    submit();
}

void OrderedLines::finish(std::string& out) {
    if (filling_->count > 0) submit();
    std::unique_lock lock(mutex_);
    while (!inOrder_.empty()) {
        // The start failure is part of the condition because, if no worker started, no job would
        // ever be done.
        jobDone_.wait(lock, [this] { return inOrder_.front()->done || startFailure_; });
        if (startFailure_) std::rethrow_exception(startFailure_);
        collectFront(out, lock);
    }
    // The other workers may have rendered every job before a slow one failed
    // to start: the run still fails.
    jobDone_.wait(lock, [this] { return startsReported_ == threads_.size(); });
    if (startFailure_) std::rethrow_exception(startFailure_);
}

void OrderedLines::submit() {
    std::unique_ptr<Job> next;
    {
        const std::lock_guard lock(mutex_);
        // The raw pointer has to be taken before the move empties `filling_`.
        waiting_.push_back(filling_.get());
        inOrder_.push_back(std::move(filling_));
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    workReady_.notify_one();
    filling_ = next ? std::move(next) : std::make_unique<Job>();
}

void OrderedLines::collectFront(std::string& out, std::unique_lock<std::mutex>& lock) {
    std::unique_ptr<Job> job = std::move(inOrder_.front());
    inOrder_.pop_front();
    lock.unlock();
    // A failed job is dropped with its text and never reaches `spare_`, so a recycled job has no
    // failure to reset.
    if (job->failure) std::rethrow_exception(job->failure);
    out += job->text;
    collected_ += job->count;
    job->text.clear();
    job->count = 0;
    job->done = false;
    lock.lock();
    spare_.push_back(std::move(job));
}

}  // namespace quorvanite::cli
