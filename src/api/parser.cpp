#include "quorvanite/parser.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "api/encoded_name.hpp"
#include "api/fallback.hpp"
#include "paths/usenet_subject.hpp"
#include "network/dispatch.hpp"
#include "network/floats.hpp"
#include "quorvanite/mapping.hpp"
#include "quorvanite/name_segmenter.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite {

namespace {

const model::NameSegmenter& segmenterOf(const std::unique_ptr<model::NameSegmenter>& segmenter) {
    if (!segmenter) throw std::invalid_argument("parser to share with holds no segmenter");
    return *segmenter;
}

// The pipeline over text that is already trimmed and free of NUL bytes.
ParseResult parseText(model::NameSegmenter& segmenter, const std::string& input) {
    ParseResult result;
    result.analysis = segmenter.analyze(input);
    result.info = model::releaseInfoFromAnalysis(input, result.analysis);
    if (!result.analysis.segmented) applyFallback(result.info, input);
    segmenter.assess(result.analysis, result.info);
    return result;
}

}  // namespace

Parser::Parser(std::string_view modelDirectory)
    : segmenter_(std::make_unique<model::NameSegmenter>(modelDirectory)) {}

Parser::Parser(std::string_view modelDirectory, const Parser& shared)
    : segmenter_(std::make_unique<model::NameSegmenter>(modelDirectory, segmenterOf(shared.segmenter_))) {}

Parser::~Parser() = default;
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;

ParseResult Parser::parse(std::string_view name) {
    if (!segmenter_) throw std::logic_error("parser holds no segmenter: it was moved from");
    const std::string input(text::trimmed(name));
    ParseResult result;
    // A zero byte marks a name that came through a C string boundary cut
    // short or corrupted; it is returned as given, not guessed at.
    if (input.find('\0') != std::string::npos) {
        result.info.name = input;
        return result;
    }
    // An encoded name is read decoded; what the caller sees still points
    // into the text it handed over.
    if (const std::optional<DecodedName> decoded = decodedName(input)) {
        result = parseText(*segmenter_, decoded->text);
        pointIntoGiven(result, *decoded, input);
        return result;
    }
    // A Usenet subject is read for the release it names.
    if (const std::optional<DecodedName> release = usenetRelease(input)) {
        result = parseText(*segmenter_, release->text);
        pointIntoGiven(result, *release, input);
        return result;
    }
    return parseText(*segmenter_, input);
}

void Parser::rememberKernelFailures(std::string_view path) {
    model::NameSegmenter::rememberKernelFailures(path);
}

void setAccuracy(Accuracy value) {
    const bool fast = value == Accuracy::fast;
    model::kernels::setAccuracy(fast ? model::kernels::Accuracy::fast : model::kernels::Accuracy::exact);
    model::useFastFloats(fast ? model::FloatMode::avx2 : model::FloatMode::baseline);
}

Accuracy accuracy() {
    return model::kernels::accuracy() == model::kernels::Accuracy::fast ? Accuracy::fast : Accuracy::exact;
}

}  // namespace quorvanite
