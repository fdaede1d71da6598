#include "mapping/builder.hpp"

#include <utility>

namespace quorvanite::model {

// Origins are built in place at the end of the list: a name records one for
// about every span, and moving each finished one in would move its strings
// again.
void Builder::record(Field field, std::string value, const SegmentedSpan& span, std::string_view text) {
    FieldOrigin& origin = info_.origins.emplace_back();
    origin.field = field;
    origin.unresolved = value.empty();
    origin.value = std::move(value);
    origin.text.assign(text);
    origin.begin = span.begin;
    origin.end = span.end;
    origin.confidence = span.confidence;
}

void Builder::verdict(Field field, const SegmentedField& verdict) {
    if (verdict.label.empty()) return;
    FieldOrigin& origin = info_.origins.emplace_back();
    origin.field = field;
    origin.value = verdict.label;
    origin.begin = -1;
    origin.end = -1;
    origin.confidence = verdict.confidence;
    origin.unresolved = false;
}

SegmentedSpan scannedSpan(std::size_t begin, std::size_t end) {
    SegmentedSpan span;
    span.begin = static_cast<std::int32_t>(begin);
    span.end = static_cast<std::int32_t>(end);
    span.confidence = 1.0f;
    return span;
}

}  // namespace quorvanite::model
