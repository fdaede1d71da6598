/*
 * Cuts the release out of a posting's subject with one regular expression and pairs it with a
 * table that leads each of its bytes back to the subject.
 */
#include "paths/usenet_subject.hpp"

#include <cstdint>

#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite {

std::optional<DecodedName> usenetRelease(std::string_view subject) {
    if (subject.size() < 12 || subject.find("yEnc") == std::string_view::npos) return std::nullopt;
    // 1: the release, after any leading brackets (channel, post number) and
    // before the part counter "[01/25]" or "(01/25)".
    static const text::Regex layout(
        R"(^(?:\[[^\]]*\][ ._-]*)*(?:\[ *)?([^\[\]" ._-][^\[\]"]*?)(?: *\])?[ ._-]*[\[(]\d{1,5}/\d{1,5}[\])])",
        false);
    const text::Match match = layout.match(subject);
    if (!match.matched) return std::nullopt;
    const std::string_view release = text::trimmed(match.captured(1));
    if (release.size() < 3) return std::nullopt;
    const auto start = static_cast<std::int32_t>(release.data() - subject.data());
    DecodedName decoded;
    decoded.text.assign(release);
    decoded.givenOffset.reserve(release.size() + 1);
    // The loop runs one step past the last byte, so the end of the text has an offset too: a
    // release of 3 bytes starting at 10 gives 10, 11, 12, 13.
    for (std::int32_t i = 0; i <= static_cast<std::int32_t>(release.size()); ++i)
        decoded.givenOffset.push_back(start + i);
    return decoded;
}

}  // namespace quorvanite
