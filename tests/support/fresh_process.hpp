// Runs a piece of a test in a freshly started copy of the test program, for
// behaviour that depends on process-wide state fixed at first use (the kernel
// dispatch, the stride quantum) or read at load (environment variables).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvanite::testing {

using Environment = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Sets variables (nullopt unsets) for the life of the object and restores them.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const Environment& changes) {
        for (const auto& [name, value] : changes) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The text as a regular expression that matches exactly it.
inline std::string literalPattern(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Re-executes this test program (gtest's "threadsafe" death-test style starts a
// new process image, so no state of this one carries over), runs `body` there
// with `environment` applied and expects it to report `expected`.
inline void expectInFreshProcess(const Environment& environment, const std::function<std::string()>& body,
                                 const std::string& expected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment scoped(environment);
    EXPECT_EXIT(
        {
            const std::string report = body();
            std::fprintf(stderr, "report=[%s]\n", report.c_str());
            std::fflush(stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::ContainsRegex(literalPattern("report=[" + expected + "]")));
}

}  // namespace quorvanite::testing
