#include "preprocessing/model_file.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>

#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

// Sizes on both sides of where buffers move from the heap to a mapping of
// their own, and past a huge page, so an offset or length slip in either
// kind of buffer shows as wrong or missing bytes.
TEST(ReadWholeFile, GivesEveryByteOfFilesOfEverySize) {
    const testing::TempDir dir;
    std::mt19937 random(7);
    for (const std::size_t size : {std::size_t{0}, std::size_t{5}, (std::size_t{1} << 20) - 2,
                                   (std::size_t{1} << 20) - 1, (std::size_t{1} << 20) + 4097,
                                   (std::size_t{3} << 20) + 11}) {
        testing::Bytes bytes(size);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        FileBytes read;
        ASSERT_EQ(readWholeFile(dir.write("file.bin", bytes), read), FileReadStatus::ok) << size;
        ASSERT_EQ(read.size(), size);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.bytes().begin())) << size;
    }
}

TEST(ReadWholeFile, ReportsAFileThatCannotBeOpened) {
    const testing::TempDir dir;
    FileBytes read;
    EXPECT_EQ(readWholeFile(dir.path() / "missing.bin", read), FileReadStatus::cannotOpen);
    EXPECT_EQ(read.size(), 0U);
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
