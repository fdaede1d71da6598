// A table of expressions tried in row order, with its rows in runs of a few
// under one alternation each, and all rows under one more. The alternations
// are tried first: where one finds nothing, none of its rows can find
// anything either, and most texts name no row at all. Internal to the library.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "quorvanite/text/regex.hpp"

namespace quorvanite::convert {

class RowGroups {
  public:
    // `alternationOf(begin, end)` gives an expression that matches wherever
    // one of the rows from `begin` to `end` (exclusive) would match.
    RowGroups(std::size_t rows, std::size_t rowsPerGroup,
              const std::function<text::Regex(std::size_t, std::size_t)>& alternationOf);

    // Calls `visit(row)`, in row order, for every row of each run whose
    // alternation matches the text, until it returns false. The rows of
    // other runs are skipped without being tried.
    template <typename Visit>
    void forEachCandidate(std::string_view text, Visit visit) const {
        if (!all_.matches(text)) return;
        for (const Group& group : groups_) {
            if (!group.regex.matches(text)) continue;
            for (std::size_t row = group.begin; row < group.end; ++row)
                if (!visit(row)) return;
        }
    }

  private:
    struct Group {
        text::Regex regex;
        std::size_t begin;
        std::size_t end;
    };

    text::Regex all_;
    std::vector<Group> groups_;
};

}  // namespace quorvanite::convert
