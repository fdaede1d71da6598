// Lines rendered on worker threads come back in input order, whatever order
// the workers finish in, and a failure surfaces once its name's turn comes.
#include "ordered_lines.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorvanite::cli {
namespace {

// Renders "name\n", sleeping longer on some names so that workers overtake
// each other.
void slowEcho(std::size_t, std::string_view name, std::string& out) {
    if (name.size() % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
    out.append(name);
    out += '\n';
}

std::string numbers(int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += std::to_string(i) + "\n";
    return all;
}

TEST(OrderedLines, TextComesBackInInputOrder) {
    for (const std::size_t workers : {1u, 2u, 5u}) {
        for (const int count : {0, 1, 31, 32, 33, 2000}) {
            std::string out;
            std::size_t started = 0;
            std::mutex mutex;
            {
                OrderedLines lines(
                    workers,
                    [&](std::size_t) {
                        const std::lock_guard lock(mutex);
                        ++started;
                    },
                    slowEcho);
                for (int i = 0; i < count; ++i) lines.add(std::to_string(i), out);
                lines.finish(out);
                EXPECT_EQ(lines.collected(), static_cast<std::size_t>(count));
            }
            EXPECT_EQ(out, numbers(count)) << workers << " workers, " << count << " names";
            EXPECT_EQ(started, workers);
        }
    }
}

TEST(OrderedLines, FinishCanBeCalledBetweenNames) {
    // As the tool does before it waits for more input: all so far, then more.
    OrderedLines lines(
        2, [](std::size_t) {}, slowEcho);
    std::string out;
    for (int i = 0; i < 5; ++i) lines.add(std::to_string(i), out);
    lines.finish(out);
    EXPECT_EQ(out, numbers(5));
    for (int i = 5; i < 100; ++i) lines.add(std::to_string(i), out);
    lines.finish(out);
    EXPECT_EQ(out, numbers(100));
}

TEST(OrderedLines, ARenderFailureSurfacesAfterTheLinesBeforeIt) {
    OrderedLines lines(
        2, [](std::size_t) {},
        [](std::size_t worker, std::string_view name, std::string& out) {
            if (name == "700") throw std::runtime_error("bad name");
            slowEcho(worker, name, out);
        });
    std::string out;
    bool thrown = false;
    try {
        for (int i = 0; i < 2000; ++i) lines.add(std::to_string(i), out);
        lines.finish(out);
    } catch (const std::runtime_error& error) {
        thrown = true;
        EXPECT_STREQ(error.what(), "bad name");
    }
    EXPECT_TRUE(thrown);
    // Only whole jobs before the failing one were handed back.
    EXPECT_EQ(out, numbers(static_cast<int>(out.empty() ? 0 : lines.collected())));
    EXPECT_LE(lines.collected(), 700u);
}

TEST(OrderedLines, AWorkerThatCannotStartFailsTheRun) {
    std::atomic<int> rendered{0};
    OrderedLines lines(
        2,
        [](std::size_t worker) {
            if (worker == 1) throw std::runtime_error("no parser");
        },
        [&](std::size_t, std::string_view, std::string&) { ++rendered; });
    std::string out;
    EXPECT_THROW(
        {
            for (int i = 0; i < 1000; ++i) lines.add("x", out);
            lines.finish(out);
        },
        std::runtime_error);
}

}  // namespace
}  // namespace quorvanite::cli
