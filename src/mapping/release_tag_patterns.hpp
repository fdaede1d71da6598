// Patterns that more than one rule of the video, edition and tag spans tests.
#pragma once

#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

// The word Hybrid between separators or brackets.
const text::Regex& isHybrid();

// A stereoscopic mark: 3D, SBS, OU, TAB and their half and full forms.
const text::Regex& isThreeD();

}  // namespace quorvanite::model
