/*
 * Fills a record without the network: applyFallback keeps the whole input as the name but reads
 * title and year from the bounded text that fallbackText returns.
 */
#include "api/fallback.hpp"

#include <charconv>
#include <string>
#include <system_error>

#include "convert/numbering/numbering.hpp"
#include "quorvanite/convert.hpp"

namespace quorvanite {

std::optional<std::int32_t> leadingInteger(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::string_view fallbackText(std::string_view input) {
    if (input.size() <= kFallbackBytes) return input;
    // input[end] is the first byte cut off. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut lies inside a character and moves back to its lead byte.
    std::size_t end = kFallbackBytes;
    while (end > 0 && (static_cast<unsigned char>(input[end]) & 0xC0) == 0x80) --end;
    return input.substr(0, end);
}

void applyFallback(ReleaseInfo& info, std::string_view input) {
    info.name = std::string(input);
    info.fallback = true;
    const std::string_view text = fallbackText(input);
    info.title = convert::titleText(text);
    if (const std::optional<std::int32_t> year = leadingInteger(convert::yearIn(text, -1, -1).label))
        info.year = year;
    info.hasTitle = !info.title.empty();
}

}  // namespace quorvanite
