#include "convert/audio.hpp"

#include <initializer_list>

#include "convert/token_memo.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

void eraseAll(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

// The codec named by c, which is upper-cased and stripped of separators,
// channel layouts and track multipliers.
std::string_view codecOfCleaned(std::string_view c) {
    if (contains(c, "TRUEHD") || c.starts_with("THD")) return "TrueHD";
    if (containsAny(c, {"DTSHDMA", "DTSHD", "DTSMA", "DTSHR", "DTSMASTER"})) return "DTS-HD MA";
    if (contains(c, "DTSX")) return "DTS:X";
    if (contains(c, "DTS")) return "DTS";
    if (containsAny(c, {"EAC3", "DDP", "DD+", "DDPA", "DOLBYDIGITALPLUS", "DOLBYDPLUS"})) return "DDP";
    if (containsAny(c, {"AC3", "DOLBYD"}) || c == "DD") return "DD";
    if (contains(c, "AAC") || c == "ACC") return "AAC";
    if (contains(c, "FLAC")) return "FLAC";
    if (contains(c, "OPUS")) return "OPUS";
    if (containsAny(c, {"VORBIS", "OGG"})) return "VORBIS";
    if (contains(c, "ALAC")) return "ALAC";
    if (contains(c, "PCM") || c == "WAV") return "PCM";
    if (contains(c, "MP3")) return "MP3";
    if (contains(c, "WMA")) return "WMA";
    if (c == "APE") return "APE";
    if (contains(c, "MP2")) return "MP2";
    return {};
}

// What audioCodecValue reads, without the memo.
std::string audioCodecOfText(std::string_view text) {
    static const text::Regex trailingLayout(
        R"([ ._-]?(?:2[ ._]?0|5[ ._]?1|7[ ._]?1|6[ ._]?CH|\d[ ._]?\dch|ch)\s*$)", true);
    static const text::Regex leadingMultiplier(R"(^\d+[ ._-]?X[ ._-]?)", true);
    static const text::Regex trailingMultiplier(R"([ ._-]?X[ ._-]?\d+$)", true);

    // Each round reads the text afresh; a round that sheds a trailing digit
    // hands its shortened text to the next. Real codec texts shed a digit or
    // two (DD2, WAV24); the bound keeps a long run of digits from costing one
    // full pass over the text per digit.
    constexpr int kMostShedDigits = 32;
    std::string current(text);
    for (int round = 0;; ++round) {
        std::string c = text::asciiUpper(text::trimmed(current));
        const bool atmos = contains(c, "ATMOS");
        if (atmos) {
            eraseAll(c, "ATMOS");
            c = std::string(text::trimmed(c));
        }
        // A layout ends in 0, 1 or CH (then maybe whitespace), a trailing
        // multiplier in a digit, and a leading one starts with a digit: most
        // texts need none of the three.
        if (mayEndWithAnyOf(c, "01Hh \t\n\v\f\r")) c = eraseMatches(c, trailingLayout);
        if (!c.empty() && (text::isAsciiDigit(static_cast<unsigned char>(c.front())) || holdsNonAscii(c)))
            c = eraseMatches(c, leadingMultiplier);
        if (mayEndWithAnyOf(c, "0123456789")) c = eraseMatches(c, trailingMultiplier);
        eraseCharacters(c, " _-.");

        const std::string_view atmosOnly = atmos ? "Atmos" : "";
        if (c.empty()) return std::string(atmosOnly);
        if (const std::string_view codec = codecOfCleaned(c); !codec.empty()) return std::string(codec);
        // A digit the layout rules left behind (AAC2, DTS7) hides the codec: shed it.
        if (c.size() < 3 || !text::isAsciiDigit(static_cast<unsigned char>(c.back())) ||
            round == kMostShedDigits) {
            return std::string(atmosOnly);
        }
        c.pop_back();
        current = std::move(c);
    }
}

}  // namespace

std::string audioCodecValue(std::string_view text) {
    thread_local TokenMemo<std::string> memo;
    return memo.valueOf(text, audioCodecOfText);
}

std::string audioChannelsValue(std::string_view text) {
    std::string c = text::asciiUpper(text);
    for (char& byte : c) {
        if (byte == ' ' || byte == '_') byte = '.';
    }
    if (c.size() > 1 && c.ends_with("CH")) c.resize(c.size() - 2);
    while (!c.empty() && c.back() == '.') c.pop_back();

    if (c.size() == 1) {
        if (c == "8") return "7.1";
        if (c == "6") return "5.1";
        if (c == "2") return "2.0";
    } else if (c.size() == 3) {
        if (c == "6.0") return "5.1";
        if (c == "8.0") return "7.1";
    }
    return c;
}

std::string audioProfileValue(std::string_view text) {
    std::string c = text::asciiUpper(text::trimmed(text));
    eraseCharacters(c, " -.:_");
    if (contains(c, "ATMOS")) return "Atmos";
    if (contains(c, "DTSX")) return "DTS:X";
    if (contains(c, "AURO3D") || c == "AURO") return "Auro-3D";
    return {};
}

bool statesAudioSampleDepth(std::string_view text) {
    static const text::Regex sampleDepth(
        R"(\b(?:16|24|32)[ ._-]?(?:bits?|BIT)\b|\b(?:16|24)[ ._-](?:44|48|88|96|176|192)\b|)"
        R"(\b(?:16|24|32)[ ._-]?bits?[ ._-]?(?:\d+(?:\.\d+)?[ ._-]?k?hz)?\b)",
        true);
    return sampleDepth.matches(text);
}

}  // namespace quorvanite::convert
