// Source words the segmenter cuts at their dash ("SAT" then "Rip", "BR" then
// "Screener"): the word before the dash read alone names no source or another.
#include "convert/resolution_source.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

bool mappedAsDashedSource(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    constexpr std::size_t kLongestHalf = 5;
    const auto begin = static_cast<std::size_t>(span.begin);
    if (begin < 2 || state.name[begin - 1] != '-' || !isAsciiText(text)) return false;
    // The word before the dash: ASCII letters after a separator or the start.
    std::size_t start = begin - 1;
    while (start > 0 && text::isAsciiLetter(static_cast<unsigned char>(state.name[start - 1]))) --start;
    const std::size_t length = begin - 1 - start;
    if (length < 2 || length > kLongestHalf ||
        (start > 0 && !isWordGap(state.name[start - 1]) && state.name[start - 1] != '[' &&
         state.name[start - 1] != '('))
        return false;
    const std::string_view word = state.name.substr(start, length);
    const std::string_view joined = state.name.substr(start, static_cast<std::size_t>(span.end) - start);
    const SourceKind together = convert::sourceReadings(joined).source;
    const SourceKind before = convert::sourceReadings(word).source;
    if (together == SourceKind::none || together == before) return false;
    // The word before may have given its own reading ("BR": a Blu-ray); the
    // whole word replaces it, and only it.
    ReleaseInfo& info = state.info;
    if (info.source != SourceKind::none && info.source != before) return false;
    info.source = together;
    SegmentedSpan whole = span;
    whole.begin = static_cast<std::int32_t>(start);
    state.builder.record(Field::releaseSource, std::string(label(together)), whole, joined);
    return true;
}

}  // namespace quorvanite::model
