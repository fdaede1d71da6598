/*
 * Builds the alternations once, at construction: one over the whole table, then one for each run
 * of consecutive rows.
 */
#include "convert/row_groups.hpp"

#include <algorithm>

namespace quorvanite::convert {

RowGroups::RowGroups(std::size_t rows, std::size_t rowsPerGroup,
                     const std::function<text::Regex(std::size_t, std::size_t)>& alternationOf)
    : all_(alternationOf(0, rows)) {
    // A run length of zero would leave the loop below standing still, so it counts as one.
    const std::size_t step = std::max<std::size_t>(rowsPerGroup, 1);
    for (std::size_t begin = 0; begin < rows; begin += step) {
        // Seven rows in runs of three give 0-3, 3-6 and 6-7.
        const std::size_t end = std::min(begin + step, rows);
        groups_.push_back({alternationOf(begin, end), begin, end});
    }
}

}  // namespace quorvanite::convert
