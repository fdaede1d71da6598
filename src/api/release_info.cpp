/*
 * Finds a field's first origin; the pointer is valid until info.origins changes, null without a
 * match.
 */
#include "quorvanite/release_info.hpp"

namespace quorvanite {

const FieldOrigin* originOf(const ReleaseInfo& info, Field field) noexcept {
    for (const FieldOrigin& origin : info.origins) {
        if (origin.field == field) return &origin;
    }
    return nullptr;
}

}  // namespace quorvanite
