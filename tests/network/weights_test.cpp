/*
 * Checks that Weights::load reads an artifact file faithfully and answers damaged files with an
 * exact error message. Intact artifacts come from sampleArtifact, are written to a temporary
 * directory and queried by name. Damaged ones are made either by changing writer fields before
 * serialising or by cutting and patching the finished bytes, and then pass through loadError,
 * which returns the message or an empty string. The damage cases address entries by index, so they
 * depend on the order in which sampleArtifact adds them.
 */
#include "network/weights.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/artifact_writer.hpp"
#include "support/temp_directory.hpp"

namespace quorvanite::model {
namespace {

using test::ArtifactWriter;

// Loads bytes through a file and returns the error message, or "" on success.
std::string loadError(const test::TempDirectory& dir, const std::vector<unsigned char>& bytes) {
    const std::string path = dir.file("segmenter.bin");
    // The same file name is rewritten on each call, and DamagedArtifacts builds its expected
    // messages from that name, so the two must stay in step.
    ArtifactWriter::writeBytes(path, bytes);
    try {
        Weights::load(path);
        return "";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

// Holds one entry of each kind plus a scalar. The tests rely on the positions: 0 is zeta.bias, 1
// is alpha.weight, 2 is meta.span_types and 3 is meta.token_arch. Append new entries at the end,
// and adjust the tests that list or count them.
ArtifactWriter sampleArtifact() {
    ArtifactWriter writer;
    writer.addFloat("zeta.bias", {2}, {0.5f, -1.25f});
    // Three rows of four values need 12 data bytes and three scales, one per row. The values
    // include both int8 limits.
    writer.addInt8("alpha.weight", {3, 4}, {1, 2, 3, 4, -1, -2, -3, -4, 127, -128, 0, 5},
                   {0.5f, 2.0f, 0.25f});
    writer.addText("meta.span_types", "O\nTITLE\n");
    writer.addScalar("meta.token_arch", 1.0f);
    return writer;
}

TEST(Weights, LoadsEveryKindOfEntry) {
    test::TempDirectory dir;
    sampleArtifact().write(dir.file("a.bin"));
    const Weights weights = Weights::load(dir.file("a.bin"));

    // The names are deliberately not in alphabetical order, so this shows that names() follows the
    // file.
    EXPECT_EQ(weights.names(),
              (std::vector<std::string>{"zeta.bias", "alpha.weight", "meta.span_types", "meta.token_arch"}));
    EXPECT_EQ(weights.tensor("zeta.bias").values, (std::vector<float>{0.5f, -1.25f}));
    // scalar() returns the first value of a longer float tensor; it does not insist on exactly
    // one.
    EXPECT_FLOAT_EQ(weights.scalar("zeta.bias"), 0.5f);
    EXPECT_FLOAT_EQ(weights.scalar("meta.token_arch"), 1.0f);

    const Tensor& matrix = weights.tensor("alpha.weight");
    EXPECT_EQ(matrix.shape, (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(matrix.count(), 12);
    EXPECT_EQ(matrix.rowWidth(), 4);
    EXPECT_TRUE(matrix.values.empty());
    // Row 2, column 1 at width 4 is index 9, which holds the lowest int8 value.
    EXPECT_EQ(matrix.quantised[4 * 2 + 1], -128);
    EXPECT_EQ(matrix.scales, (std::vector<float>{0.5f, 2.0f, 0.25f}));

    EXPECT_EQ(weights.text("meta.span_types"), "O\nTITLE\n");
    // Asking for the text of a numeric tensor gives an empty string; only an unknown name is an
    // error.
    EXPECT_EQ(weights.text("zeta.bias"), "");
    EXPECT_TRUE(weights.has("alpha.weight"));
    EXPECT_FALSE(weights.has("alpha"));

    // Copies share the store, and it outlives the original.
    Weights copy;
    // A default-constructed Weights can be queried and behaves like an empty store.
    EXPECT_FALSE(copy.has("alpha.weight"));
    {
        const Weights original = Weights::load(dir.file("a.bin"));
        // original is destroyed at the end of this block, so the check after it reads data that
        // copy alone keeps alive.
        copy = original;
    }
    EXPECT_EQ(copy.tensor("alpha.weight").quantised.size(), 12u);
}

TEST(Weights, LookupErrors) {
    test::TempDirectory dir;
    ArtifactWriter writer = sampleArtifact();
    // One tensor has no dimensions and the other has zero rows. Both load without values, so
    // scalar() has nothing to return and must report that.
    writer.addFloat("empty.float", {}, {});
    writer.addFloat("zero.rows", {0, 3}, {});
    writer.write(dir.file("a.bin"));
    const Weights weights = Weights::load(dir.file("a.bin"));

    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { weights.tensor("nope"); }, "segmenter weights: tensor nope is missing"},
        {[&] { weights.text("nope"); }, "segmenter weights: tensor nope is missing"},
        {[&] { weights.scalar("nope"); }, "segmenter weights: tensor nope is missing"},
        {[&] { weights.scalar("alpha.weight"); }, "segmenter weights: alpha.weight is not a scalar"},
        {[&] { weights.scalar("meta.span_types"); }, "segmenter weights: meta.span_types is not a scalar"},
        {[&] { weights.scalar("empty.float"); }, "segmenter weights: empty.float is not a scalar"},
        {[&] { weights.scalar("zero.rows"); }, "segmenter weights: zero.rows is not a scalar"},
        {[&] { Weights().tensor("alpha.weight"); }, "segmenter weights: tensor alpha.weight is missing"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const std::runtime_error& error) {
            // message is a std::string, so this compares text and not the pointer returned by
            // what().
            EXPECT_EQ(error.what(), message);
        }
    }
    // A tensor without dimensions counts 0 elements, not the 1 that an empty product would give.
    EXPECT_EQ(weights.tensor("empty.float").count(), 0);
    // With zero rows the row width is 0 even though the second dimension is 3.
    EXPECT_EQ(weights.tensor("zero.rows").rowWidth(), 0);
}

TEST(Weights, EmptyArtifactAndEmptyPayloads) {
    test::TempDirectory dir;
    const std::string path = dir.file("empty.bin");
    ArtifactWriter().write(path);
    const Weights empty = Weights::load(path);
    EXPECT_TRUE(empty.names().empty());
    EXPECT_FALSE(empty.has(""));

    ArtifactWriter writer;
    writer.addText("blank", "");
    // Without dimensions the element count is 0, so an int8 entry with neither data nor scales is
    // consistent and loads.
    writer.addInt8("none", {}, {}, {});
    writer.write(path);
    const Weights loaded = Weights::load(path);
    EXPECT_EQ(loaded.text("blank"), "");
    EXPECT_TRUE(loaded.tensor("none").quantised.empty());
}

TEST(Weights, PayloadOffsetsWrapAroundFourGigabytes) {
    test::TempDirectory dir;
    ArtifactWriter writer = sampleArtifact();
    // This shift is 256 below 2^32, so base plus offset is right only when the sum wraps in
    // unsigned 32-bit arithmetic. A 64-bit sum would point about four gigabytes into the file and
    // be reported as past its end.
    writer.baseShift = 0xFFFFFF00u;
    writer.write(dir.file("a.bin"));
    const Weights weights = Weights::load(dir.file("a.bin"));
    EXPECT_EQ(weights.tensor("alpha.weight").scales[1], 2.0f);
    EXPECT_EQ(weights.text("meta.span_types"), "O\nTITLE\n");
}

TEST(Weights, PayloadsMayOverlap) {
    test::TempDirectory dir;
    ArtifactWriter writer;
    writer.addFloat("a", {2}, {1.0f, 2.0f});
    writer.addFloat("b", {1}, {3.0f}).dataOffset = 4;  // the second value of a
    writer.write(dir.file("a.bin"));
    // Getting 3.0 would mean that the offset in the directory was ignored, since that is the value
    // given for b itself.
    EXPECT_EQ(Weights::load(dir.file("a.bin")).scalar("b"), 2.0f);
}

TEST(Weights, FileErrors) {
    test::TempDirectory dir;
    const std::string missing = dir.file("missing.bin");
    try {
        Weights::load(missing);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "segmenter weights: cannot open " + missing);
    }
    // On Linux a directory can be opened for reading and only the read fails, so a successful open
    // is not enough to avoid this error.
    const std::string folder = dir.path().string();
    try {
        Weights::load(folder);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "segmenter weights: cannot open " + folder);
    }
}

// bytes is a function so that each damaged image is built when its case runs.
struct Damage {
    const char* what;
    std::function<std::vector<unsigned char>()> bytes;
    std::string message;  // with "PATH" standing for the file's path
};

std::vector<unsigned char> withVersion(std::uint32_t version) {
    ArtifactWriter writer = sampleArtifact();
    writer.version = version;
    return writer.bytes();
}

// Applies the change before serialising, so the rest of the file is written around the altered
// field. Damage that the writer cannot express is made on the finished bytes instead.
std::vector<unsigned char> damaged(const std::function<void(ArtifactWriter&)>& change) {
    ArtifactWriter writer = sampleArtifact();
    change(writer);
    return writer.bytes();
}

TEST(Weights, DamagedArtifacts) {
    const std::string past = "segmenter weights: payload runs past the end of the file";
    const std::vector<unsigned char> magic = {'R', 'P', 'S', 'E', 'G', '2', 0, 0};
    const std::vector<Damage> cases = {
        {"empty file", [] { return std::vector<unsigned char>{}; },
         "segmenter weights: PATH is not an RPSEG2 artifact"},
        {"seven bytes", [&] { return std::vector<unsigned char>(magic.begin(), magic.begin() + 7); },
         "segmenter weights: PATH is not an RPSEG2 artifact"},
        {"wrong magic",
         [] {
             auto bytes = ArtifactWriter().bytes();
             bytes[5] = '3';
             return bytes;
         },
         "segmenter weights: PATH is not an RPSEG2 artifact"},
        {"magic without zero bytes",
         [] {
             auto bytes = ArtifactWriter().bytes();
             bytes[7] = ' ';
             return bytes;
         },
         "segmenter weights: PATH is not an RPSEG2 artifact"},
        {"magic only", [&] { return magic; }, past},
        {"version 2", [] { return withVersion(2); },
         "segmenter weights: version 2 in PATH, this reader needs 3; "
         "re-export with training/export_segmenter_weights.py"},
        {"version 4 without a count",
         [] {
             // Twelve bytes hold the 8-byte magic and the 32-bit version. The version error must
             // win, so the version is judged before the count is read.
             auto bytes = withVersion(4);
             bytes.resize(12);
             return bytes;
         },
         "segmenter weights: version 4 in PATH, this reader needs 3; "
         "re-export with training/export_segmenter_weights.py"},
        {"no tensor count",
         [] {
             auto bytes = ArtifactWriter().bytes();
             // Cuts the file in the middle of the tensor count, which starts at byte 12.
             bytes.resize(14);
             return bytes;
         },
         past},
        {"no payload base",
         [] {
             auto bytes = ArtifactWriter().bytes();
             // Keeps the whole count but ends just before the payload base.
             bytes.resize(16);
             return bytes;
         },
         past},
        {"count beyond the directory", [] { return damaged([](ArtifactWriter& w) { w.tensorCount = 5; }); },
         past},
        {"directory damage before a bad dtype",
         [] {
             return damaged([](ArtifactWriter& w) {
                 // The bad dtype sits in the first record, yet the overrun caused by the count of
                 // 900 is reported. The directory is thus read to its end before records are
                 // judged.
                 w.entries[0].dtype = 7;
                 w.tensorCount = 900;
             });
         },
         past},
        {"float size", [] { return damaged([](ArtifactWriter& w) { w.entries[0].dataBytes = 4; }); },
         "segmenter weights: zeta.bias float payload does not match its shape"},
        {"float rank 0 with a value",
         [] { return damaged([](ArtifactWriter& w) { w.entries[3].dims = {}; }); },
         "segmenter weights: meta.token_arch float payload does not match its shape"},
        {"int8 data size", [] { return damaged([](ArtifactWriter& w) { w.entries[1].dataBytes = 13; }); },
         "segmenter weights: alpha.weight int8 payload does not match its shape"},
        {"int8 scale size", [] { return damaged([](ArtifactWriter& w) { w.entries[1].scaleBytes = 8; }); },
         "segmenter weights: alpha.weight int8 payload does not match its shape"},
        {"int8 shape", [] { return damaged([](ArtifactWriter& w) {
                                // Both shapes have 12 elements, so the data size still fits. Four
                                // rows would need 16 bytes of scales, but three scales take only
                                // 12.
                                w.entries[1].dims = {4, 3};
                            }); },
         "segmenter weights: alpha.weight int8 payload does not match its shape"},
        {"unknown dtype in the last record",
         [] { return damaged([](ArtifactWriter& w) { w.entries[3].dtype = 3; }); },
         "segmenter weights: meta.token_arch has unknown dtype 3"},
        {"first bad record wins",
         [] {
             return damaged([](ArtifactWriter& w) {
                 // Records 1 and 3 are both bad, and the expected message names record 1, so
                 // records are checked in file order.
                 w.entries[1].dtype = 200;
                 w.entries[3].dataBytes = 0;
             });
         },
         "segmenter weights: alpha.weight has unknown dtype 200"},
        {"duplicate name",
         [] { return damaged([](ArtifactWriter& w) { w.addFloat("zeta.bias", {1}, {1.0f}); }); },
         "segmenter weights: duplicate tensor zeta.bias"},
        {"data beyond the file",
         [] { return damaged([](ArtifactWriter& w) { w.entries[0].dataOffset = 100000; }); }, past},
        {"text longer than the file",
         [] { return damaged([](ArtifactWriter& w) { w.entries[2].dataBytes = 0xFFFFFFF0u; }); }, past},
        {"float count overflowing 32 bits",
         [] {
             return damaged([](ArtifactWriter& w) {
                 // 0x40000000 * 4 is 2^32, which wraps to 0 in 32 bits and would then match the
                 // empty payload. The element count has to be computed in a wider type.
                 w.entries[0].dims = {0x40000000u, 4};
                 w.entries[0].dataBytes = 0;
             });
         },
         "segmenter weights: zeta.bias float payload does not match its shape"},
    };

    test::TempDirectory dir;
    const std::string path = dir.file("segmenter.bin");
    for (const Damage& damage : cases) {
        std::string expected = damage.message;
        // Replaces the first PATH only, which is enough because no message contains it twice.
        if (auto at = expected.find("PATH"); at != std::string::npos) expected.replace(at, 4, path);
        EXPECT_EQ(loadError(dir, damage.bytes()), expected) << damage.what;
    }
}

TEST(Weights, TextEntriesIgnoreHugeDims) {
    test::TempDirectory dir;
    ArtifactWriter writer;
    // addText returns the entry it added, so its dims can be overwritten. The length of a text
    // comes from its payload size, which is why these dims do not stop it from loading.
    writer.addText("meta.note", "abc").dims = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    writer.write(dir.file("a.bin"));
    const Weights weights = Weights::load(dir.file("a.bin"));
    EXPECT_EQ(weights.text("meta.note"), "abc");
    // The product of the three dims is close to 2^96, so count() stops at the largest 64-bit value
    // instead of overflowing.
    EXPECT_EQ(weights.tensor("meta.note").count(), INT64_MAX);
}

TEST(Weights, EveryTruncationIsAnError) {
    test::TempDirectory dir;
    const std::vector<unsigned char> full = sampleArtifact().bytes();
    // The loop leaves out the full length, and the check after it confirms that the uncut file
    // loads, so the errors come from the cuts alone.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const std::vector<unsigned char> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(loadError(dir, cut), "") << "truncated at " << size;
    }
    EXPECT_EQ(loadError(dir, full), "");
}

TEST(Weights, OverwrittenBytesNeverCrash) {
    // Every byte replaced by a few telling values either loads or fails with
    // a message; the sanitizer builds check there is no stray access.
    test::TempDirectory dir;
    const std::vector<unsigned char> full = sampleArtifact().bytes();
    for (std::size_t at = 0; at < full.size(); ++at) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
            std::vector<unsigned char> bytes = full;
            bytes[at] = value;
            // The message is ignored because both outcomes are allowed. loadError catches only
            // std::runtime_error, so a std::bad_alloc or std::length_error caused by a wild size
            // would still fail the test.
            loadError(dir, bytes);
        }
    }
}

}  // namespace
}  // namespace quorvanite::model
