// Damaged model directories: every model file missing, replaced by a folder,
// empty, truncated or with a bit flipped. Creation fails with the status and
// message of the damage (or, for a flip the format cannot notice, gives a
// parser that works); nothing is left behind either way, which the
// sanitizer build's leak check sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quorvanite/quorvanite.h"
#include "support/tiny_model.hpp"

namespace quorvanite {
namespace {

namespace fs = std::filesystem;

constexpr const char* missingFiles = "model directory does not contain all four required model files";

struct ModelFile {
    const char* name;
    const char* messagePart;  // what every load failure of the file says
};

const ModelFile modelFiles[] = {
    {"segmenter.bin", "segmenter"},
    {"character_map.bin", "character map"},
    {"chinese_japanese.bin", "CJ linear model"},
    {"transliteration_japanese.bin", "contextual transliteration"},
    {"transliteration_chinese.bin", "contextual transliteration"},
};

std::vector<char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

struct Outcome {
    int status;
    bool handleSet;
    std::string message;
};

Outcome create(const std::string& directory) {
    rp_parser* parser = nullptr;
    const int status = rp_parser_new(directory.c_str(), &parser);
    const Outcome outcome{status, parser != nullptr, rp_global_error_message()};
    if (parser != nullptr) {
        // A parser that accepted a damaged file must still parse.
        rp_result* result = nullptr;
        EXPECT_EQ(rp_parse(parser, "Show.S01E02.1080p.WEB-DL.x264-GROUP", &result), RP_OK)
            << rp_last_error_message(parser);
        rp_result_free(result);
        rp_parser_free(parser);
    }
    return outcome;
}

void expectLoadFailure(const Outcome& outcome, const ModelFile& file) {
    EXPECT_EQ(outcome.status, RP_ERROR_MODEL_LOAD) << outcome.message;
    EXPECT_FALSE(outcome.handleSet);
    EXPECT_NE(outcome.message.find(file.messagePart), std::string::npos) << outcome.message;
}

class DamagedModel : public ::testing::TestWithParam<ModelFile> {
  protected:
    fs::path file() const { return fs::path(model.path()) / GetParam().name; }
    test::TinyModel model;
};

TEST_P(DamagedModel, MissingFileOrFolderInItsPlaceIsAMissingFile) {
    fs::remove(file());
    Outcome outcome = create(model.path());
    EXPECT_EQ(outcome.status, RP_ERROR_MODEL_FILES);
    EXPECT_FALSE(outcome.handleSet);
    EXPECT_EQ(outcome.message, missingFiles);

    fs::create_directory(file());
    outcome = create(model.path());
    EXPECT_EQ(outcome.status, RP_ERROR_MODEL_FILES);
    EXPECT_EQ(outcome.message, missingFiles);
}

TEST_P(DamagedModel, EmptyOrTruncatedFileFailsWithItsLoadersMessage) {
    const std::vector<char> whole = readBytes(file());
    ASSERT_GT(whole.size(), 36U);
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{12}, std::size_t{35},
          std::size_t{36}, std::size_t{64}, whole.size() / 2, whole.size() - 1}) {
        if (length >= whole.size()) continue;
        SCOPED_TRACE(length);
        writeBytes(file(),
                   std::vector<char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        expectLoadFailure(create(model.path()), GetParam());
    }
}

// A flip in the header or the record layout must be refused; a flip in a
// weight or a reading is not detectable and gives a working parser.
TEST_P(DamagedModel, BitFlippedFileFailsCleanlyOrStillParses) {
    const std::vector<char> whole = readBytes(file());
    std::vector<std::size_t> positions;
    for (std::size_t p = 0; p < 40 && p < whole.size(); ++p) positions.push_back(p);
    for (std::size_t k = 1; k < 24; ++k) positions.push_back(k * whole.size() / 24);
    int refused = 0;
    for (const std::size_t position : positions) {
        for (const int bit : {0, 7}) {
            SCOPED_TRACE(::testing::Message() << "byte " << position << " bit " << bit);
            std::vector<char> flipped = whole;
            flipped[position] = static_cast<char>(flipped[position] ^ (1 << bit));
            writeBytes(file(), flipped);
            const Outcome outcome = create(model.path());
            if (outcome.status == RP_OK) continue;
            ++refused;
            expectLoadFailure(outcome, GetParam());
        }
    }
    // The magic alone is eight bytes of which every flip is refused.
    EXPECT_GE(refused, 16);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedModel, ::testing::ValuesIn(modelFiles), [](const auto& info) {
    std::string name = info.param.name;
    return name.substr(0, name.find('.'));
});

}  // namespace
}  // namespace quorvanite
