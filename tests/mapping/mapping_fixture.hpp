// Hand-built analyses for the release-mapping tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "quorvanite/analysis.hpp"
#include "quorvanite/mapping.hpp"
#include "quorvanite/release_info.hpp"

namespace mapping_fixture {

using quorvanite::Analysis;
using quorvanite::SegmentedSpan;
using quorvanite::SpanType;

struct Piece {
    SpanType type;
    std::string_view text;  // found in the name, after the previous piece when it occurs there
};

// The range is half-open: end is one past the last byte. All spans get the same confidence unless
// a caller passes another.
inline SegmentedSpan spanAt(SpanType type, std::int32_t begin, std::int32_t end, float confidence = 0.9f) {
    SegmentedSpan span;
    span.type = type;
    span.typeName = std::string(quorvanite::spanTypeName(type));
    span.begin = begin;
    span.end = end;
    span.confidence = confidence;
    return span;
}

// A segmented analysis of `name` whose spans cover the given pieces, in order.
inline Analysis analysisOf(std::string_view name, std::span<const Piece> pieces) {
    Analysis analysis;
    // Marks the analysis as segmented even when the list of pieces is empty.
    analysis.segmented = true;
    std::size_t from = 0;
    for (const Piece& piece : pieces) {
        // Positions are byte offsets, not letters. In UTF-8 five Cyrillic letters and a space take
        // 11 bytes, so a piece after them begins at 11.
        std::size_t at = name.find(piece.text, from);
        // The second search covers the whole name, so a piece listed out of order is still found,
        // at its first occurrence.
        if (at == std::string_view::npos) at = name.find(piece.text);
        if (at == std::string_view::npos)
            throw std::logic_error("piece not in name: " + std::string(piece.text));
        analysis.spans.push_back(spanAt(piece.type, static_cast<std::int32_t>(at),
                                        static_cast<std::int32_t>(at + piece.text.size())));
        // Moving past this piece lets a repeated word match its next occurrence.
        from = at + piece.text.size();
    }
    return analysis;
}

// Lets tests write the pieces in braces. The span only views the list, which lives until the call
// ends.
inline Analysis analysisOf(std::string_view name, std::initializer_list<Piece> pieces) {
    return analysisOf(name, std::span<const Piece>(pieces.begin(), pieces.size()));
}

inline void setVerdict(quorvanite::SegmentedField& verdict, std::string label, float confidence) {
    verdict.label = std::move(label);
    verdict.confidence = confidence;
}

inline quorvanite::ReleaseInfo mapped(std::string_view name, std::span<const Piece> pieces) {
    return quorvanite::model::releaseInfoFromAnalysis(name, analysisOf(name, pieces));
}

inline quorvanite::ReleaseInfo mapped(std::string_view name, std::initializer_list<Piece> pieces) {
    return mapped(name, std::span<const Piece>(pieces.begin(), pieces.size()));
}

// Each comparison adds 1 or 0, so a field with no origin gives 0.
inline int originCount(const quorvanite::ReleaseInfo& info, quorvanite::Field field) {
    int count = 0;
    for (const auto& origin : info.origins) count += origin.field == field;
    return count;
}

}  // namespace mapping_fixture
