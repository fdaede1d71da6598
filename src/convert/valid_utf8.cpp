/*
 * Checks a text in one forward pass: the lead byte sets the length of a character and the range of
 * its second byte, and the remaining bytes need only be continuation bytes.
 */
#include "convert/valid_utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace quorvanite::convert {

bool isValidUtf8(std::string_view text) noexcept {
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Bounds of the second byte; narrowing them rules out overlong forms,
        // surrogates and values past U+10FFFF.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // C0 and C1 could only begin overlong forms of ASCII, so they are refused below, as is a
        // continuation byte standing first.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Tested before the later bytes are read, so a character cut off by the end of the text is
        // refused without reading past it.
        if (size - i < length) return false;
        const auto second = static_cast<std::uint8_t>(text[i + 1]);
        // ED A0 80 would spell the surrogate U+D800: its lead sets `high` to 9F, and A0 lies above
        // that.
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace quorvanite::convert
