// Values that both the indexed accessors and the flat view report.
#pragma once

#include <cstdint>

#include "quorvanite/release_info.hpp"

namespace quorvanite::capi {

// The flag of rp_flag's index; false outside the table.
bool flagOf(const ParseResult& result, int index);
std::uint32_t hdrFormatsOf(const ReleaseInfo& info);

// Year in the low 16 bits, month in bits 16 to 23, day in 24 to 31; 0 when
// there is no date.
inline std::uint32_t packedDate(const ReleaseDate& date) {
    if (date.year == 0) return 0;
    return static_cast<std::uint16_t>(date.year) | static_cast<std::uint32_t>(date.month) << 16 |
           static_cast<std::uint32_t>(date.day) << 24;
}

}  // namespace quorvanite::capi
