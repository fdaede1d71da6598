// Container and file-extension spans, and checksum spans.
#include <string>

#include "convert/containers_platforms_subtitles.hpp"
#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/release_tag_patterns.hpp"
#include "mapping/rules.hpp"

namespace quorvanite::model {

namespace {

// The last extension decides the medium: Movie.mkv.srt is a subtitle file.
void mapContainer(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    std::string container = convert::containerValue(text);
    if (!container.empty()) {
        info.container = container;
        info.medium = convert::mediumOfContainer(container);
        if (info.medium == MediumKind::subtitle && info.subtitleFormat == SubtitleFormat::none) {
            info.subtitleFormat = convert::subtitleFormatValue(container);
        }
    }
    state.builder.record(Field::container, std::move(container), span, text);
}

// The segmenter takes a bracketed 3D mark for a checksum now and then.
void mapChecksum(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (convert::isChecksum(text)) {
        state.builder.record(Field::crc32, std::string(text), span, text);
    } else if (matches(text, isThreeD())) {
        state.info.threeD = true;
        state.builder.record(Field::threeD, "yes", span, text);
    } else {
        state.builder.record(Field::crc32, "", span, text);
    }
}

// "Gotham.S01E05.WEB-DL.x264.AAC": an audio codec where the file extension
// would be, after a video source or codec, is the release's audio codec, not
// an audio file's container.
bool isAudioCodecInVideoName(const MappingState& state, const SegmentedSpan& span, std::string_view text) {
    return span.type == SpanType::fileExtension && state.info.audioCodec.empty() &&
           (state.info.videoCodec != VideoCodec::none || state.info.source != SourceKind::none) &&
           convert::isAnyWithoutCase(text, {"aac", "ac3", "eac3", "dts", "flac", "mp3", "opus", "truehd"});
}

}  // namespace

void mapTagSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::container:
        case SpanType::fileExtension:
            if (isAudioCodecInVideoName(state, span, text)) {
                SegmentedSpan audio = span;
                audio.type = SpanType::audioCodec;
                return mapAudioSpan(state, audio, text);
            }
            return mapContainer(state, span, text);
        case SpanType::crc32:
            return mapChecksum(state, span, text);
        default:
            return;
    }
}

}  // namespace quorvanite::model
