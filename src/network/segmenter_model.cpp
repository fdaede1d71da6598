/*
 * Turns the named tensors of a Weights artifact into the Prepared network that inference runs on.
 * prepareNetwork walks the stages in data order (embeddings, convolutions, token projection,
 * transformer layers, heads), and the make functions rearrange, pack or dequantise the tensors of
 * each layer. Sizes are read from tensor shapes, and later steps depend on those stored by earlier
 * ones, so the order of the steps matters. Once every field is filled, ShapeCheck compares the
 * pieces with each other. Problems found here go through fail as a std::runtime_error, so a caller
 * gets either a complete network or an exception.
 */
#include "network/segmenter_model.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "network/dispatch.hpp"
#include "network/floats.hpp"

namespace quorvanite::model {

namespace {

using Prepared = Segmenter::Prepared;

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error("segmenter: " + message);
}

// Positions of zeros a convolution may add on each side of a name.
constexpr std::int64_t kMaxConvolutionPadding = 65536;

// Float to integer, truncated toward zero; NaN and values outside the 32-bit
// range (which no sane artifact holds) give 0 or the nearest bound instead of
// undefined behaviour.
std::int32_t truncated(float value) {
    // NaN is tested first because every ordered comparison with it is false, so it would fall
    // through both bounds to the cast.
    if (std::isnan(value)) return 0;
    // The literal rounds to 2147483648 as a float, so this catches everything from 2^31 up; the
    // next smaller float, 2147483520, still casts exactly.
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Sizes are 32-bit in the prepared network; an artifact can only exceed that
// with absurd shapes (a zero or unit dimension beside a huge one).
std::int32_t dimension(std::int64_t value) {
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) fail("a weight tensor is too large");
    return static_cast<std::int32_t>(value);
}

// A tensor without a shape counts as having zero rows instead of being read out of bounds.
std::int32_t firstDimension(const Tensor& tensor) {
    return tensor.shape.empty() ? 0 : dimension(tensor.shape[0]);
}

std::string index(std::int64_t i) {
    return std::to_string(i);
}

// Rearranges a convolution's rows from [in][tap] to [tap][in], so that at
// dilation 1 each output position's input window is one contiguous run. A
// source that does not hold out x in x width values (a text entry in the
// weight's place) gives nothing, which the shape check then refuses.
template <typename T>
std::vector<T> tapMajor(const std::vector<T>& source, std::int32_t out, std::int32_t in, std::int32_t width) {
    // Computed in 64 bits, since the product of two 32-bit sizes may not fit in 32.
    const std::int64_t row = static_cast<std::int64_t>(in) * width;
    if (static_cast<std::int64_t>(source.size()) != out * row) return {};
    std::vector<T> result(source.size());
    // Values move only within their own output row. With in = 2 and width = 3, a row a0 a1 a2 b0
    // b1 b2 becomes a0 b0 a1 b1 a2 b2: b0 (c = 1, t = 0) goes from offset 3 to offset 0 * 2 + 1 =
    // 1.
    for (std::int64_t o = 0; o < out; ++o)
        for (std::int64_t c = 0; c < in; ++c)
            for (std::int64_t t = 0; t < width; ++t)
                result[o * row + t * in + c] = source[o * row + c * width + t];
    return result;
}

// The weight must have three dimensions, read here as [out][in][width]; prepareNetwork passes no
// other kind. The norm vectors are left empty for the caller to fill.
Prepared::Conv makeConv(const Tensor& weight, const Tensor& bias, std::int32_t dilation,
                        Precision precision) {
    Prepared::Conv conv;
    conv.outChannels = dimension(weight.shape[0]);
    conv.inChannels = dimension(weight.shape[1]);
    conv.width = dimension(weight.shape[2]);
    conv.dilation = dilation;

    Matrix& matrix = conv.weights;
    matrix.rows = conv.outChannels;
    // The product gets its own range check, because factors that fit alone may not fit together:
    // 65536 * 65536 is 4294967296.
    matrix.cols = dimension(weight.shape[1] * weight.shape[2]);
    if (!weight.quantised.empty()) {
        // The row scales need no rearranging, as there is one per output row and tapMajor never
        // moves a value to another row.
        const std::vector<std::int8_t> bytes =
            tapMajor(weight.quantised, conv.outChannels, conv.inChannels, conv.width);
        matrix.packed.pack(bytes.data(), weight.scales.data(), matrix.rows, matrix.cols);
        // At float32 the real values are kept beside the packed ones, in the same tap-major order.
        // At int8 the float weights stay empty, which holdsEveryWeight accepts for a packed
        // matrix.
        if (precision == Precision::float32)
            matrix.weights = tapMajor(dequantise(weight), conv.outChannels, conv.inChannels, conv.width);
    } else {
        matrix.weights = tapMajor(weight.values, conv.outChannels, conv.inChannels, conv.width);
    }
    matrix.bias = dequantise(bias);
    // Must follow both the packing and the bias, since the lanes are built from the two together.
    // Float weights leave packed empty and so get no lanes.
    if (matrix.isPacked()) matrix.lanes.build(matrix.packed, matrix.bias.data(), matrix.bias.size());
    return conv;
}

// The weight is looked up before the bias, so a missing layer names its weight.
Matrix makeLinear(const Weights& weights, const std::string& prefix, Precision precision) {
    // The prefix has to bring its own trailing dot, as in "token_trunk.project.".
    const Tensor& weight = weights.tensor(prefix + "weight");
    return makeMatrix(weight, &weights.tensor(prefix + "bias"), precision);
}

// Prepares the layer exactly as makeLinear does and only sets the flag. The split, type and global
// heads and the global trunk are built this way.
Matrix makeExactMatrix(const Weights& weights, const std::string& prefix, Precision precision) {
    Matrix matrix = makeLinear(weights, prefix, precision);
    matrix.exact = true;
    return matrix;
}

// Reads "name=class,class,...". For example "tone=low,high" gives the name "tone" and two classes.
// Only the first "=" separates, so a later one stays part of a class.
Segmenter::GlobalField parseGlobalField(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) fail("malformed meta.global_fields line: " + line);
    Segmenter::GlobalField field;
    field.name = line.substr(0, equals);
    std::size_t start = equals + 1;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            // The text after the last comma is a class even when empty, so "x=" yields one empty
            // class and "x=a,,b" yields three. The count matters: prepareNetwork compares it with
            // the rows of the field's head.
            field.classes.push_back(line.substr(start));
            break;
        }
        field.classes.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return field;
}

// The shapes that inference relies on beyond the contract's own checks: an
// artifact that breaks them would make inference read outside its vectors,
// so it is refused here, after every other check.
class ShapeCheck {
  public:
    // Keeps a reference only, so the network must outlive the check.
    explicit ShapeCheck(const Prepared& net) : net_(net) {}

    void run() const {
        const std::int32_t C = net_.charChannels;
        const std::int32_t D = net_.tokenChannels;
        embedding("encoder.chars.weight", net_.charEmbeddings, net_.charRows, net_.charWidth);
        embedding("encoder.script.weight", net_.scriptEmbeddings, net_.scriptRows, net_.scriptWidth);
        embedding("encoder.case.weight", net_.caseEmbeddings, net_.caseRows, net_.caseWidth);

        // Follows the channel count through the chain: the first convolution must take the joined
        // embeddings, and each later one exactly what its predecessor puts out.
        std::int32_t previous = net_.embeddingWidth;
        for (std::size_t k = 0; k < net_.convs.size(); ++k) {
            const Prepared::Conv& conv = net_.convs[k];
            // Numbers the convolutions in the order they were kept, which can differ from the
            // number in the tensor's name because prepareNetwork skips other entries.
            const std::string name = "convolution " + index(static_cast<std::int64_t>(k));
            require(
                conv.inChannels == previous && conv.outChannels > 0 && conv.width > 0 && conv.dilation > 0,
                name);
            // Inference pads each side by this many positions; a name is far
            // shorter, and a larger padding would only reserve memory for zeros.
            require(static_cast<std::int64_t>(conv.width / 2) * conv.dilation <= kMaxConvolutionPadding, name);
            require(holdsEveryWeight(conv.weights), name);
            require(conv.weights.bias.size() == static_cast<std::size_t>(conv.outChannels), name + " bias");
            vector(conv.normWeight, conv.outChannels, name + " norm");
            vector(conv.normBias, conv.outChannels, name + " norm");
            previous = conv.outChannels;
        }

        matrix(net_.project, D, C, "token_trunk.project");
        // D was itself taken from the projection's rows, so the check above would pass with zero
        // rows. Zero has to be refused before the remainder by D below.
        require(D > 0, "token_trunk.project");
        require(
            net_.maxPositions > 0 && net_.positions.size() == static_cast<std::size_t>(net_.maxPositions) * D,
            "token_trunk.position.weight");
        // This table may hold more rows than maxPositions, but only whole rows of D values. With D
        // = 4 and maxPositions = 10, 40 and 48 values pass, while 42 and 36 do not.
        require(net_.positionsFromEnd.size() % D == 0 &&
                    net_.positionsFromEnd.size() >= static_cast<std::size_t>(net_.maxPositions) * D,
                "token_trunk.position_end.weight");
        // Zero summary tokens are acceptable as long as the table is empty too.
        require(net_.summaryTokens >= 0 &&
                    net_.summary.size() == static_cast<std::size_t>(net_.summaryTokens) * D,
                "token_trunk.summary");

        for (std::size_t l = 0; l < net_.layers.size(); ++l) {
            const Prepared::EncoderLayer& layer = net_.layers[l];
            const std::string name = "token_trunk.encoder.layers." + index(static_cast<std::int64_t>(l));
            // One matrix holds the query, key and value projections together, hence three times D
            // rows.
            matrix(layer.inProjection, 3 * D, D, name + ".self_attn.in_proj_weight");
            matrix(layer.outProjection, D, D, name + ".self_attn.out_proj");
            // The inner width is the artifact's choice, so any positive row count passes here;
            // linear2 must then take that width and lead back to D.
            matrix(layer.linear1, -1, D, name + ".linear1");
            require(layer.linear1.rows > 0, name + ".linear1");
            matrix(layer.linear2, D, layer.linear1.rows, name + ".linear2");
            vector(layer.norm1Weight, D, name + ".norm1");
            vector(layer.norm1Bias, D, name + ".norm1");
            vector(layer.norm2Weight, D, name + ".norm2");
            vector(layer.norm2Bias, D, name + ".norm2");
        }

        // The split head takes a character's channels and a token's channels side by side, hence C
        // + D columns.
        matrix(net_.splitHidden, -1, C + D, "split_head.0");
        matrix(net_.splitOutput, 2, net_.splitHidden.rows, "split_head.2");
        matrix(net_.typeHead, -1, D, "type_head");
        matrix(net_.globalTrunk, -1, D, "global_trunk.0");
        // Indexing the fields by head number is in range because prepareNetwork adds exactly one
        // head per field before this check runs.
        for (std::size_t g = 0; g < net_.globalHeads.size(); ++g)
            matrix(net_.globalHeads[g], -1, net_.globalTrunk.rows,
                   "global_heads." + net_.globalFields[g].name);
    }

  private:
    static void require(bool ok, const std::string& what) {
        if (!ok) fail(what + " does not have the shape the network needs");
    }

    static void embedding(const std::string& name, const std::vector<float>& values, std::int32_t rows,
                          std::int32_t width) {
        require(rows > 0 && values.size() == static_cast<std::size_t>(rows) * width, name);
    }

    static void vector(const std::vector<float>& values, std::int32_t size, const std::string& name) {
        require(values.size() == static_cast<std::size_t>(size), name);
    }

    // A text entry in a weight's place carries a shape but no numbers.
    static bool holdsEveryWeight(const Matrix& m) {
        // Both factors are widened before multiplying, so the count cannot wrap in 32 bits.
        const std::size_t count = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
        return m.isPacked() || m.weights.size() == count;
    }

    // rows < 0: any positive row count.
    static void matrix(const Matrix& m, std::int32_t rows, std::int32_t cols, const std::string& name) {
        // A bias is required here although makeMatrix can build a layer without one: an empty bias
        // fails as soon as there are rows.
        require(m.cols == cols && (rows < 0 ? m.rows > 0 : m.rows == rows) &&
                    m.bias.size() == static_cast<std::size_t>(m.rows) && holdsEveryWeight(m),
                name);
    }

    const Prepared& net_;
};

}  // namespace

std::vector<float> dequantise(const Tensor& tensor) {
    // Without int8 data the float values are returned as a copy. A text entry has neither, so it
    // gives an empty vector that the shape checks can catch.
    if (tensor.quantised.empty()) return tensor.values;
    const std::int64_t width = tensor.rowWidth();
    const std::int64_t rows = tensor.shape.empty() ? 0 : tensor.shape[0];
    std::vector<float> out(tensor.quantised.size());
    // Each row has a single scale: bytes -4 and 6 in a row with scale 0.5 become -2 and 3.
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < width; ++c)
            out[r * width + c] = static_cast<float>(tensor.quantised[r * width + c]) * tensor.scales[r];
    return out;
}

// The counterpart of makeConv for layers that keep their stored order. Dimensions after the first
// are folded into the columns, and a null bias leaves the bias vector empty.
Matrix makeMatrix(const Tensor& weight, const Tensor* bias, Precision precision) {
    Matrix matrix;
    matrix.cols = dimension(weight.rowWidth());
    matrix.rows = firstDimension(weight);
    if (!weight.quantised.empty()) {
        matrix.packed.pack(weight.quantised.data(), weight.scales.data(), matrix.rows, matrix.cols);
        if (precision == Precision::float32) matrix.weights = dequantise(weight);
    } else {
        matrix.weights = weight.values;
    }
    if (bias != nullptr) matrix.bias = dequantise(*bias);
    // Comes after the bias is set, because the lanes take it in along with the packed weights.
    if (matrix.isPacked()) matrix.lanes.build(matrix.packed, matrix.bias.data(), matrix.bias.size());
    return matrix;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // Replacing npos by the size also ends the loop: npos + 1 would wrap to 0 and start over.
        // For "a\n\nb\n" the starts are 0, 2, 3 and 5, giving "a" and "b".
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::shared_ptr<const Segmenter::Prepared> prepareNetwork(const Weights& weights, Precision precision) {
    ensureFloatDefault();
    auto net = std::make_shared<Prepared>();
    net->precision = precision;
    // Set explicitly because the field defaults to true, which would be wrong at float32.
    net->fastNonlinearities = precision == Precision::int8;

    // Variants this code cannot run are refused before any tensor is prepared. The comparisons are
    // exact, so a NaN is refused as well.
    if (weights.scalar("meta.separator_tokens") != 0.0f || weights.scalar("meta.logograph_tokens") != 0.0f)
        fail("separator/logograph token variants are not implemented in C++");
    if (weights.scalar("meta.token_arch") != 1.0f)
        fail("only the transformer token stage is implemented in C++");

    const auto embedding = [&](const char* name, std::vector<float>& values, std::int32_t& width,
                               std::int32_t& rows) {
        const Tensor& table = weights.tensor(name);
        values = dequantise(table);
        width = dimension(table.rowWidth());
        rows = firstDimension(table);
    };
    embedding("encoder.chars.weight", net->charEmbeddings, net->charWidth, net->charRows);
    embedding("encoder.script.weight", net->scriptEmbeddings, net->scriptWidth, net->scriptRows);
    embedding("encoder.case.weight", net->caseEmbeddings, net->caseWidth, net->caseRows);
    net->embeddingWidth = net->charWidth + net->scriptWidth + net->caseWidth;

    const std::vector<float>& dilations = weights.tensor("meta.char_dilations").values;
    // Looks through the numbers 0 to 63 and keeps entries whose weight has three dimensions, so
    // gaps and other kinds of layer are skipped.
    for (int i = 0; i < 64; ++i) {
        const std::string weightName = "char_trunk." + index(i) + ".weight";
        if (!weights.has(weightName) || weights.tensor(weightName).shape.size() != 3) continue;
        // Dilations are matched by the count of convolutions so far, not by i: convolutions at 0,
        // 3 and 6 use entries 0, 1 and 2. Surplus dilations are ignored.
        const std::size_t j = net->convs.size();
        if (j >= dilations.size()) fail("more convolutions than meta.char_dilations");
        const Tensor& weight = weights.tensor(weightName);
        // A NaN or a fraction below 1 truncates to a dilation of 0, which ShapeCheck later
        // refuses.
        Prepared::Conv conv = makeConv(weight, weights.tensor("char_trunk." + index(i) + ".bias"),
                                       truncated(dilations[j]), precision);
        // Each convolution's normalisation is expected under the very next number.
        const std::string norm = "char_trunk." + index(i + 1) + ".norm.";
        conv.normWeight = dequantise(weights.tensor(norm + "weight"));
        conv.normBias = dequantise(weights.tensor(norm + "bias"));
        net->convs.push_back(std::move(conv));
    }
    if (net->convs.empty()) fail("no character convolutions in the artifact");
    if (net->convs.front().inChannels != net->embeddingWidth)
        fail("first convolution width does not match embeddings");
    net->charChannels = net->convs.back().outChannels;

    net->project = makeLinear(weights, "token_trunk.project.", precision);
    net->tokenChannels = net->project.rows;
    const Tensor& positions = weights.tensor("token_trunk.position.weight");
    net->positions = dequantise(positions);
    net->maxPositions = firstDimension(positions);
    net->positionsFromEnd = dequantise(weights.tensor("token_trunk.position_end.weight"));
    const Tensor& summary = weights.tensor("token_trunk.summary");
    net->summary = dequantise(summary);
    net->summaryTokens = firstDimension(summary);

    net->heads = truncated(weights.scalar("meta.token_heads"));
    // The sign test comes first, so the remainder is never taken by zero. A width of 256 passes
    // with 8 heads and fails with 7.
    if (net->heads <= 0 || net->tokenChannels % net->heads != 0)
        fail("token width is not divisible by the head count");

    // Unlike the convolution scan, this stops at the first missing number: with layers 0, 1 and 3
    // present, only 0 and 1 are loaded.
    for (std::int64_t l = 0;; ++l) {
        const std::string prefix = "token_trunk.encoder.layers." + index(l) + ".";
        if (!weights.has(prefix + "self_attn.in_proj_weight")) break;
        Prepared::EncoderLayer layer;
        const Tensor& inProjection = weights.tensor(prefix + "self_attn.in_proj_weight");
        layer.inProjection =
            makeMatrix(inProjection, &weights.tensor(prefix + "self_attn.in_proj_bias"), precision);
        layer.outProjection = makeLinear(weights, prefix + "self_attn.out_proj.", precision);
        layer.linear1 = makeLinear(weights, prefix + "linear1.", precision);
        layer.linear2 = makeLinear(weights, prefix + "linear2.", precision);
        layer.norm1Weight = dequantise(weights.tensor(prefix + "norm1.weight"));
        layer.norm1Bias = dequantise(weights.tensor(prefix + "norm1.bias"));
        layer.norm2Weight = dequantise(weights.tensor(prefix + "norm2.weight"));
        layer.norm2Bias = dequantise(weights.tensor(prefix + "norm2.bias"));
        net->layers.push_back(std::move(layer));
    }
    if (net->layers.empty()) fail("no transformer layers in the artifact");

    net->splitHidden = makeExactMatrix(weights, "split_head.0.", precision);
    net->splitOutput = makeExactMatrix(weights, "split_head.2.", precision);
    net->typeHead = makeExactMatrix(weights, "type_head.", precision);
    net->globalTrunk = makeExactMatrix(weights, "global_trunk.0.", precision);

    net->spanTypes = splitLines(weights.text("meta.span_types"));
    // The type head needs one name per output row. Blank lines do not count, since splitLines
    // drops them.
    if (net->spanTypes.size() != static_cast<std::size_t>(net->typeHead.rows))
        fail("span type names do not match the type head");

    for (const std::string& line : splitLines(weights.text("meta.global_fields")))
        net->globalFields.push_back(parseGlobalField(line));
    // Every global field is paired with one summary token, so the two counts must agree.
    if (net->globalFields.size() != static_cast<std::size_t>(net->summaryTokens))
        fail("global fields do not match the summary tokens");
    for (const Segmenter::GlobalField& field : net->globalFields) {
        // The field's name is part of the tensor name and is not trimmed, so a stray space in the
        // text would make the lookup use a different name.
        Matrix head = makeExactMatrix(weights, "global_heads." + field.name + ".", precision);
        if (static_cast<std::size_t>(head.rows) != field.classes.size())
            fail("head size mismatch for " + field.name);
        net->globalHeads.push_back(std::move(head));
    }

    // Has to stay after the last field is filled, because it compares stages with each other and
    // reads the heads together with their fields.
    ShapeCheck(*net).run();

    // Resolve the kernel dispatch (self-check, bad-path file) now rather than
    // inside the first parse.
    if (precision == Precision::int8) kernels::activePath();
    return net;
}

}  // namespace quorvanite::model
