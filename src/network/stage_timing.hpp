// Whether the encoder and the network read the steady clock for their stage
// timings. Reading it costs a little on every stage of every name, so it is
// done only where asked: per thread, and for the workers of batch parsers
// (which report the sums in their batch timing) unless a program turns that
// off. Unasked, every stage timing is zero.
#pragma once

#include <cstdint>

#include "quorvanite/export.h"

namespace quorvanite::model {

// The calling thread's switch; off until set.
QUORVANITE_API bool stageTimings();
QUORVANITE_API void setStageTimings(bool on);

// What the workers of a batch parse (and the calling thread, while it parses
// a batch) use; on until set.
QUORVANITE_API bool batchStageTimings();
QUORVANITE_API void setBatchStageTimings(bool on);

// Sets the calling thread's switch for a scope and restores it after.
class StageTimingScope {
  public:
    explicit StageTimingScope(bool on) : previous_(stageTimings()) { setStageTimings(on); }
    ~StageTimingScope() { setStageTimings(previous_); }
    StageTimingScope(const StageTimingScope&) = delete;
    StageTimingScope& operator=(const StageTimingScope&) = delete;

  private:
    bool previous_;
};

}  // namespace quorvanite::model
