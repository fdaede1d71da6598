// Russian names signed by their dub studio after the language tag
// ("Show.S02E01.rus.StudioName.TV.avi", "Series.S01E05.rus.LostFilm.TV.avi"):
// the studio is the group, and the tag a Russian track.
#include <string>

#include "convert/codec_hdr_bit_depth.hpp"
#include "convert/resolution_source.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"

namespace quorvanite::model {

void readDubStudio(MappingState& state) {
    static const text::Regex studioAtTheEnd(
        R"([._ ]((?i:rus|ukr))[._ ]([A-Za-z][A-Za-z0-9]{2,})(?:[._ ]TV(?:\.[A-Za-z0-9]{2,4})?|\.[A-Za-z0-9]{2,4})$)",
        false);
    ReleaseInfo& info = state.info;
    if (!info.releaseGroup.empty()) return;
    const text::Match match = studioAtTheEnd.match(state.name);
    if (!match.matched) return;
    const std::string studio(match.captured(2));
    // The extension, or a source, codec or frame size after the tag, is no studio.
    if (containsInsensitive(info.container, studio) ||
        convert::sourceReadings(studio).source != SourceKind::none ||
        convert::codecValue(studio) != VideoCodec::none ||
        convert::resolutionValue(studio) != ResolutionTier::none)
        return;
    info.releaseGroup = studio;
    appendUnique(info.releaseGroups, studio);
    state.builder.record(Field::releaseGroup, studio,
                         scannedSpan(match.capturedStart(2), match.capturedEnd(2)), match.captured(2));
    const std::string code = containsAsciiWithoutCase(match.captured(1), {"ukr"}) ? "ukr" : "rus";
    appendUnique(info.audioLanguages, code);
    // The tag and the studio read as the episode's title are neither.
    if (containsInsensitive(info.episodeTitle, studio)) info.episodeTitle.clear();
}

}  // namespace quorvanite::model
