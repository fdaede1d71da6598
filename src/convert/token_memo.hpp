// The values of a converter, a pure function of a short text, kept for the
// texts one thread has seen: the same few tokens (1080p, WEB-DL, x264,
// DDP5.1, ENG) come back name after name, and reading one runs several
// expressions. Bounded: a full memo starts over. Internal to the library.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvanite::convert {

template <typename Value>
class TokenMemo {
  public:
    static constexpr std::size_t kTokens = 2048;
    static constexpr std::size_t kTokenBytes = 64;

    // `compute(text)`, from the memo when the text was seen before. A longer
    // text than kTokenBytes is computed every time and not kept.
    template <typename Compute>
    Value valueOf(std::string_view text, Compute compute) {
        if (text.size() > kTokenBytes) return compute(text);
        if (const auto found = values_.find(text); found != values_.end()) return found->second;
        if (values_.size() >= kTokens) values_.clear();
        return values_.emplace(std::string(text), compute(text)).first->second;
    }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> values_;
};

}  // namespace quorvanite::convert
