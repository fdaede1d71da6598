/*
 * Keeps two independent switches, one flag per thread and one atomic shared by the whole process,
 * whose relaxed access orders no other data.
 */
#include "network/stage_timing.hpp"

#include <atomic>

namespace quorvanite::model {

namespace {
thread_local bool threadTimings = false;
std::atomic<bool> batchTimings{true};
}  // namespace

bool stageTimings() {
    return threadTimings;
}
void setStageTimings(bool on) {
    threadTimings = on;
}

bool batchStageTimings() {
    return batchTimings.load(std::memory_order_relaxed);
}
void setBatchStageTimings(bool on) {
    batchTimings.store(on, std::memory_order_relaxed);
}

}  // namespace quorvanite::model
