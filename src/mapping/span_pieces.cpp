// Spans the segmenter glued across a dash in names written as one dashed
// slug ("the-last-of-us-s01e03-1080p-web", "movie-2021-1080p-webrip"): the
// frame size at the end of such a span is a resolution span of its own, and
// the piece before it keeps its type, or becomes the year it spells.
#include <string_view>
#include <vector>

#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"

namespace quorvanite::model {

namespace {

bool isPlainYear(std::string_view text) {
    return text.size() == 4 && convert::allAsciiDigits(text) && (text.substr(0, 2) == "19" || text.substr(0, 2) == "20");
}

// The byte after the last dash of the span, or -1: the tail must be a frame
// size and the head must hold something before the dash.
std::int32_t frameSizeTailBegin(std::string_view name, const SegmentedSpan& span) {
    const std::string_view text =
        name.substr(static_cast<std::size_t>(span.begin), static_cast<std::size_t>(span.end - span.begin));
    const std::size_t dash = text.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || !isFrameSizeWord(text.substr(dash + 1))) return -1;
    if (span.type == SpanType::resolution || span.type == SpanType::frameSize) {
        // "2021-1080p" typed as the resolution: the year and the resolution.
        if (!isPlainYear(text.substr(0, dash))) return -1;
    } else if (span.type == SpanType::main || span.type == SpanType::alt || span.type == SpanType::unknown) {
        // A title may end in a number and a letter of its own.
        return -1;
    }
    return span.begin + static_cast<std::int32_t>(dash) + 1;
}

}  // namespace

bool splitGluedSpans(std::string_view name, const std::vector<SegmentedSpan>& spans,
                     std::vector<SegmentedSpan>& pieces) {
    bool split = false;
    for (std::size_t i = 0; i < spans.size() && !split; ++i) {
        const SegmentedSpan& span = spans[i];
        split = span.begin >= 0 && span.begin < span.end && static_cast<std::size_t>(span.end) <= name.size() &&
                frameSizeTailBegin(name, span) >= 0;
    }
    if (!split) return false;
    pieces.clear();
    pieces.reserve(spans.size() + 2);
    for (const SegmentedSpan& span : spans) {
        const std::int32_t tail = span.begin >= 0 && span.begin < span.end &&
                                          static_cast<std::size_t>(span.end) <= name.size()
                                      ? frameSizeTailBegin(name, span)
                                      : -1;
        if (tail < 0) {
            pieces.push_back(span);
            continue;
        }
        SegmentedSpan head = span;
        head.end = tail - 1;
        if (span.type == SpanType::resolution || span.type == SpanType::frameSize) {
            head.type = SpanType::year;
            head.typeName = "year";
        }
        SegmentedSpan resolution = span;
        resolution.begin = tail;
        resolution.type = SpanType::resolution;
        resolution.typeName = "resolution";
        pieces.push_back(std::move(head));
        pieces.push_back(std::move(resolution));
    }
    return true;
}

}  // namespace quorvanite::model
