// Release-group, site-banner and tracker-tag spans.
#include <string>

#include "model/mapping/helpers.hpp"
#include "model/mapping/rules.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite::model {

namespace {

void mapReleaseGroup(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    ReleaseInfo& info = state.info;
    std::string group = convert::groupText(text);
    // A rejected group is still recorded against its span, with an empty value, but it reaches
    // neither releaseGroups nor releaseGroup.
    if (group.empty() || convert::isNeverAGroup(group)) {
        state.builder.record(Field::releaseGroup, "", span, text);
        return;
    }
    appendUnique(info.releaseGroups, group);
    // The first accepted group becomes the main one; later ones only join the list. The move below
    // comes last because both fields need the text.
    if (info.releaseGroup.empty()) info.releaseGroup = group;
    state.builder.record(Field::releaseGroup, std::move(group), span, text);
}

}  // namespace

// Banners and tracker tags are recorded word for word and leave the release info alone.
void mapGroupSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    switch (span.type) {
        case SpanType::releaseGroup:
            return mapReleaseGroup(state, span, text);
        case SpanType::siteBanner:
            return state.builder.record(Field::siteBanner, std::string(text), span, text);
        case SpanType::trackerTag:
            return state.builder.record(Field::trackerTag, std::string(text), span, text);
        default:
            return;
    }
}

}  // namespace quorvanite::model
