// Regular expressions over PCRE2 (8-bit code units, UTF and Unicode properties,
// JIT-compiled). A compiled Regex is immutable and may be matched from any
// number of threads at once; each thread keeps its own match data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "quorvanite/export.h"

namespace quorvanite::text {

struct RegexOptions {
    // Any non-zero value ignores case.
    std::uint8_t caseInsensitive = 0;
};

// The outcome of one match: plain value, fixed size, refers to the caller's subject.
struct Match {
    static constexpr int kMaxGroups = 16;
    static constexpr std::size_t npos = std::string_view::npos;

    bool matched = false;
    // Number of valid offset pairs (group 0 included).
    std::int32_t count = 0;
    std::string_view subject;
    // Start and end byte offsets of group 0 and groups 1 to 15; a group that did
    // not take part holds npos.
    std::array<std::pair<std::size_t, std::size_t>, kMaxGroups> offsets{};

    std::size_t capturedStart(int group) const {
        return valid(group) ? offsets[static_cast<std::size_t>(group)].first : npos;
    }
    std::size_t capturedEnd(int group) const {
        return valid(group) ? offsets[static_cast<std::size_t>(group)].second : npos;
    }
    // The group's text, or an empty view with a null data pointer when the group
    // is unset, out of range or inverted (possible with \K in a lookahead).
    std::string_view captured(int group) const {
        const std::size_t start = capturedStart(group);
        const std::size_t end = capturedEnd(group);
        if (start == npos || end == npos || end < start || end > subject.size()) return {};
        return subject.substr(start, end - start);
    }

  private:
    bool valid(int group) const { return matched && group >= 0 && group < count && group < kMaxGroups; }
};

class QUORVANITE_API Regex {
  public:
    // Throws std::invalid_argument ("quorvanite regex: ...") for a bad pattern.
    explicit Regex(std::string_view pattern, RegexOptions options = {});
    Regex(std::string_view pattern, bool caseInsensitive);
    ~Regex();

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Searches the subject from byte offset `start`. A start past the end, an
    // invalid UTF-8 subject, a start inside a character or any other matcher
    // error is reported as no match.
    Match match(std::string_view subject, std::size_t start = 0) const;

    // Whether match() would find a match, without building the Match: the
    // cheaper call where only that is asked.
    bool matches(std::string_view subject, std::size_t start = 0) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvanite::text
