/*
 * Builds each pattern once, on its first call, and returns that same object afterwards.
 */
#include "mapping/release_tag_patterns.hpp"

namespace quorvanite::model {

const text::Regex& isHybrid() {
    static const text::Regex pattern(R"((?:^|[ ._\-/\[(,+~&;])Hybrid(?:$|[ ._\-/\]),+~&;]))", true);
    return pattern;
}

const text::Regex& isThreeD() {
    // Brackets are no boundary here, unlike in isHybrid: ".3D." matches with "3D" in group 1,
    // "[3D]" does not.
    static const text::Regex pattern(
        R"((?:^|[ ._\-])(3D|(?:Half|Full)[ ._-]?SBS|HSBS|SBS|(?:Half|Full)[ ._-]?OU|HOU|OU|TAB)(?:$|[ ._\-]))",
        true);
    return pattern;
}

}  // namespace quorvanite::model
