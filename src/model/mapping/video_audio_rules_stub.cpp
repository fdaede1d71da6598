// Placeholder definitions for the video, edition, tag, audio, subtitle and
// group rules and their finishing steps, until their real definitions replace
// this file. They leave every span of these types without an origin.
#include "model/mapping/rules.hpp"

namespace quorvanite::model {

void mapVideoSpan(MappingState&, const SegmentedSpan&, std::string_view) {}
void mapEditionSpan(MappingState&, const SegmentedSpan&, std::string_view) {}
void mapTagSpan(MappingState&, const SegmentedSpan&, std::string_view) {}
void mapAudioSpan(MappingState&, const SegmentedSpan&, std::string_view) {}
void mapSubtitleSpan(MappingState&, const SegmentedSpan&, std::string_view) {}
void mapGroupSpan(MappingState&, const SegmentedSpan&, std::string_view) {}

void scanStereoscopicLayout(MappingState&) {}
void settleRevision(MappingState&) {}
void settleHdr(MappingState&) {}
void settleAudio(MappingState&) {}
void settleEditions(MappingState&) {}

}  // namespace quorvanite::model
