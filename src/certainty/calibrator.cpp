/*
 * Loads a calibrator from bytes, checking each part as it is read, and applies it to parse
 * results. loadFrom reads the file, has parse build the tables, and then confirms that the
 * segmenter beside it is the one the weights were fitted on. Afterwards assess turns features into
 * a weighted sum, maps that through the probability table, and adjusts origin confidences through
 * the per-field tables. The evaluation code does no checks of its own and relies on what parse and
 * readTable enforced.
 */
#include "certainty/calibrator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "preprocessing/model_file.hpp"

namespace quorvanite::certainty {

namespace {

using model::preprocessing::ByteCursor;

// Eight characters without a terminating zero, so sizeof kMagic is exactly the number of bytes to
// compare.
constexpr char kMagic[8] = {'Q', 'V', 'C', 'E', 'R', 'T', 'T', 'Y'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxKnots = 1024;
constexpr std::uint32_t kMaxOriginTables = 64;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(std::string(kFileName) + ": " + what);
}

std::uint32_t readCount(ByteCursor& cursor, const char* what) {
    std::uint32_t value = 0;
    if (!cursor.read(value)) fail(std::string("ends before the ") + what);
    return value;
}

float readFloat(ByteCursor& cursor, const char* what) {
    std::uint32_t bits = 0;
    if (!cursor.read(bits)) fail(std::string("ends before the ") + what);
    const float value = std::bit_cast<float>(bits);
    // Infinity and NaN are refused here because the range and order checks that follow compare
    // values, and a NaN makes such comparisons false.
    if (!std::isfinite(value)) fail(std::string("the ") + what + " is not a finite number");
    return value;
}

// x strictly increasing, y within 0 to 1 and never falling.
MonotoneTable readTable(ByteCursor& cursor, const char* what) {
    const std::uint32_t knots = readCount(cursor, what);
    // Two knots are the least that interpolation can work with; the upper limit bounds the
    // allocation a damaged count could ask for.
    if (knots < 2 || knots > kMaxKnots)
        fail(std::string("the ") + what + " has " + std::to_string(knots) + " knots");
    // Each knot takes 8 bytes, one float for x and one for y. Checking this first means no memory
    // is reserved for knots the file does not hold.
    if (!cursor.holds(knots, 8)) fail(std::string("ends inside the ") + what);
    MonotoneTable table;
    table.x.reserve(knots);
    table.y.reserve(knots);
    for (std::uint32_t i = 0; i < knots; ++i) table.x.push_back(readFloat(cursor, what));
    for (std::uint32_t i = 0; i < knots; ++i) table.y.push_back(readFloat(cursor, what));
    for (std::uint32_t i = 0; i < knots; ++i) {
        // Equal neighbours are refused too: the difference between them is the divisor when the
        // table is evaluated.
        if (i > 0 && !(table.x[i] > table.x[i - 1]))
            fail(std::string("the ") + what + "'s knots do not rise");
        if (table.y[i] < 0.0f || table.y[i] > 1.0f || (i > 0 && table.y[i] < table.y[i - 1]))
            fail(std::string("the ") + what + "'s probabilities are not rising values within 0 to 1");
    }
    return table;
}

}  // namespace

// The exclusive or comes before the multiplication, as FNV-1a requires, and the product wraps
// modulo 2^64. Changing either would make existing calibrator files fail the identity check in
// loadFrom.
std::uint64_t identityOf(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    }
    return hash;
}

float MonotoneTable::operator()(float value) const {
    if (value <= x.front()) return y.front();
    if (value >= x.back()) return y.back();
    // Finds the first knot above the value. The two returns before have dealt with the ends, so
    // for a value between them i - 1 and i are both valid knots.
    const auto above = std::upper_bound(x.begin(), x.end(), value);
    const auto i = static_cast<std::size_t>(above - x.begin());
    // With knots x 0 and 2, y 0.5 and 0.9, a value of 0.5 has share 0.25 and yields 0.5 + 0.25 *
    // 0.4 = 0.6.
    const float share = (value - x[i - 1]) / (x[i] - x[i - 1]);
    return y[i - 1] + share * (y[i] - y[i - 1]);
}

Calibrator Calibrator::parse(std::span<const std::uint8_t> bytes) {
    ByteCursor cursor(bytes);
    const auto magic = cursor.take(sizeof kMagic);
    if (magic.empty() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        fail("not a certainty calibrator (bad magic)");
    const std::uint32_t version = readCount(cursor, "version");
    if (version != kVersion) fail("version " + std::to_string(version) + " is not supported");
    const std::uint32_t features = readCount(cursor, "feature count");
    // The weights are read by this library's own feature count, so another count in the file would
    // shift everything after them.
    if (features != kFeatureCount)
        fail("fitted on " + std::to_string(features) + " features; this library computes " +
             std::to_string(kFeatureCount) + ": refit it");

    Calibrator calibrator;
    if (!cursor.read(calibrator.segmenterIdentity_)) fail("ends before the segmenter identity");
    calibrator.threshold_ = readFloat(cursor, "review threshold");
    if (calibrator.threshold_ < 0.0f || calibrator.threshold_ > 1.0f)
        fail("the review threshold is not within 0 to 1");
    calibrator.intercept_ = readFloat(cursor, "intercept");
    // Weights are matched to features by position alone, so a reordered feature list needs a refit
    // even if the count stays the same.
    for (float& weight : calibrator.weights_) weight = readFloat(cursor, "weights");
    calibrator.probability_ = readTable(cursor, "probability table");

    const std::uint32_t tables = readCount(cursor, "origin table count");
    if (tables > kMaxOriginTables) fail(std::to_string(tables) + " origin tables is too many");
    for (std::uint32_t t = 0; t < tables; ++t) {
        std::uint8_t field = 0;
        if (!cursor.read(field)) fail("ends before an origin table's field");
        // Checked before the cast, with Field::chapter as the highest accepted number; a field
        // added after it needs this limit raised.
        if (field > static_cast<std::uint8_t>(Field::chapter)) fail("an origin table names no known field");
        MonotoneTable table = readTable(cursor, "origin table");
        // The knots are known to rise, so checking the first and last covers those between.
        if (table.x.front() < 0.0f || table.x.back() > 1.0f)
            fail("an origin table's confidences are not within 0 to 1");
        calibrator.originTables_.emplace_back(static_cast<Field>(field), std::move(table));
    }
    if (cursor.position() != bytes.size()) fail("has bytes after its last table");
    return calibrator;
}

std::optional<Calibrator> Calibrator::loadFrom(const std::filesystem::path& directory) {
    using model::preprocessing::FileBytes;
    using model::preprocessing::FileReadStatus;
    using model::preprocessing::readWholeFile;
    const std::filesystem::path path = directory / kFileName;
    std::error_code error;
    // Without the file, calibration is simply off. Once it exists, any problem with it throws
    // instead.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    FileBytes file;
    if (readWholeFile(path, file) != FileReadStatus::ok) fail("cannot be read");
    Calibrator calibrator = parse(file.bytes());
    FileBytes network;
    if (readWholeFile(directory / "segmenter.bin", network) != FileReadStatus::ok)
        fail("has no segmenter.bin beside it to check against");
    if (calibrator.segmenterIdentity_ != identityOf(network.bytes()))
        fail(
            "was fitted on another segmenter.bin than this directory's: refit it (training/fit_certainty.py) "
            "or remove it");
    return calibrator;
}

// No sigmoid is applied: the raw sum goes straight into the table, whose x values are on that same
// scale.
float Calibrator::certainty(const Features& features) const {
    float score = intercept_;
    for (std::size_t i = 0; i < kFeatureCount; ++i) score += weights_[i] * features[i];
    return probability_(score);
}

// Overwrites origin confidences in place, so run it once per record; a second run would map values
// that are already mapped. The certainty is computed first, from the confidences as they came in.
void Calibrator::assess(const Analysis& analysis, ReleaseInfo& info) const {
    info.certainty = certainty(featuresOf(analysis, info));
    // A certainty equal to the threshold is not flagged, so a threshold of 0 flags nothing.
    info.needsReview = info.certainty < threshold_;
    if (originTables_.empty()) return;
    for (FieldOrigin& origin : info.origins) {
        for (const auto& [field, table] : originTables_) {
            if (field == origin.field) {
                origin.confidence = table(origin.confidence);
                // The first table for a field wins, which also keeps a confidence from being
                // mapped twice; origins without a table keep theirs.
                break;
            }
        }
    }
}

}  // namespace quorvanite::certainty
