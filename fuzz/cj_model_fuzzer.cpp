// Loads arbitrary bytes as chinese_japanese.bin and, when they are accepted,
// scores a few names with the model.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "preprocessing/cj_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::model::preprocessing::HashedLinearCjModel;
    // The model uses the bytes in place, so they must outlive it.
    const std::vector<std::uint8_t> bytes(data, data + size);
    HashedLinearCjModel model;
    try {
        model.load(std::span<const std::uint8_t>(bytes));
    } catch (const std::exception&) {
        return 0;
    }
    static const std::vector<std::vector<std::uint32_t>> names = {
        {0x6771, 0x4EAC, 0x306E, 0x7269, 0x8A9E},  // Japanese, with kana
        {0x4E2D, 0x56FD, 0x7684, 0x6545, 0x4E8B},  // Chinese
        {0x41, 0x2E, 0x7B2C, 0x31, 0x8BDD},
        {},
    };
    for (const auto& name : names) model.score(name);
    for (std::uint32_t bucket : {0U, 1U, model.hashBuckets() - 1, model.hashBuckets()}) model.weight(bucket);
    return 0;
}
