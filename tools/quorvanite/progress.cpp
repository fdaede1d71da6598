#include "progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace quorvanite::cli {

namespace {

// Short runs finish before anything is shown; then the line is redrawn a few
// times a second.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(250);

}  // namespace

Progress::Progress() : enabled_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastShown_(start_) {}

Progress::~Progress() {
    if (!shown_) return;
    std::fprintf(stderr, "\rquorvanite: %zu names\n", done_);
}

void Progress::update(std::size_t done) {
    done_ = done;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kRedraw)) return;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\rquorvanite: %zu names (%.0f per second)", done,
                 static_cast<double>(done) / seconds);
    std::fflush(stderr);
    shown_ = true;
    lastShown_ = now;
}

}  // namespace quorvanite::cli
