#include "quorvanite/name_segmenter.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/analysis.hpp"
#include "network/dispatch.hpp"
#include "analysis/encoder.hpp"
#include "analysis/schema_check.hpp"
#include "analysis/segmenter.hpp"
#include "certainty/calibrator.hpp"
#include "network/weights.hpp"
#include "quorvanite/schema.hpp"

namespace quorvanite::model {

namespace {

std::filesystem::path pathIn(std::string_view directory, std::string_view fileName) {
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(directory.data()), directory.size());
    return std::filesystem::path(utf8) / fileName;
}

EncoderModels encoderModelsIn(std::string_view directory) {
    return {pathIn(directory, "character_map.bin"), pathIn(directory, "chinese_japanese.bin"),
            pathIn(directory, "transliteration_japanese.bin"),
            pathIn(directory, "transliteration_chinese.bin")};
}

// The weights go out of scope here: the network keeps what it needs.
Segmenter loadNetwork(std::string_view directory) {
    const std::u8string path = pathIn(directory, "segmenter.bin").u8string();
    const Weights weights = Weights::load(std::string(path.begin(), path.end()));
    return Segmenter(weights, Precision::int8);
}

}  // namespace

class NameSegmenter::Implementation {
  public:
    explicit Implementation(std::string_view directory)
        : modelDirectory(directory), encoder(encoderModelsIn(directory)), segmenter(loadNetwork(directory)) {
        checkSpanTypes(segmenter.spanTypes());
        checkGlobalFields(segmenter.globalFields());
        spanKinds = spanKindsOf(segmenter);
        if (auto loaded = certainty::Calibrator::loadFrom(pathIn(directory, "")))
            calibrator = std::make_shared<const certainty::Calibrator>(std::move(*loaded));
    }

    // Shares the network, and the preprocessing models too when they come
    // from the same directory: every table is read-only once loaded, so the
    // files are read once however many threads parse.
    Implementation(std::string_view directory, const Implementation& shared)
        : modelDirectory(directory),
          encoder(directory == shared.modelDirectory ? SegmenterEncoder::sharingModelsOf(shared.encoder)
                                                     : SegmenterEncoder(encoderModelsIn(directory))),
          segmenter(shared.segmenter),
          spanKinds(shared.spanKinds),
          calibrator(shared.calibrator) {}

    Analysis analyze(std::string_view name) {
        if (!encoder.encodeInto(name, encoded)) return Analysis{};
        AnalysisInputs inputs;
        inputs.spanTypes = &segmenter.spanTypes();
        inputs.spanKinds = &spanKinds;
        inputs.globalFields = &segmenter.globalFields();
        inputs.decodedSpans = &decodedSpans;
        inputs.before = profileCounters();
        segmenter.run(encoded, prediction);
        inputs.after = profileCounters();
        return assembleAnalysis(name, encoded, prediction, inputs);
    }

    std::string modelDirectory;
    SegmenterEncoder encoder;
    // Reused name after name, so their buffers stay grown.
    EncodedName encoded;
    Prediction prediction;
    std::vector<PredictedSpan> decodedSpans;
    Segmenter segmenter;  // shares the prepared network with every copy
    std::vector<SpanType> spanKinds;
    // Goes with the network it was fitted on; null when the directory has none.
    std::shared_ptr<const certainty::Calibrator> calibrator;

  private:
    static std::vector<SpanType> spanKindsOf(const Segmenter& network) {
        std::vector<SpanType> kinds;
        for (const std::string& type : network.spanTypes()) kinds.push_back(schema::spanType(type));
        return kinds;
    }
};

NameSegmenter::NameSegmenter(std::string_view modelDirectory)
    : implementation_(std::make_unique<Implementation>(modelDirectory)) {}

namespace {

const NameSegmenter::Implementation& heldBy(
    const std::unique_ptr<NameSegmenter::Implementation>& implementation) {
    if (!implementation) throw std::invalid_argument("name segmenter to share with holds no network");
    return *implementation;
}

}  // namespace

NameSegmenter::NameSegmenter(std::string_view modelDirectory, const NameSegmenter& shared)
    : implementation_(std::make_unique<Implementation>(modelDirectory, heldBy(shared.implementation_))) {}

NameSegmenter::~NameSegmenter() = default;
NameSegmenter::NameSegmenter(NameSegmenter&&) noexcept = default;
NameSegmenter& NameSegmenter::operator=(NameSegmenter&&) noexcept = default;

Analysis NameSegmenter::analyze(std::string_view name) {
    return implementation_->analyze(name);
}

void NameSegmenter::assess(const Analysis& analysis, ReleaseInfo& info) const {
    if (implementation_ && implementation_->calibrator) implementation_->calibrator->assess(analysis, info);
}

void NameSegmenter::rememberKernelFailures(std::string_view path) {
    // Never destroyed, so the dispatch may read it however late the process
    // resolves its kernels.
    static std::string* const stored = new std::string;
    stored->assign(path);
    kernels::rememberBadPaths(stored->c_str());
}

}  // namespace quorvanite::model
