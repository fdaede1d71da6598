// label-probe: maps the labels of corpus examples, instead of the network's
// output, with the library's mapper, and writes one JSON line per example in
// parse-probe's format. It tells a wrong label (the mapper reads the labelled
// spans to a wrong value) from a network that failed to learn a right one.
//
//   label-probe < train.jsonl     (lines {"name", "spans": [[start, end, type]...], "globals"})
// Span offsets are code points, as the corpus writes them.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quorvanite/mapping.hpp"
#include "quorvanite/schema.hpp"
#include "record_line.hpp"

namespace {

using namespace quorvanite;

// Byte offset of every code point of a UTF-8 text, plus its length at the end.
std::vector<std::int32_t> byteOffsets(const std::string& text) {
    std::vector<std::int32_t> offsets;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(static_cast<std::int32_t>(i));
    }
    offsets.push_back(static_cast<std::int32_t>(text.size()));
    return offsets;
}

void setVerdict(SegmentedField& field, const nlohmann::json& globals, const char* key) {
    const auto found = globals.find(key);
    if (found != globals.end() && found->is_string()) {
        field.label = found->get<std::string>();
        field.confidence = 1.0f;
    }
}

Analysis analysisOf(const nlohmann::json& example, const std::string& name) {
    Analysis analysis;
    analysis.segmented = true;
    const std::vector<std::int32_t> offsets = byteOffsets(name);
    const auto last = static_cast<std::int64_t>(offsets.size()) - 1;
    for (const auto& item : example.value("spans", nlohmann::json::array())) {
        const std::int64_t start = item.at(0).get<std::int64_t>();
        const std::int64_t end = item.at(1).get<std::int64_t>();
        if (start < 0 || end > last || start >= end) continue;
        SegmentedSpan span;
        span.typeName = item.at(2).get<std::string>();
        span.type = model::schema::spanType(span.typeName);
        span.begin = offsets[static_cast<std::size_t>(start)];
        span.end = offsets[static_cast<std::size_t>(end)];
        span.confidence = 1.0f;
        analysis.spans.push_back(std::move(span));
    }
    const nlohmann::json globals = example.value("globals", nlohmann::json::object());
    setVerdict(analysis.contentKindVerdict, globals, "content_kind");
    setVerdict(analysis.adultVerdict, globals, "adult");
    setVerdict(analysis.numberingKindVerdict, globals, "numbering_kind");
    setVerdict(analysis.packScopeVerdict, globals, "pack_scope");
    setVerdict(analysis.specialKindVerdict, globals, "special_kind");
    setVerdict(analysis.animeVerdict, globals, "anime");
    analysis.contentKind = model::schema::contentKind(analysis.contentKindVerdict.label);
    analysis.numberingKind = model::schema::numberingKind(analysis.numberingKindVerdict.label);
    analysis.packScope = model::schema::packScope(analysis.packScopeVerdict.label);
    analysis.specialKind = model::schema::specialKind(analysis.specialKindVerdict.label);
    analysis.adultKind = model::schema::adultKind(analysis.adultVerdict.label);
    analysis.anime = model::schema::animeKind(analysis.animeVerdict.label) == AnimeKind::yes;
    return analysis;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            const nlohmann::json example = nlohmann::json::parse(line);
            const std::string name = example.at("name").get<std::string>();
            ParseResult result;
            result.analysis = analysisOf(example, name);
            result.info = model::releaseInfoFromAnalysis(name, result.analysis);
            const std::string text = record_line::describe(result);
            std::fwrite(text.data(), 1, text.size(), stdout);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "label-probe: %s\n", error.what());
            std::fputs("{}\n", stdout);
        }
    }
    return 0;
}
