// Loads arbitrary bytes as character_map.bin and, when they are accepted,
// looks up a few code points in every table.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_support.hpp"
#include "preprocessing/character_tables.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::model::preprocessing::CharacterTables;
    try {
        const CharacterTables tables = CharacterTables::load(quorvanite::fuzz::scratchFile(data, size));
        for (const auto* table : {&tables.hanGeneric, &tables.hanJapanese, &tables.kanaJapanese,
                                  &tables.hangul, &tables.cyrillic, &tables.latinModified}) {
            for (std::uint32_t codePoint : {0U, 0x41U, 0x4E2DU, 0x3042U, 0xAC00U, 0x416U, 0xE9U, 0x10FFFFU})
                table->find(codePoint);
            if (!table->keys.empty()) table->find(table->keys.back());
        }
        tables.bytes();
    } catch (const std::exception&) {
    }
    return 0;
}
