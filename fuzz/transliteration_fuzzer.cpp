// Loads arbitrary bytes as a transliteration model (both languages share the
// format) and, when they are accepted, transliterates a few names with it.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "fuzz_support.hpp"
#include "preprocessing/transliterator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorvanite::model::preprocessing::ContextualPosition;
    using quorvanite::model::preprocessing::ContextualTransliterator;
    // Code points, not UTF-8. Besides ordinary words there is a pair repeated to 14 characters, a
    // name holding zero and the highest code point, 0x10FFFF, and an empty name, which must give
    // no positions.
    static const std::vector<std::vector<std::uint32_t>> names = {
        {0x6771, 0x4EAC, 0x306E, 0x7269, 0x8A9E},
        {0x4E2D, 0x56FD, 0x4E2D, 0x56FD, 0x4E2D, 0x56FD, 0x4E2D, 0x56FD, 0x4E2D, 0x56FD, 0x4E2D, 0x56FD,
         0x4E2D, 0x56FD},
        {0x3042, 0x3044, 0x3046, 0x3048, 0x304A},
        {0x41, 0x0, 0x10FFFF},
        {},
    };
    try {
        const ContextualTransliterator model(quorvanite::fuzz::scratchFile(data, size));
        // One vector serves all the names, so encode has to resize it: 14 positions left over from
        // the second name would fail the size check on the third, which has 5.
        std::vector<ContextualPosition> positions;
        for (const auto& name : names) {
            model.encode(name, positions);
            quorvanite::fuzz::require(positions.size() == name.size());
            for (const ContextualPosition& position : positions)
                quorvanite::fuzz::require(position.letterCount <= ContextualTransliterator::kMaxLetters);
        }
        model.runtimeTableBytes();
    } catch (const std::exception&) {
    }
    return 0;
}
