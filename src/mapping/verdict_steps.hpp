// The mapping's use of the whole-name verdicts: the prologue that copies them
// into the record, and the finishing steps that derive the medium, correct the
// numbering, record the verdict origins and set the flags they imply.
#pragma once

#include "mapping/mapping_state.hpp"
#include "quorvanite/analysis.hpp"

namespace quorvanite::model {

// Verdict values (looked up again from the label when the analysis has none),
// the anime flag and the confidences, into the record and the working copies.
void applyVerdicts(MappingState& state, const Analysis& analysis);

// Finishing steps 8 to 12, in this order.
void settleMedium(MappingState& state);
// True when an "absolute" verdict was turned into "season_episode".
bool correctNumbering(MappingState& state);
// A file in an audio, book or comic container (".flac", ".m4b", ".epub",
// ".cbz") is of that medium's kind whatever the verdict read from its name.
void correctContentKind(MappingState& state);
void recordVerdicts(MappingState& state, const Analysis& analysis, bool numberingCorrected);
void flagsFromVerdicts(MappingState& state);
void moveAbsoluteNumbering(MappingState& state);

}  // namespace quorvanite::model
