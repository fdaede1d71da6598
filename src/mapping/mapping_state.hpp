// What the span rules and finishing steps of one mapping call share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mapping/builder.hpp"
#include "quorvanite/analysis.hpp"
#include "quorvanite/release_info.hpp"

namespace quorvanite::convert {
// Defined with the HDR converters; only stored here.
enum class HdrFormat : std::uint8_t;
}  // namespace quorvanite::convert

namespace quorvanite::model {

struct MappingState {
    MappingState(std::string_view analysedName, ReleaseInfo& record)
        : name(analysedName), info(record), builder(record) {}

    // The analysed name; span offsets index it.
    const std::string_view name;
    ReleaseInfo& info;
    Builder builder;

    // Titles: where the title began, where it and the episode title last grew, and a title piece
    // seen before any title, waiting for an adjacent main title.
    std::int32_t titleBegin = -1;
    std::int32_t lastTitleEnd = -1;
    std::int32_t lastEpisodeTitleEnd = -1;
    std::string pendingTitle;
    std::int32_t pendingTitleEnd = -1;

    // Numbering. episodeSpanPresent: some span of the name is typed as an
    // episode or a season-and-episode marker, whether mapped yet or not.
    bool episodeSpanPresent = false;
    bool seasonSeen = false;
    bool episodeSeen = false;
    bool seasonFromCombinedMarker = false;
    // End of the last episode marker span, for a run written "01 ~ 12".
    std::int32_t lastEpisodeMarkerEnd = -1;
    // End of an air date read from a title piece and the text after it
    // ("番組 2023.05.10"): episode spans before it are the date's numbers.
    std::int32_t airDateEnd = -1;
    // End of a recorder's stamp of date and time ("202405061830"), or -1.
    std::int32_t broadcastStampEnd = -1;

    // End of the last alternative title in Chinese, Japanese or Korean.
    std::int32_t nativeAlternativeEnd = -1;
    // End of the last site banner span ("www.Site" of "www.Site.party - Title").
    std::int32_t siteBannerEnd = -1;
    // Titles of a rooted name's folders ("/media/Show/Season 1/..."): the last
    // one, for a file name that holds no title.
    std::string folderTitle;
    SegmentedSpan folderTitleSpan{};

    // Groups: the group came from a leading bracket that a closing "-GRP"
    // replaces: one without Latin letters ("[中文片名] Movie.2019.1080p-GRP"), or
    // a tag before a dotted scene name ("[REQ].Show.S02E02.HDTV-GRP").
    bool groupFromLeadingBracket = false;

    // Subtitles: the end of a bracket that announces several subtitle
    // languages ("[Multiple Subtitle]") and of each language bracket right
    // after it, or -1.
    std::int32_t subtitleListEnd = -1;
    // End of the last subtitle tag read from a span typed otherwise ("Sub Ita"),
    // which languages right after it continue, or -1.
    std::int32_t subtitleTagEnd = -1;

    // Video: end of the last resolution span less any trailing connective, and
    // whether the current source came from a bare "UHD" token.
    std::int32_t lastResolutionEnd = -1;
    bool sourceFromBareUhd = false;
    // The resolution came from a span that states lines or a width in digits
    // ("720p", "1920x1080"), not from a word alone ("4K", "FHD").
    bool screenSizeFromDigits = false;
    // The first bare frame height ("720") and NTSC or PAL typed "other"; they
    // fill the resolution and the source when no other span did.
    SegmentedSpan bareFrameHeight{};
    SegmentedSpan analogueStandard{};

    // Revision tags seen in edition spans.
    std::int32_t statedRevision = 0;
    bool revisionTagged = false;

    // The preferred HDR format so far (0 is SDR) and its rank.
    convert::HdrFormat bestHdrFormat{};
    std::int32_t bestHdrRank = 0;

    // First non-empty audio values, normalised again when the mapping ends.
    std::string keptAudioCodec;
    std::string keptAudioChannels;
    std::string keptAudioProfile;

    // The content kind's label when the container's medium corrected the verdict.
    std::string_view correctedContentKind;

    // Working copies of the verdicts, set by the prologue.
    ContentKind contentKindValue = ContentKind::unknown;
    NumberingKind numberingKindValue = NumberingKind::unknown;
    PackScope packScopeValue = PackScope::unknown;
    SpecialKind specialKindValue = SpecialKind::unknown;
};

}  // namespace quorvanite::model
