// The release mapping: one pass over the spans, each handed to the rule of its
// type, then the finishing steps that need the whole record.
#include <algorithm>
#include <string_view>
#include <vector>

#include "mapping/mapping_state.hpp"
#include "mapping/families/nonvideo_rules.hpp"
#include "mapping/rules.hpp"
#include "mapping/verdict_steps.hpp"
#include "quorvanite/mapping.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

// The switch picks a rule by type alone; the whole span goes along because a rule shared by
// several types, such as mapGroupSpan, switches on span.type again. Rules may also retag a copy of
// the span and call another rule directly, so not every call to a rule comes through here.
void mapSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::main:
            return mapMainSpan(state, span, text);
        case SpanType::alt:
            return mapAltSpan(state, span, text);
        case SpanType::subtitlePart:
            return mapSubtitlePartSpan(state, span, text);
        case SpanType::franchisePrefix:
            return mapFranchisePrefixSpan(state, span, text);
        case SpanType::episodeTitle:
            return mapEpisodeTitleSpan(state, span, text);
        case SpanType::year:
            return mapYearSpan(state, span, text);
        case SpanType::packMarker:
            return mapPackMarkerSpan(state, span, text);
        case SpanType::specialMarker:
            return mapSpecialMarkerSpan(state, span, text);
        case SpanType::volumeMarker:
            return mapVolumeMarkerSpan(state, span, text);
        case SpanType::seasonMarker:
            return mapSeasonMarkerSpan(state, span, text);
        case SpanType::episodeMarker:
            return mapEpisodeMarkerSpan(state, span, text);
        case SpanType::seasonEpisodeMarker:
            return mapSeasonEpisodeMarkerSpan(state, span, text);
        case SpanType::resolution:
        case SpanType::frameSize:
        case SpanType::sourceType:
        case SpanType::platform:
        case SpanType::codec:
        case SpanType::bitDepth:
        case SpanType::hdr:
            return mapVideoSpan(state, span, text);
        case SpanType::edition:
            return mapEditionSpan(state, span, text);
        case SpanType::container:
        case SpanType::fileExtension:
        case SpanType::crc32:
            return mapTagSpan(state, span, text);
        case SpanType::audioCodec:
        case SpanType::audioFeature:
        case SpanType::audioChannels:
        case SpanType::audioLanguage:
        case SpanType::dualAudioTag:
            return mapAudioSpan(state, span, text);
        case SpanType::subtitleLanguage:
        case SpanType::hardsubTag:
            return mapSubtitleSpan(state, span, text);
        // These three share a rule because the type is not final: a tracker tag that closes the
        // name after a dash, as in "-ADWeb", becomes the release group when no earlier span gave
        // one.
        case SpanType::releaseGroup:
        case SpanType::siteBanner:
        case SpanType::trackerTag:
            return mapGroupSpan(state, span, text);
        case SpanType::other:
            return mapOtherSpan(state, span, text);
        default:
            // Sizes, text outside every span and unknown types say nothing
            // the record keeps.
            return;
    }
}

// The steps share one state and run in a fixed order, each seeing what the spans and the steps
// before it left there.
void finish(MappingState& state, const Analysis& analysis) {
    titleFromFolders(state, analysis);
    settleOtherSpans(state);
    cutLeadingDateFromTitle(state);
    promoteAlternativeTitle(state);
    scanStereoscopicLayout(state);
    scanWrittenOutSeasonEpisode(state);
    yearFromAirDate(state);
    settleRevision(state);
    settleHdr(state);
    settleAudio(state);
    readSubtitleFileLanguage(state);
    settleMedium(state);
    correctContentKind(state);
    // Kept in a local because recordVerdicts needs the result, so the numbering has to be
    // corrected before the verdicts are recorded.
    const bool numberingCorrected = correctNumbering(state);
    recordVerdicts(state, analysis, numberingCorrected);
    flagsFromVerdicts(state);
    moveAbsoluteNumbering(state);
    settleEditions(state);
    readRomanSeason(state);
    preferClosingSiteGroup(state);
    readDubStudio(state);
    settleFansubTags(state);
    readBroadcastRecording(state);
    cutSubtitleSiteIndex(state);
    readEpisodesSoFar(state);
    state.info.hasTitle = !state.info.title.empty();
}

}  // namespace

ReleaseInfo releaseInfoFromAnalysis(std::string_view name, const Analysis& analysis) {
    ReleaseInfo info;
    info.name = std::string(text::trimmed(name));
    // Without segmentation the record carries just the trimmed name; no rule or finishing step
    // runs.
    if (!analysis.segmented) return info;
    // The state works on the untrimmed name, since the span offsets count from its first byte;
    // info.name, already trimmed, could be shifted against them.
    MappingState state(name, info);
    // About one origin per span and one per verdict: grown once, not moved
    // string by string at every doubling.
    info.origins.reserve(analysis.spans.size() + 8);
    applyVerdicts(state, analysis);
    std::vector<SegmentedSpan> pieces;
    // When glued spans are split, the pieces replace the analysis's own list for the rest of the
    // mapping. The reference copies neither vector, so pieces must outlive it.
    const std::vector<SegmentedSpan>& spans = splitGluedSpans(name, analysis.spans, pieces) ? pieces : analysis.spans;
    // Looked up over the whole list before the loop, so a rule for an early span can know of an
    // episode marker that comes later.
    state.episodeSpanPresent = std::any_of(spans.begin(), spans.end(), [](const SegmentedSpan& span) {
        return span.type == SpanType::episodeMarker || span.type == SpanType::seasonEpisodeMarker;
    });
    // List order matters: the first release group is normally kept, and a site banner must be
    // mapped before the group rule that looks for a title right after it.
    for (const SegmentedSpan& span : spans) {
        // Empty, reversed or out-of-range spans are dropped here, so the rules can cast offsets to
        // unsigned and index the name. With a 10-byte name, 0 to 10 passes and 0 to 11 is skipped.
        if (span.begin < 0 || span.begin >= span.end || static_cast<std::size_t>(span.end) > name.size()) {
            continue;
        }
        // This must stay a view into the name, not a copy: the group rules work out offsets by
        // subtracting state.name.data() from text.data(). Trimming shortens the text but leaves
        // the span's offsets as they were.
        const std::string_view text = text::trimmed(name.substr(
            static_cast<std::size_t>(span.begin), static_cast<std::size_t>(span.end - span.begin)));
        if (!text.empty()) mapSpan(state, span, text);
    }
    finish(state, analysis);
    // Runs on the finished record and takes the split spans, whereas finish was given the analysis
    // with its original ones.
    readNonVideoFields(state, spans);
    return info;
}

}  // namespace quorvanite::model
