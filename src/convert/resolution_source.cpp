#include "convert/resolution_source.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "convert/token_memo.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

// One size read from a resolution text.
struct StatedSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string text;
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool numeric = false;
    bool uhdWord = false;
};

// Calls found(match) for every match, left to right, each search resuming
// where the previous match ended (one byte on after an empty match). Every
// match holds one of `neededBytes`, so a search stops on a rest without any.
template <typename Found>
void forEachMatch(const text::Regex& regex, std::string_view subject, std::string_view neededBytes,
                  Found found) {
    std::size_t position = 0;
    while (position <= subject.size()) {
        if (!mayHoldAnyOf(subject.substr(position), neededBytes)) return;
        const text::Match m = regex.match(subject, position);
        if (!m.matched) return;
        found(m);
        const std::size_t end = m.capturedEnd(0);
        position = end > m.capturedStart(0) ? end : end + 1;
    }
}

StatedSize sizeOf(const text::Match& m, std::int32_t width, std::int32_t height, bool numeric) {
    StatedSize size;
    size.width = width;
    size.height = height;
    size.text = std::string(m.captured(0));
    size.start = static_cast<std::int32_t>(m.capturedStart(0));
    size.end = static_cast<std::int32_t>(m.capturedEnd(0));
    size.numeric = numeric;
    return size;
}

// Scene names sometimes write zeros as the letter o (1o8op).
std::string withLetterOAsZero(std::string_view text) {
    static const text::Regex letterO(R"((?<=\d)[oO](?=[\dpi])|(?<=[oO])[oO](?=[\dpi]))", false);
    std::string corrected(text);
    forEachMatch(letterO, text, "oO", [&](const text::Match& m) { corrected[m.capturedStart(0)] = '0'; });
    return corrected;
}

bool isOneOf(std::int32_t n, std::initializer_list<std::int32_t> values) {
    return std::find(values.begin(), values.end(), n) != values.end();
}

std::vector<StatedSize> statedSizes(std::string_view text) {
    static const text::Regex dimensions(R"((?<!\d)(\d{3,4})\s*[xX*]\s*(\d{3,4})(?!\d))", false);
    static const text::Regex scanLines(R"((?<!\d)(\d{3,4})[pi](?:\d{2,3})?\b)", true);
    static const text::Regex words(
        R"((?:^|[ ._\-/\[(,+~&;])(4K|4\x{041A}|4\x{043A}|UHD|Ultra[ ._-]?HD|8K|FHD|FullHD|Full[ ._-]HD|SD))"
        R"((?:$|[ ._\-/\]),+~&;]))",
        true);
    static const text::Regex kNotation(R"((?:^|[ ._\-/\[(,+~&;])([235679])[ ._-]?K(?:$|[ ._\-/\]),+~&;]))",
                                       true);
    static const text::Regex bareNumber(R"((?<!\d)(\d{3,4})(?!\d))", false);

    // Each expression runs only on a text holding a byte that all its matches
    // need: every word holds a d, a k or a 4.
    constexpr std::string_view kDigits = "0123456789";
    std::vector<StatedSize> sizes;
    forEachMatch(dimensions, text, "xX*", [&](const text::Match& m) {
        const std::int32_t width = integer(m.captured(1));
        const std::int32_t height = integer(m.captured(2));
        if (width != 0 || height != 0) sizes.push_back(sizeOf(m, width, height, true));
    });
    forEachMatch(scanLines, text, kDigits, [&](const text::Match& m) {
        const std::int32_t n = integer(m.captured(1));
        if (n == 0) return;
        // 4320p and the like name the width of an 8K or 4K frame, not its lines.
        if (n > 2559) {
            sizes.push_back(sizeOf(m, n, 0, true));
        } else {
            sizes.push_back(sizeOf(m, 0, n, true));
        }
    });
    forEachMatch(words, text, "dDkK4", [&](const text::Match& m) {
        std::string w = text::asciiUpper(m.captured(1));
        eraseCharacters(w, " .-_");
        StatedSize size = sizeOf(m, 1920, 1080, false);
        if (w == "8K") {
            size.width = 7680;
            size.height = 4320;
        } else if (w == "UHD" || w == "ULTRAHD") {
            size.width = 3840;
            size.height = 2160;
            size.uhdWord = true;
        } else if (w.starts_with("4")) {
            size.width = 3840;
            size.height = 2160;
        } else if (w == "SD") {
            size.width = 720;
            size.height = 480;
        }
        sizes.push_back(std::move(size));
    });
    forEachMatch(kNotation, text, "kK", [&](const text::Match& m) {
        const std::int32_t digit = m.captured(1)[0] - '0';
        sizes.push_back(sizeOf(m, digit * 1024, 0, false));
    });

    // Bare numbers count only outside the sizes read above, so that the 1080 of
    // 1920x1080 is not read twice.
    const std::size_t statedBefore = sizes.size();
    std::vector<StatedSize> bare;
    forEachMatch(bareNumber, text, kDigits, [&](const text::Match& m) {
        const std::int32_t n = integer(m.captured(1));
        if (isOneOf(n, {240, 288, 360, 400, 432, 480, 540, 576, 720, 900, 1080, 1440, 2160})) {
            bare.push_back(sizeOf(m, 0, n, true));
        } else if (isOneOf(n, {2560, 3840, 4096, 4320, 7680})) {
            bare.push_back(sizeOf(m, n, 0, true));
        }
    });
    for (StatedSize& size : bare) {
        const bool inside = std::any_of(
            sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(statedBefore),
            [&](const StatedSize& other) { return size.start >= other.start && size.end <= other.end; });
        if (!inside) sizes.push_back(std::move(size));
    }
    return sizes;
}

std::int32_t nearestTier(std::int32_t height) {
    constexpr std::array<std::int32_t, 6> kTiers{480, 720, 1080, 1440, 2160, 4320};
    std::int32_t best = kTiers[0];
    for (std::int32_t tier : kTiers) {
        // Strictly nearer only, so a tie goes to the smaller tier.
        if (std::abs(height - tier) < std::abs(height - best)) best = tier;
    }
    return best;
}

ResolutionTier tierOf(std::int32_t lines) {
    switch (lines) {
        case 480:
            return ResolutionTier::p480;
        case 720:
            return ResolutionTier::p720;
        case 1080:
            return ResolutionTier::p1080;
        case 1440:
            return ResolutionTier::p1440;
        case 2160:
            return ResolutionTier::p2160;
        case 4320:
            return ResolutionTier::p4320;
        default:
            return ResolutionTier::none;
    }
}

// Upper case without brackets and separators, and without a trailing scan
// size, so that BluRay.1080p and blu-ray both read BLURAY.
// Removes a trailing scan size (1080P, 576PI) from an upper-cased ASCII
// token without a line break: the last three or four digits before a final
// P or PI, as the expression in cleanedSourceToken reads them.
void eraseTrailingScanSize(std::string& c) {
    std::size_t letters = 0;
    if (c.ends_with('P'))
        letters = 1;
    else if (c.ends_with("PI"))
        letters = 2;
    else
        return;
    const std::size_t end = c.size() - letters;
    std::size_t digits = 0;
    while (digits < 4 && digits < end && c[end - 1 - digits] >= '0' && c[end - 1 - digits] <= '9') ++digits;
    if (digits >= 3) c.erase(end - digits, digits + letters);
}

std::string cleanedSourceToken(std::string_view token) {
    static const text::Regex trailingScanSize(R"(\d{3,4}PI?$)", true);
    std::string c = text::asciiUpper(token);
    eraseCharacters(c, "[](){} ._-");
    // Other digits and letters, and the end before a final line break, are
    // the expression's to read.
    const bool plain = std::all_of(
        c.begin(), c.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80 && ch != '\n'; });
    if (!plain) return eraseMatches(c, trailingScanSize);
    eraseTrailingScanSize(c);
    return c;
}

// Disc spellings, sorted for binary search.
constexpr std::array<std::string_view, 23> kDiscSpellings{
    "AVCHD", "BD100", "BD25", "BD5",  "BD50", "BD66", "BD9", "BDBOX",  "BDISO", "BDMUX", "BLURAYRIP", "BR",
    "BRMUX", "DEBD",  "DS4K", "FRBD", "ITBD", "JPBD", "UHD", "UHD2BD", "UHDBD", "UKBD",  "USBD",
};
static_assert(std::is_sorted(kDiscSpellings.begin(), kDiscSpellings.end()));

// A streaming service's name glued to a stream quality: AMAZONHD, NETFLIXUHD.
bool isStreamingServiceQuality(std::string_view c) {
    for (const std::string_view service : {"AMAZON", "NETFLIX", "MAXDOME", "DISNEY", "HBOMAX", "ITUNES"}) {
        if (!c.starts_with(service)) continue;
        const std::string_view quality = c.substr(service.size());
        return quality == "HD" || quality == "UHD" || quality == "SD";
    }
    return false;
}


// What resolutionValue reads, without the memo.
ResolutionTier resolutionOfText(std::string_view text) {
    const std::string corrected = withLetterOAsZero(text);
    const std::vector<StatedSize> sizes = statedSizes(corrected);
    const bool numericPresent =
        std::any_of(sizes.begin(), sizes.end(), [](const StatedSize& s) { return s.numeric; });

    std::int32_t best = 0;
    for (const StatedSize& size : sizes) {
        // "UHD" beside digits is a label, not the frame size.
        if (size.uhdWord && numericPresent) continue;
        const std::int32_t fromWidth = size.width > 0 ? static_cast<std::int32_t>(9LL * size.width / 16) : 0;
        const std::int32_t height = std::max(size.height, fromWidth);
        if (height < 200) continue;
        best = std::max(best, nearestTier(height));
    }
    return tierOf(best);
}

}  // namespace

ResolutionTier resolutionValue(std::string_view text) {
    thread_local TokenMemo<ResolutionTier> memo;
    return memo.valueOf(text, resolutionOfText);
}

namespace {

// The readings of a cleaned token.
SourceKind sourceOfCleaned(std::string_view c) {
    if (isAny(c, {"UHDRDV", "UHDR", "ULTRAHD"})) return SourceKind::bluRay;
    if (isAny(c, {"35MM", "16MM", "LPP"}) || contains(c, "FILMSCAN")) return SourceKind::film;
    if (isAny(c, {"TS", "TC"})) return SourceKind::cam;
    // Camera copies named for their quality or age (HQCAM, NEWCAM, CAMHD) or
    // for the print they came from (S-Print, an Indian cinema print).
    if (isAny(c, {"TSHQ", "CAM", "HQCAM", "NEWCAM", "CAMHD", "TSRIP", "HQTS", "SPRINT"}) ||
        containsAny(c, {"TELESYNC", "TELECINE", "HDTS", "HDTC", "CAMRIP", "HDCAM"})) {
        return SourceKind::cam;
    }
    if (isAny(c, {"DCP", "DCPRIP"})) return SourceKind::dcp;
    if (isAny(c, {"SCREENER", "SCR", "WORKPRINT", "WEBSCR"})) return SourceKind::screener;
    // Screeners named for their disc or quality (DVDScr, DVD-Screener, HDSCR,
    // BR-Screener) and the copies sold before the DVD (PreDVD, PDVDRip): these
    // hold "DVD" but are no DVD release.
    if (isAny(c, {"DVDSCR", "DVDSCREENER", "HDSCR", "BDSCR", "BRSCR", "BDSCREENER", "BRSCREENER", "PREDVD",
                  "PREDVDRIP", "HQPREDVD", "PDVD", "PDVDRIP"})) {
        return SourceKind::screener;
    }
    // Captures and remuxes of web streams (WEBMux, WEBCap) are rips; WebHD is
    // the download.
    if (isAny(c, {"WEBMUX", "WEBCAP", "WEBCAPRIP"})) return SourceKind::webRip;
    if (c == "WEBHD") return SourceKind::webDl;
    if (contains(c, "WEB")) {
        // A rip of a web download (WEB-DLRip) is a rip; DL otherwise wins.
        if (contains(c, "DLRIP")) return SourceKind::webRip;
        if (contains(c, "DL")) return SourceKind::webDl;
        if (contains(c, "RIP")) return SourceKind::webRip;
        return SourceKind::web;
    }
    if (c == "DLMUX") return SourceKind::webDl;
    // A streaming service with its stream quality, as German releases write
    // it: AmazonHD, NetflixUHD, MaxdomeHD, iTunesHD.
    if (isStreamingServiceQuality(c)) return SourceKind::webDl;
    // Raw-HD: a capture straight from the broadcast.
    if (c == "RAWHD") return SourceKind::hdtv;
    if (containsAny(c, {"HDTV", "TVRIP", "PDTV", "SATRIP", "DVBRIP", "DSRIP", "VHSRIP", "VHS", "DSRRIP"}) ||
        isAny(c, {"DTV", "SITERIP", "SDTV", "DVB", "DSR", "TV", "IPTV", "FEED", "LDTV"})) {
        return SourceKind::hdtv;
    }
    if (isAny(c, {"R5", "LD", "LASERDISC", "LDRIP", "SVCD", "VCD"}) || containsAny(c, {"DVD", "DVRIP"})) {
        return SourceKind::dvd;
    }
    if (contains(c, "HDRIP")) return SourceKind::hdRip;
    if (isAny(c, {"DLRIP", "FBRIP", "STREAMRIP"})) return SourceKind::webRip;
    if (isAny(c, {"VOD", "VODHD"})) return SourceKind::webDl;
    if (c.ends_with("DL") && beginsWithAny(c, {"CR", "NETFLIX", "NF", "AMZN", "DSNP", "ITUNES", "HMAX"})) {
        return SourceKind::webDl;
    }
    if (c.ends_with("RIP") && beginsWithAny(c, {"NETFLIX", "NF", "AMZN", "DSNP", "ITUNES", "HMAX"})) {
        return SourceKind::webRip;
    }
    if (containsAny(c, {"REMUX", "BDMV"}) || c == "DISC") return SourceKind::bluRay;
    // A small re-encode of the Blu-ray (BDLight).
    if (c == "BDLIGHT") return SourceKind::bluRay;
    if (std::binary_search(kDiscSpellings.begin(), kDiscSpellings.end(), std::string_view(c))) {
        return SourceKind::bluRay;
    }
    if (containsAny(
            c, {"蓝光", "藍光", "BRDRIP", "ブルーレイ", "BLURAY", "BDRIP", "BRRIP", "BLUURY", "BLUERAY"}) ||
        isAny(c, {"BD", "BURAY"})) {
        return SourceKind::bluRay;
    }
    return SourceKind::none;
}

bool isRemuxCleaned(std::string_view c) {
    return contains(c, "REMUX");
}

bool isLightEncodeCleaned(std::string_view c) {
    return isAny(c, {"MICROHD", "HDLIGHT", "MHD"});
}

bool isBareUhdCleaned(std::string_view c) {
    return isAny(c, {"UHD", "4K", "UHDR", "UHDRDV", "ULTRAHD"});
}

SourceExtras extrasOfCleaned(std::string_view c) {
    if (c == "UHDRDV") return {ResolutionTier::p2160, true, true};
    if (c == "UHDR") return {ResolutionTier::p2160, true, false};
    if (isAny(c, {"UHD", "ULTRAHD", "4K"})) return {ResolutionTier::p2160, false, false};
    return {};
}

}  // namespace

SourceKind sourceValue(std::string_view token) {
    return sourceOfCleaned(cleanedSourceToken(token));
}

bool sourceTokenIsRemux(std::string_view token) {
    return isRemuxCleaned(cleanedSourceToken(token));
}

bool sourceTokenIsLightEncode(std::string_view token) {
    return isLightEncodeCleaned(cleanedSourceToken(token));
}

bool sourceTokenIsBareUhd(std::string_view token) {
    return isBareUhdCleaned(cleanedSourceToken(token));
}

SourceExtras sourceTokenExtras(std::string_view token) {
    return extrasOfCleaned(cleanedSourceToken(token));
}

namespace {

// What sourceReadings reads, without the memo.
SourceReadings sourceReadingsOfToken(std::string_view token) {
    const std::string c = cleanedSourceToken(token);
    return {sourceOfCleaned(c), isRemuxCleaned(c), isLightEncodeCleaned(c), isBareUhdCleaned(c),
            extrasOfCleaned(c)};
}

}  // namespace

SourceReadings sourceReadings(std::string_view token) {
    thread_local TokenMemo<SourceReadings> memo;
    return memo.valueOf(token, sourceReadingsOfToken);
}

}  // namespace quorvanite::convert
