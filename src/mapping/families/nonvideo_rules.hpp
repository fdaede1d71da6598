// The fields of music, books, comics, software and games, read from the spans
// the segmenter already gives: the title's spans hold the artist and album or
// the author, "other" spans the versions, platform spans the devices and
// architectures, volume and episode markers the volumes, issues and chapters.
#pragma once

#include <vector>

#include "mapping/mapping_state.hpp"
#include "quorvanite/analysis.hpp"

namespace quorvanite::model {

// The kind that words of the name state for a music, book, comic, software or
// game release whatever the verdict says ("eBook", "cbz", "Incl.Keygen", a
// scene music video), with the medium it implies; unknown when none does.
ContentKind nonVideoKindStated(MappingState& state);

// After the finishing steps: the artist, album, author, version, platform,
// architecture, volume, issue and chapter of a name of those kinds, its title
// cut to the work's, and no HDR format for a medium that is not video.
void readNonVideoFields(MappingState& state, const std::vector<SegmentedSpan>& spans);

}  // namespace quorvanite::model
