/*
 * Checks that Segmenter turns a weights artifact into a prepared network and refuses artifacts
 * whose parts do not fit together. The tests describe a network with NetworkShape, get an
 * ArtifactWriter for it, sometimes edit its entries by name, then send it through a file,
 * Weights::load and the Segmenter constructor. Successful builds are inspected through prepared(),
 * often against the writer's own entries, so the writer has to stay in scope for the comparison.
 * Refused builds go through constructionError, which turns the exception into a string that is
 * compared with the full message.
 */
#include "network/segmenter_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "support/network_artifact.hpp"
#include "support/temp_directory.hpp"

namespace quorvanite::model {
namespace {

using test::ArtifactWriter;
using test::NetworkShape;

// Goes through a real file because Weights::load takes a path. The returned Weights outlives dir,
// so callers must not count on the file still being there.
Weights loadWeights(const ArtifactWriter& writer) {
    test::TempDirectory dir;
    writer.write(dir.file("segmenter.bin"));
    return Weights::load(dir.file("segmenter.bin"));
}

// Loading and construction share one try block, so the returned message can come from either
// stage. An edit that breaks a payload's size would therefore surface as a load error instead of
// the intended Segmenter error. An empty string means success, and exceptions not derived from
// std::runtime_error pass through and fail the test.
std::string constructionError(const ArtifactWriter& writer, Precision precision = Precision::int8) {
    try {
        Segmenter segmenter(loadWeights(writer), precision);
        return "";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

TEST(SegmenterConstruction, BuildsTheNetworkTheArtifactDescribes) {
    ArtifactWriter writer = test::networkArtifact();
    writer.addFloat("char_trunk.1.weight", {2, 2}, {1, 2, 3, 4});  // not rank 3: ignored
    // No precision is given here, and the precision() check below pins int8 as the default.
    const Segmenter segmenter(loadWeights(writer));
    const Segmenter::Prepared& net = segmenter.prepared();

    ASSERT_EQ(net.convs.size(), 3u);
    // The first convolution reads the embeddings side by side, so its input channels are the sum
    // of the table widths, 21, the same number as embeddingWidth below.
    EXPECT_EQ(net.convs[0].inChannels, 12 + 6 + 3);
    EXPECT_EQ(net.convs[1].dilation, 2);
    EXPECT_EQ(net.convs[2].width, 4);
    EXPECT_EQ(net.convs[2].outChannels, 20);
    // Each output channel is one matrix row holding all taps of all inputs: 24 input channels
    // times 3 taps gives 72 columns.
    EXPECT_EQ(net.convs[1].weights.cols, 24 * 3);
    EXPECT_EQ(segmenter.charChannels(), 20);
    EXPECT_EQ(segmenter.tokenChannels(), 16);
    EXPECT_EQ(net.embeddingWidth, 21);
    EXPECT_EQ(net.charRows, 140);
    EXPECT_EQ(net.maxPositions, 6);
    // The table has 7 rows of 16 values, one row more than maxPositions.
    EXPECT_EQ(net.positionsFromEnd.size(), 7u * 16u);
    EXPECT_EQ(net.summaryTokens, 2);
    EXPECT_EQ(net.heads, 2);
    EXPECT_EQ(net.layers.size(), 2u);
    EXPECT_EQ(net.layers[1].linear1.rows, 40);
    EXPECT_TRUE(net.fastNonlinearities);
    EXPECT_EQ(segmenter.precision(), Precision::int8);
    // The order matters as well as the names: there is one name per row of the type head, which
    // has 6 rows.
    EXPECT_EQ(segmenter.spanTypes(),
              (std::vector<std::string>{"O", "TITLE", "YEAR", "SEASON", "RESOLUTION", "GROUP"}));
    ASSERT_EQ(segmenter.globalFields().size(), 2u);
    EXPECT_EQ(segmenter.globalFields()[1].name, "adult");
    EXPECT_EQ(segmenter.globalFields()[1].classes, (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(net.globalHeads[0].rows, 3);

    // Exactly the head matrices are marked exact.
    EXPECT_TRUE(net.splitHidden.exact && net.splitOutput.exact && net.typeHead.exact &&
                net.globalTrunk.exact);
    EXPECT_TRUE(net.globalHeads[0].exact && net.globalHeads[1].exact);
    // The operands are joined with "or", so a single one of these matrices marked exact is enough
    // to fail the check.
    EXPECT_FALSE(net.project.exact || net.layers[0].inProjection.exact || net.convs[0].weights.exact);

    // At int8 precision the int8 matrices are packed only.
    EXPECT_TRUE(net.typeHead.isPacked());
    // The dense copy stays empty at this precision, so code that reads weights directly must test
    // isPacked() first. Float32PrecisionKeepsPackedAndDenseWeights covers the case where both
    // forms exist.
    EXPECT_TRUE(net.typeHead.weights.empty());
    EXPECT_EQ(net.typeHead.packed.rows, 6);
    EXPECT_EQ(net.typeHead.packed.cols, 16);

    // Copies share the prepared network.
    const Segmenter copy = segmenter;
    // Compares addresses, not contents: a copy that rebuilt an equal network would fail here.
    EXPECT_EQ(&copy.prepared(), &net);
}

// The artifact stores a convolution as [output, input, tap], while the prepared matrix keeps the
// inputs of one tap next to each other. The test walks all three indices and compares each
// prepared weight with its source value.
TEST(SegmenterConstruction, ConvolutionWeightsAreTapMajor) {
    // Quantised and float weights end up in different members, so the reordering is checked for
    // both.
    for (bool int8 : {true, false}) {
        NetworkShape shape;
        shape.int8Matrices = int8;
        ArtifactWriter writer = test::networkArtifact(shape);
        const Segmenter segmenter(loadWeights(writer));
        const test::ArtifactEntry& source = *writer.find("char_trunk.2.weight");
        const Segmenter::Prepared::Conv& conv = segmenter.prepared().convs[1];
        const int in = 24, width = 3;
        for (int o = 0; o < conv.outChannels; ++o) {
            for (int t = 0; t < width; ++t) {
                for (int c = 0; c < in; ++c) {
                    // With o = 0, c = 1 and t = 2 the source index is 1 * 3 + 2 = 5, while the
                    // prepared index is 2 * 24 + 1 = 49.
                    const int from = (o * in + c) * width + t;
                    if (int8) {
                        const auto& packed = conv.weights.packed;
                        // Packed rows start at multiples of stride, which need not equal the
                        // column count, so o is multiplied by stride here and by in * width in the
                        // dense branch.
                        ASSERT_EQ(packed.data[o * packed.stride + t * in + c], source.quantised[from]);
                    } else {
                        ASSERT_EQ(conv.weights.weights[o * in * width + t * in + c], source.values[from]);
                    }
                }
            }
        }
        if (int8) {
            // Scales belong to output channels, and the reordering only moves values within a row,
            // so they must come through unchanged.
            EXPECT_EQ(conv.weights.packed.scales, source.scales);
        }
        // A float artifact stays dense even though the default precision is int8: packing depends
        // on how the weights were stored.
        EXPECT_EQ(conv.weights.isPacked(), int8);
    }
}

TEST(SegmenterConstruction, Float32PrecisionKeepsPackedAndDenseWeights) {
    NetworkShape shape;
    // Embedding tables are quantised too, so that the last check can compare a dequantised table
    // value with its source.
    shape.int8Tables = true;
    ArtifactWriter writer = test::networkArtifact(shape);
    const Segmenter segmenter(loadWeights(writer), Precision::float32);
    const Segmenter::Prepared& net = segmenter.prepared();
    EXPECT_FALSE(net.fastNonlinearities);

    // Collects pointers into the prepared network, which stay valid as long as segmenter lives. A
    // matrix added to the network has to be added here as well to be covered.
    std::vector<const Matrix*> matrices = {&net.project, &net.splitHidden, &net.splitOutput, &net.typeHead,
                                           &net.globalTrunk};
    for (const auto& conv : net.convs) matrices.push_back(&conv.weights);
    for (const auto& layer : net.layers)
        for (const Matrix* m : {&layer.inProjection, &layer.outProjection, &layer.linear1, &layer.linear2})
            matrices.push_back(m);
    for (const Matrix& head : net.globalHeads) matrices.push_back(&head);
    for (const Matrix* m : matrices) {
        EXPECT_TRUE(m->isPacked());
        // The cast comes before the multiplication, so the product is computed as std::size_t and
        // compared with size() without mixing signed and unsigned values.
        EXPECT_EQ(m->weights.size(), static_cast<std::size_t>(m->rows) * m->cols);
    }

    // Dense weights are the dequantised values, in tap-major order for convolutions.
    const test::ArtifactEntry& head = *writer.find("type_head.weight");
    // Row 3, column 5 of a matrix with 16 columns is index 53. Scales are per row, hence
    // scales[3].
    EXPECT_EQ(net.typeHead.weights[16 * 3 + 5], head.quantised[16 * 3 + 5] * head.scales[3]);
    const test::ArtifactEntry& conv = *writer.find("char_trunk.0.weight");  // [24, 21, 5]
    // Output 7, tap 2, input 9: a row holds 5 * 21 = 105 values, so the prepared index is 735 + 42
    // + 9 = 786, while the source index is 156 * 5 + 2 = 782.
    EXPECT_EQ(net.convs[0].weights.weights[7 * 105 + 2 * 21 + 9],
              conv.quantised[(7 * 21 + 9) * 5 + 2] * conv.scales[7]);
    // Tables dequantised too.
    const test::ArtifactEntry& chars = *writer.find("encoder.chars.weight");
    // Tables keep their row order: character row 4, column 1 at width 12 is index 49 on both
    // sides, scaled by the factor of row 4.
    EXPECT_EQ(net.charEmbeddings[12 * 4 + 1], chars.quantised[12 * 4 + 1] * chars.scales[4]);
}

TEST(SegmenterConstruction, TextEntries) {
    // Empty lines are dropped, but nothing is trimmed: a carriage return or a space stays part of
    // its line.
    EXPECT_EQ(splitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "b\r"}));
    EXPECT_EQ(splitLines(""), std::vector<std::string>{});
    EXPECT_EQ(splitLines("\n\n"), std::vector<std::string>{});
    EXPECT_EQ(splitLines(" x "), std::vector<std::string>{" x "});

    ArtifactWriter writer = test::networkArtifact();
    writer.find("meta.span_types")->text = "O\n\nTITLE\nYEAR\nSEASON\n\nRESOLUTION\nGROUP";
    // Empty class names count and spaces are kept, so ", a ," gives three classes, which matches
    // the 3 rows of the content_kind head.
    writer.find("meta.global_fields")->text = "content_kind=, a ,\n\nadult=false,true\n";
    const Segmenter segmenter(loadWeights(writer));
    EXPECT_EQ(segmenter.spanTypes().size(), 6u);
    EXPECT_EQ(segmenter.globalFields()[0].classes, (std::vector<std::string>{"", " a ", ""}));

    // "adult=" is one field with one empty class.
    NetworkShape shape;
    shape.globalFields = {{"content_kind", {"a", "b", "c"}}, {"adult", {""}}};
    ArtifactWriter single = test::networkArtifact(shape);
    // Checks the generated text first, so that the test is known to exercise a field line ending
    // in "=".
    ASSERT_EQ(single.find("meta.global_fields")->text, "content_kind=a,b,c\nadult=\n");
    const Segmenter singleClass(loadWeights(single));
    EXPECT_EQ(singleClass.globalFields()[1].classes, std::vector<std::string>{""});
}

struct Violation {
    const char* what;
    std::function<void(ArtifactWriter&)> change;
    std::string message;
};

// Replaces the value but leaves dims alone. The entry must already exist, because the result of
// find is dereferenced unchecked.
void setScalar(ArtifactWriter& w, const std::string& name, float value) {
    w.find(name)->values = {value};
}

TEST(SegmenterConstruction, ContractViolations) {
    // Each case makes one change to an otherwise valid artifact. Among the head counts, 5 leaves a
    // remainder (16 = 3 * 5 + 1), whereas -2 divides 16 evenly and 0 cannot be used as a divisor,
    // so a remainder test alone would not produce the expected errors. A dilation of 0.5 truncates
    // to 0, and 3e9 does not fit a signed 32-bit integer.
    const std::vector<Violation> cases = {
        {"separator tokens", [](ArtifactWriter& w) { setScalar(w, "meta.separator_tokens", 1.0f); },
         "segmenter: separator/logograph token variants are not implemented in C++"},
        {"logograph tokens", [](ArtifactWriter& w) { setScalar(w, "meta.logograph_tokens", 0.5f); },
         "segmenter: separator/logograph token variants are not implemented in C++"},
        {"token architecture", [](ArtifactWriter& w) { setScalar(w, "meta.token_arch", 2.0f); },
         "segmenter: only the transformer token stage is implemented in C++"},
        {"missing scalar", [](ArtifactWriter& w) { w.remove("meta.token_arch"); },
         "segmenter weights: tensor meta.token_arch is missing"},
        {"text as scalar",
         [](ArtifactWriter& w) {
             test::ArtifactEntry& heads = *w.find("meta.token_heads");
             heads.dtype = 2;
             heads.text = "2";
         },
         "segmenter weights: meta.token_heads is not a scalar"},
        {"two dilations for three convolutions",
         [](ArtifactWriter& w) {
             // Values and dims shrink together, otherwise Weights::load would reject the payload
             // size before Segmenter compares the counts.
             w.find("meta.char_dilations")->values.resize(2);
             w.find("meta.char_dilations")->dims = {2};
         },
         "segmenter: more convolutions than meta.char_dilations"},
        {"no convolutions",
         [](ArtifactWriter& w) {
             for (const char* name : {"char_trunk.0.weight", "char_trunk.2.weight", "char_trunk.4.weight"})
                 w.remove(name);
         },
         "segmenter: no character convolutions in the artifact"},
        {"embedding width",
         [](ArtifactWriter& w) {
             // Widening this table from 3 to 4 columns makes the embedding sum 22, while the first
             // convolution still expects 21.
             w.find("encoder.case.weight")->dims = {3, 4};
             w.find("encoder.case.weight")->values.resize(12);
         },
         "segmenter: first convolution width does not match embeddings"},
        {"missing convolution norm", [](ArtifactWriter& w) { w.remove("char_trunk.3.norm.bias"); },
         "segmenter weights: tensor char_trunk.3.norm.bias is missing"},
        {"zero heads", [](ArtifactWriter& w) { setScalar(w, "meta.token_heads", 0.0f); },
         "segmenter: token width is not divisible by the head count"},
        {"five heads for width 16", [](ArtifactWriter& w) { setScalar(w, "meta.token_heads", 5.0f); },
         "segmenter: token width is not divisible by the head count"},
        {"negative heads", [](ArtifactWriter& w) { setScalar(w, "meta.token_heads", -2.0f); },
         "segmenter: token width is not divisible by the head count"},
        {"NaN heads", [](ArtifactWriter& w) { setScalar(w, "meta.token_heads", NAN); },
         "segmenter: token width is not divisible by the head count"},
        {"no layers",
         [](ArtifactWriter& w) { w.remove("token_trunk.encoder.layers.0.self_attn.in_proj_weight"); },
         "segmenter: no transformer layers in the artifact"},
        {"incomplete layer",
         [](ArtifactWriter& w) { w.remove("token_trunk.encoder.layers.1.linear2.weight"); },
         "segmenter weights: tensor token_trunk.encoder.layers.1.linear2.weight is missing"},
        {"missing head bias", [](ArtifactWriter& w) { w.remove("type_head.bias"); },
         "segmenter weights: tensor type_head.bias is missing"},
        {"span types", [](ArtifactWriter& w) { w.find("meta.span_types")->text += "EXTRA\n"; },
         "segmenter: span type names do not match the type head"},
        {"field without a name",
         [](ArtifactWriter& w) { w.find("meta.global_fields")->text = "content_kind=a,b,c\n=false,true\n"; },
         "segmenter: malformed meta.global_fields line: =false,true"},
        {"field without classes",
         [](ArtifactWriter& w) { w.find("meta.global_fields")->text = "content_kind=a,b,c\nadult\n"; },
         "segmenter: malformed meta.global_fields line: adult"},
        {"field count", [](ArtifactWriter& w) { w.find("meta.global_fields")->text += "anime=no,yes\n"; },
         "segmenter: global fields do not match the summary tokens"},
        {"class count",
         [](ArtifactWriter& w) {
             // Three class names meet a head with two rows. The number of fields stays at two, so
             // the earlier field count check passes.
             w.find("meta.global_fields")->text = "content_kind=a,b,c\nadult=no,yes,maybe\n";
         },
         "segmenter: head size mismatch for adult"},
        {"missing global head",
         [](ArtifactWriter& w) { w.find("meta.global_fields")->text = "content_kind=a,b,c\nanime=no,yes\n"; },
         "segmenter weights: tensor global_heads.anime.weight is missing"},
        // Shapes inference relies on, refused rather than read out of range.
        {"short bias",
         [](ArtifactWriter& w) {
             w.find("split_head.0.bias")->values.resize(3);
             w.find("split_head.0.bias")->dims = {3};
         },
         "segmenter: split_head.0 does not have the shape the network needs"},
        {"convolution chain",
         [](ArtifactWriter& w) {
             // 24 * 12 * 6 equals 24 * 24 * 3 = 1728, so the payload still loads. Only the 12
             // input channels betray the change, since the previous convolution puts out 24.
             auto& conv = *w.find("char_trunk.2.weight");  // [24, 24, 3] read as [24, 12, 6]
             conv.dims = {24, 12, 6};
         },
         "segmenter: convolution 1 does not have the shape the network needs"},
        {"empty embedding table",
         [](ArtifactWriter& w) {
             // The declared width is still 6, but a tensor without rows has a rowWidth() of 0, as
             // the zero.rows check in weights_test.cpp shows.
             w.find("encoder.script.weight")->dims = {0, 6};
             w.find("encoder.script.weight")->values.clear();
         },
         "segmenter: first convolution width does not match embeddings"},
        {"short end positions",
         [](ArtifactWriter& w) {
             // Five rows of 16 make a consistent payload of 80 values, but fewer rows than the 7
             // the prepared network holds for 6 positions.
             w.find("token_trunk.position_end.weight")->dims = {5, 16};
             w.find("token_trunk.position_end.weight")->values.resize(80);
         },
         "segmenter: token_trunk.position_end.weight does not have the shape the network needs"},
        {"zero dilation", [](ArtifactWriter& w) { w.find("meta.char_dilations")->values[2] = 0.5f; },
         "segmenter: convolution 2 does not have the shape the network needs"},
        // Padding of (3 / 2) x 65537 positions on each side of every name.
        {"huge dilation", [](ArtifactWriter& w) { w.find("meta.char_dilations")->values[1] = 65537.0f; },
         "segmenter: convolution 1 does not have the shape the network needs"},
        {"dilation at the 32-bit limit", [](ArtifactWriter& w) { w.find("meta.char_dilations")->values[2] = 3e9f; },
         "segmenter: convolution 2 does not have the shape the network needs"},
        // A text entry keeps its shape but holds no numbers to multiply with.
        {"text as a matrix", [](ArtifactWriter& w) { w.find("type_head.weight")->dtype = 2; },
         "segmenter: type_head does not have the shape the network needs"},
        {"text as a convolution", [](ArtifactWriter& w) { w.find("char_trunk.2.weight")->dtype = 2; },
         "segmenter: convolution 1 does not have the shape the network needs"},
    };
    for (const Violation& violation : cases) {
        NetworkShape shape;
        shape.int8Matrices = false;  // float payloads are easy to reshape
        // A fresh writer for each case keeps one change from leaking into the next.
        ArtifactWriter writer = test::networkArtifact(shape);
        violation.change(writer);
        EXPECT_EQ(constructionError(writer), violation.message) << violation.what;
    }
}

TEST(SegmenterConstruction, AcceptedVariations) {
    // More dilations than convolutions, one layer, a single head, tables
    // quantised, no global fields at all.
    NetworkShape shape;
    // The dilation 1.9 is there to show truncation: rounding would give 2 where 1 is expected.
    shape.convs = {{8, 3, 1.9f, 0}, {8, 2, 3.0f, 1}};
    shape.layers = 1;
    shape.heads = 1.0f;
    shape.int8Tables = true;
    shape.globalFields.clear();
    ArtifactWriter writer = test::networkArtifact(shape);
    // Adds a third dilation for two convolutions. A surplus is accepted, while a shortage is an
    // error in ContractViolations.
    writer.find("meta.char_dilations")->values.push_back(4.0f);
    writer.find("meta.char_dilations")->dims = {3};
    // Runs the construction once through constructionError, so a refusal stops the test with its
    // message instead of an uncaught exception.
    ASSERT_EQ(constructionError(writer), "");
    const Segmenter segmenter(loadWeights(writer));
    EXPECT_EQ(segmenter.prepared().convs[0].dilation, 1);  // truncated
    EXPECT_EQ(segmenter.prepared().convs[1].dilation, 3);
    EXPECT_TRUE(segmenter.globalFields().empty());
}

}  // namespace
}  // namespace quorvanite::model
