#include "convert/row_groups.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace convert = quorvanite::convert;
using quorvanite::text::Regex;

namespace {

// Seven rows in runs of three: the last run holds one row.
const std::vector<std::string> kRows = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "omega"};

Regex alternationOf(std::size_t begin, std::size_t end) {
    std::string pattern;
    for (std::size_t row = begin; row < end; ++row) pattern += (row > begin ? "|" : "") + kRows[row];
    return Regex(pattern);
}

std::vector<std::size_t> candidates(const convert::RowGroups& groups, std::string_view text) {
    std::vector<std::size_t> rows;
    groups.forEachCandidate(text, [&](std::size_t row) {
        rows.push_back(row);
        return true;
    });
    return rows;
}

TEST(RowGroups, VisitsEveryRowOfTheRunsThatMatchInOrder) {
    const convert::RowGroups groups(kRows.size(), 3, alternationOf);
    const struct {
        const char* text;
        std::vector<std::size_t> rows;
    } cases[] = {
        {"nothing here", {}},
        {"beta", {0, 1, 2}},
        {"omega", {6}},
        {"gamma.epsilon", {0, 1, 2, 3, 4, 5}},
        {"alpha.omega", {0, 1, 2, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(candidates(groups, c.text), c.rows);
    }
}

TEST(RowGroups, StopsWhenTheVisitSaysSo) {
    const convert::RowGroups groups(kRows.size(), 3, alternationOf);
    std::vector<std::size_t> seen;
    groups.forEachCandidate("beta.delta", [&](std::size_t row) {
        seen.push_back(row);
        return row != 1;
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
}

// The runs' alternations decide alone: a row whose own expression would
// match a text that its run's alternation misses is never tried. Here the
// middle run's alternation leaves out "zeta", so a text naming only "zeta"
// reaches no row, while the run of "epsilon" still gives all three.
TEST(RowGroups, ARowMatchingOnlyOutsideItsRunsAlternationIsSkipped) {
    const convert::RowGroups groups(kRows.size(), 3, [](std::size_t begin, std::size_t end) {
        return begin == 3 ? Regex("delta|epsilon") : alternationOf(begin, end);
    });
    EXPECT_EQ(candidates(groups, "zeta!"), (std::vector<std::size_t>{}));
    EXPECT_EQ(candidates(groups, "epsilon"), (std::vector<std::size_t>{3, 4, 5}));
}

TEST(RowGroups, TheAlternationOfAllRowsGatesTheRuns) {
    // An alternation of all rows that finds nothing skips every run, however
    // the runs' own alternations would answer.
    const convert::RowGroups groups(kRows.size(), 3, [](std::size_t begin, std::size_t end) {
        return begin == 0 && end == kRows.size() ? Regex("alpha") : alternationOf(begin, end);
    });
    EXPECT_EQ(candidates(groups, "beta"), (std::vector<std::size_t>{}));
    EXPECT_EQ(candidates(groups, "alpha"), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
