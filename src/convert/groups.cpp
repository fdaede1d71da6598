// Cleaning and rejection of release-group texts.
#include <algorithm>
#include <string>
#include <string_view>

#include "convert/valid_utf8.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

std::string groupText(std::string_view text) {
    if (!isValidUtf8(text)) return {};
    static const text::Regex enclosing("^[\\[({]\\s*|\\s*[\\])}]$", false);
    static const text::Regex container("\\.(mkv|mp4|avi|ts|m2ts|wmv|mov|mp3|flac)$", true);
    static const text::Regex digitsOnly("^\\d+$", false);
    // What reposters and trackers glue after the group is not the group:
    // NTb-Rakuv, EVL-Obfuscated, GRP-xpost, GRP [eztv].
    static const text::Regex reposted(
        "(?:-(?:Rakuv\\w*|Obfuscat(?:ed|ion)|Scrambled|xpost|postbot|AsRequested|AlternativeToRequested|"
        "BUYMORE|Chamele0n|GEROV|WhiteRev|Z0iDS3N|4Planet|NZBgeek|AlteZachen|RePACKPOST|RP|Pre|sample)"
        "|\\s*\\[(?:eztv|ettv|rarbg|rartv|TGx)\\])+$",
        true);
    // Each expression runs only on a text holding a byte all its matches need:
    // a glued part starts with "-" or "[", brackets come off only at an edge,
    // an extension follows a dot.
    const auto dropReposted = [](std::string& s) {
        if (!mayHoldAnyOf(s, "-[")) return;
        const text::Match repost = reposted.match(s);
        if (repost.matched && repost.capturedStart(0) > 0) s.erase(repost.capturedStart(0));
    };
    std::string s(text::trimmed(text));
    dropReposted(s);
    // Brackets come off one at a time, so nested ones go too: "( (GRP) )".
    while (mayHoldAnyOf(s, "[({])}")) {
        const text::Match match = enclosing.match(s);
        if (!match.matched) break;
        const std::size_t start = match.capturedStart(0);
        s.erase(start, match.capturedEnd(0) - start);
    }
    s = std::string(text::trimmed(s));
    const std::size_t firstKept = s.find_first_not_of('-');
    s.erase(0, firstKept == std::string::npos ? s.size() : firstKept);
    if (mayHoldAnyOf(s, ".")) {
        const text::Match extension = container.match(s);
        if (extension.matched) s.erase(extension.capturedStart(0));
    }
    dropReposted(s);
    // Junk glued after the group ("GROUP=={{TRASH}}==", "NF69-={TRASH}=-")
    // and a site's domain ending ("KatmovieHD.nu") are no part of it.
    if (const std::size_t junk = s.find_first_of("={"); junk != std::string::npos && junk >= 2) {
        s.erase(junk);
        while (!s.empty() && s.back() == '-') s.pop_back();
    }
    if (mayHoldAnyOf(s, ".")) {
        static const text::Regex domainEnding("[A-Za-z0-9]\\.(?:nu|com|org|net|to|re|ws)$", true);
        const text::Match domain = domainEnding.match(s);
        if (domain.matched) s.erase(domain.capturedStart(0) + 1);
    }
    if (s.empty()) return {};
    // Digits only: a text that starts with another ASCII byte is none.
    const auto lead = static_cast<unsigned char>(s.front());
    if (((lead >= '0' && lead <= '9') || lead >= 0x80) && digitsOnly.matches(s)) return {};
    return s;
}

bool isNeverAGroup(std::string_view text) {
    if (!isValidUtf8(text)) return false;
    const std::string key = text::asciiLower(text);
    const auto& rejected = generated::rejectedGroups;
    if (std::binary_search(rejected.begin(), rejected.end(), std::string_view(key))) return true;
    // The re-encode tag, also dashed ("X264-re-enc.GROUP").
    if (key == "reenc" || key == "re-enc" || key == "reencoded" || key == "re-encoded") return true;
    // A bare season, episode or season-and-episode marker.
    static const text::Regex coverage("^(?:S\\d{1,2}(?:E\\d{1,4})?|E\\d{1,4}|EP\\d{1,3})$", true);
    // Every marker starts with an S or an E.
    return mayHoldAnyOf(text.substr(0, 1), "sSeE") && coverage.matches(text);
}

}  // namespace quorvanite::convert
