/*
 * Reads the video codec, the HDR format and the colour depth out of short texts. Codecs are found
 * by substring tests on an upper-cased copy; HDR formats and depths go through a table of
 * expressions first, then a looser fallback. The earliest test that succeeds decides, so the order
 * of tests and rows is behaviour. codecValue and hdrValue answer through a memo kept per thread,
 * while bitDepthIn runs its search on each call after a cheap check for digits.
 */
#include "convert/codec_hdr_bit_depth.hpp"

#include <array>
#include <vector>

#include "convert/token_memo.hpp"
#include "convert/value_helpers.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::convert {

namespace {

// Dolby Vision comes first so that a text naming it beside HDR10+ reads as DV.
constexpr std::array<Spelling, 5> kHdrSpellings{{
    {R"(\b(DV|DoVi|D\.V|Dolby[ ._-]?Vision)(?:[ ._-]?P[578])?\b)", "DV"},
    {R"(\b(HDR10\s*(?:\+|Plus|P\b))(?!\d))", "HDR10+"},
    {R"((?:^|[ ._\-/\[(,+~&;])(HLG)(?:$|[ ._\-/\]),+~&;]))", "HLG"},
    {R"(\b(HDR(?:10)?)\b)", "HDR10"},
    {R"(\b(SDR)\b)", "SDR"},
}};

// Each row has to require "8", "10" or "12" in the text, because bitDepthIn returns before trying
// the table when none of them occurs. In the row of codec names the group encloses the number
// alone, so x265-10 captures "10".
constexpr std::array<Spelling, 8> kBitDepthSpellings{{
    {R"(\b(10[ ._-]?bits?)\b)", "10bit"},
    {R"(\b(10b)\b)", "10bit"},
    {R"(\b(Hi10P?)\b)", "10bit"},
    {R"((?:HEVC|AVC|VP9|AV1|x26[45]|h[ ._-]?26[45])[ ._-]?(10)\b)", "10bit"},
    {R"(\b(Ma(?:in)?10P?)\b)", "10bit"},
    {R"(\b(YUV\d{3}P10)\b)", "10bit"},
    {R"(\b(8[ ._-]?bits?)\b)", "8bit"},
    {R"(\b(12[ ._-]?bits?)\b)", "12bit"},
}};

// Compiled on first use and kept for the life of the program; the initialisation of a local static
// is thread-safe.
const std::vector<CompiledSpelling>& hdrSpellings() {
    static const std::vector<CompiledSpelling> table = compileSpellings(kHdrSpellings);
    return table;
}

const std::vector<CompiledSpelling>& bitDepthSpellings() {
    static const std::vector<CompiledSpelling> table = compileSpellings(kBitDepthSpellings);
    return table;
}

// Expects a label from kHdrSpellings. Whatever is not listed falls through to sdr, so a row with a
// new label needs a line here as well.
HdrFormat formatOfLabel(std::string_view label) {
    if (label == "DV") return HdrFormat::dolbyVision;
    if (label == "HDR10+") return HdrFormat::hdr10Plus;
    if (label == "HLG") return HdrFormat::hlg;
    if (label == "HDR10") return HdrFormat::hdr10;
    return HdrFormat::sdr;
}

}  // namespace

std::string_view hdrFormatLabel(HdrFormat format) noexcept {
    // There is no default case, which lets a compiler warn about an enumerator left without a
    // label.
    switch (format) {
        case HdrFormat::sdr:
            return "SDR";
        case HdrFormat::hlg:
            return "HLG";
        case HdrFormat::hdr10:
            return "HDR10";
        case HdrFormat::hdr10Plus:
            return "HDR10+";
        case HdrFormat::dolbyVision:
            return "DV";
    }
    return {};
}

namespace {

// What codecValue reads, without the memo.
VideoCodec codecOfToken(std::string_view token) {
    const std::string c = text::asciiUpper(token);
    // AV1 first: a token naming it beside an older codec is an AV1 encode.
    if (contains(c, "AV1")) return VideoCodec::av1;
    // The bare number covers x265, H.265 and h265 with one test. It stands before the profile
    // names, so "Hi10P x265" reads as hevc.
    if (containsAny(c, {"265", "HEVC"})) return VideoCodec::hevc;
    if (containsAny(c, {"262", "MPG2"})) return VideoCodec::mpeg2;
    if (containsAny(c, {"264", "AVC"})) return VideoCodec::h264;
    if (containsAny(c, {"XVID", "DIVX"})) return VideoCodec::xvid;
    if (containsAny(c, {"MPEG2", "MPEG-2"})) return VideoCodec::mpeg2;
    if (contains(c, "VP9")) return VideoCodec::vp9;
    if (containsAny(c, {"VC-1", "VC1"})) return VideoCodec::vc1;
    // Profile names that imply their codec.
    if (beginsWithAny(c, {"HI10", "HI444"})) return VideoCodec::h264;
    if (beginsWithAny(c, {"MAIN10", "MA10"})) return VideoCodec::hevc;
    if (contains(c, "WMV")) return VideoCodec::wmv;
    if (containsAny(c, {"VVC", "H266", "H.266"})) return VideoCodec::vvc;
    if (contains(c, "VP8")) return VideoCodec::vp8;
    if (containsAny(c, {"RV10", "RV20", "RV30", "RV40", "REALVIDEO"})) return VideoCodec::realVideo;
    // Has to come before the plain MPEG test, which MPEG-4 would also satisfy and so read as
    // mpeg2.
    if (containsAny(c, {"MPEG4", "MPEG-4"})) return VideoCodec::xvid;
    if (contains(c, "MPEG")) return VideoCodec::mpeg2;
    return VideoCodec::none;
}

}  // namespace

VideoCodec codecValue(std::string_view token) {
    // One memo per thread needs no locking. It relies on the result depending on the token alone.
    thread_local TokenMemo<VideoCodec> memo;
    return memo.valueOf(token, codecOfToken);
}

namespace {

// What hdrValue reads, without the memo.
HdrMatch hdrOfText(std::string_view text) {
    SpellingMatch m = firstMatch(text, hdrSpellings());
    if (!m.label.empty()) {
        // Taken before the return statement, which moves the label away.
        const HdrFormat format = formatOfLabel(m.label);
        return {format, std::move(m.label), std::move(m.text), m.start, m.end};
    }
    // Run-together spellings such as DVHDR that no word-bounded row finds.
    const std::string u = text::asciiUpper(text);
    // No expression located the words here, so the whole text is reported as the match, from 0 to
    // its size.
    const auto whole = [&](HdrFormat format) {
        return HdrMatch{format, std::string(hdrFormatLabel(format)), std::string(text), 0,
                        static_cast<std::int32_t>(text.size())};
    };
    // Order matters, as each later test is also met by texts meant for an earlier one. DVHDR has
    // no word boundary inside it, misses the table and becomes Dolby Vision with the span 0 to 5.
    if (contains(u, "DV") && contains(u, "HDR")) return whole(HdrFormat::dolbyVision);
    if (containsAny(u, {"HDR10+", "HDR10P"})) return whole(HdrFormat::hdr10Plus);
    if (contains(u, "HDR")) return whole(HdrFormat::hdr10);
    return {};
}

}  // namespace

HdrMatch hdrValue(std::string_view text) {
    thread_local TokenMemo<HdrMatch> memo;
    return memo.valueOf(text, hdrOfText);
}

SpellingMatch bitDepthIn(std::string_view text) {
    // Every spelling above and the bare number hold "10", "12" or "8"; most
    // video spans hold none, and this skips their nine expressions.
    if (text.find("10") == std::string_view::npos && text.find("12") == std::string_view::npos &&
        text.find('8') == std::string_view::npos)
        return {};
    // The table goes first; the bare number is accepted only when it fills the whole text apart
    // from whitespace.
    SpellingMatch m = firstMatch(text, bitDepthSpellings());
    if (!m.label.empty()) return m;
    // A span that is nothing but the number of bits.
    static const text::Regex bare(R"(^\s*(8|10|12)\s*$)", false);
    const text::Match bareMatch = bare.match(text);
    if (!bareMatch.matched) return {};
    const std::string_view digits = bareMatch.captured(1);
    // The offsets are those of the digits without the whitespace around them: " 10 " gives the
    // label "10bit", the text "10", start 1 and end 3.
    return {std::string(digits) + "bit", std::string(digits),
            static_cast<std::int32_t>(bareMatch.capturedStart(1)),
            static_cast<std::int32_t>(bareMatch.capturedEnd(1))};
}

}  // namespace quorvanite::convert
