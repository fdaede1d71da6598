// Checks that a network's schema speaks the library's vocabularies: every
// span type and every global class must map to a value the mapping knows.
#pragma once

#include <string>
#include <vector>

#include "analysis/segmenter.hpp"

namespace quorvanite::model {

// Each throws std::runtime_error with a "segmenter schema ..." message on the
// first mismatch.
void checkSpanTypes(const std::vector<std::string>& spanTypes);
void checkGlobalFields(const std::vector<Segmenter::GlobalField>& fields);

}  // namespace quorvanite::model
