// A count of finished names on standard error, for long runs watched from a
// terminal. Silent when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace quorvanite::cli {

class Progress {
  public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(std::size_t done);

  private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool shown_ = false;
    std::size_t done_ = 0;
    Clock::time_point start_;
    Clock::time_point lastShown_;
};

}  // namespace quorvanite::cli
