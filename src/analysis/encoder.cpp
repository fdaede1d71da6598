/*
 * Turns a release name into the arrays the network reads. Both encode overloads end in encodeInto,
 * which decodes the name, shortens it to the window, has the preprocessor route, emit and expand
 * the code points into bags, and reads character, script and case identifiers off each bag. It
 * then cuts the window into word tokens and assigns bags to them. The order is fixed, as every
 * stage indexes the code points left by the one before. The scratch members are overwritten by
 * every call, so one encoder must not serve two threads at once.
 */
#include "analysis/encoder.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "network/stage_timing.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {
namespace {

using preprocessing::TokenBag;
namespace tokens = preprocessing::tokens;

// Script identifier of a first piece plus one, by script mark minus 123.
constexpr std::array<std::int32_t, 6> kOriginScript = {10, 8, 12, 14, 16, 18};

// Script identifiers 1 to 6 are set here. 7 to 18 come from kOriginScript in pairs, the odd one
// for a first piece and the even one above it for later pieces.
constexpr std::int32_t kAsciiScript = 1;
constexpr std::int32_t kKindScript = 2;
constexpr std::int32_t kUnknownScript = 3;
constexpr std::int32_t kReservedScript = 4;  // of token 1, never emitted
constexpr std::int32_t kBeginScript = 5;
constexpr std::int32_t kEndScript = 6;
constexpr std::int32_t kPlainCase = 1;
constexpr std::int32_t kLowerCase = 2;
constexpr std::int32_t kUpperCase = 3;

// Joiners extend a letter run and can also start one, so "!?" standing alone is a token. They
// never extend a run of digits.
bool isRunJoiner(std::uint32_t c) {
    switch (c) {
        case 0x0021:
        case 0x003F:
        case 0x3002:
        case 0x301C:
        case 0xFE0F:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF5E:
            return true;
        default:
            return false;
    }
}

// The character tests answer ASCII here, without a call: most names are
// ASCII and every code point of a name is tested.
bool isDigit(std::uint32_t c) {
    return c <= 0x7F ? text::isAsciiDigit(c) : text::isDecimalDigit(static_cast<char32_t>(c));
}

bool isRunLetter(std::uint32_t c) {
    return c <= 0x7F ? text::isAsciiLetter(c) : text::isRunLetterCategory(static_cast<char32_t>(c));
}

// The digit test has the last word, so a digit ends a letter run whatever the letter test says:
// "x264" gives "x" and "264".
bool continuesLetterRun(std::uint32_t c) {
    return (isRunJoiner(c) || isRunLetter(c)) && !isDigit(c);
}

// Must agree with cutWordTokens, digits tested first there too; otherwise the window edge could
// fall inside a token. In "S01" the pair S and 0 is a boundary, 0 and 1 is not.
bool sameWordToken(std::uint32_t before, std::uint32_t after) {
    if (isDigit(before)) return isDigit(after);
    return (isRunJoiner(before) || isRunLetter(before)) && continuesLetterRun(after);
}

// Code points the network reads: at most the first networkWindowCodePoints,
// less the part of a word token that the edge would cut (unless that token
// starts the name), and then no further than the first networkWindowTokens
// word tokens.
std::size_t windowEnd(std::span<const std::uint32_t> c, std::vector<TokenRange>& tokens) {
    std::size_t end = c.size();
    if (end > networkWindowCodePoints) {
        // Reading c[end] is in range because the name is longer than the window. With a word over
        // code points 1020 to 1030, end steps back from 1024 to 1020. It reaches 0 only when a
        // single token fills the whole window, and that token is then cut at the edge.
        end = networkWindowCodePoints;
        while (end > 0 && sameWordToken(c[end - 1], c[end])) --end;
        if (end == 0) end = networkWindowCodePoints;
    }
    if (end <= networkWindowTokens) return end;  // too short to hold more tokens than that
    cutWordTokens(c.first(end), tokens);
    // The entry at networkWindowTokens is the first token too many. Ending at its start keeps the
    // separators before it inside the window.
    return tokens.size() > networkWindowTokens ? static_cast<std::size_t>(tokens[networkWindowTokens].start)
                                               : end;
}

// With timing off both points are default constructed, so the result is 0.
float microsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<float>(nanos) / 1000.0F;
}

// Inline in the encoder's loop over every bag of a name.
inline BagIdentifiers identifiersOf(const TokenBag& bag, bool firstPiece) {
    std::int32_t ascii = 0;
    std::int32_t kind = 0;
    std::int32_t mark = 0;
    bool upper = false;
    // One pass: the first reserved, begin or end token decides alone.
    for (const std::uint16_t token : bag) {
        if (token == 1) return {1, kReservedScript, kPlainCase};
        if (token == tokens::begin) return {tokens::begin, kBeginScript, kPlainCase};
        if (token == tokens::end) return {tokens::end, kEndScript, kPlainCase};
        // Zero means not found yet, so the first match of each sort is kept, while the uppercase
        // token counts wherever it stands in the bag.
        if (ascii == 0 && token >= tokens::firstAscii && token <= tokens::lastAscii) ascii = token;
        if (kind == 0 && token >= tokens::otherCharacter && token <= tokens::control) kind = token;
        if (mark == 0 && token >= tokens::chineseReading && token <= tokens::modifiedLatinLigature)
            mark = token;
        if (token == tokens::uppercase) upper = true;
    }
    BagIdentifiers ids;
    ids.character = ascii != 0 ? ascii : kind != 0 ? kind : tokens::unknown;
    // A script mark overrides the script that the character would give. The mark at table index 2
    // gives 11 for a first piece and 12 for a later one. The marks accepted in the loop must not
    // outnumber the table's entries.
    if (mark != 0) {
        ids.script =
            kOriginScript[static_cast<std::size_t>(mark - tokens::chineseReading)] - (firstPiece ? 1 : 0);
    } else {
        ids.script = ascii != 0 ? kAsciiScript : kind != 0 ? kKindScript : kUnknownScript;
    }
    const bool letter = ids.character >= tokens::firstLetter && ids.character <= tokens::lastLetter;
    ids.caseId = letter ? (upper ? kUpperCase : kLowerCase) : kPlainCase;
    return ids;
}

}  // namespace

BagIdentifiers bagIdentifiers(const TokenBag& bag, bool firstPiece) {
    return identifiersOf(bag, firstPiece);
}

// Ranges come out ascending and disjoint, with the end exclusive. "Ep 12!?" gives [0,2), [3,5) and
// [5,7): the space belongs to no token, and the joiners after the digits start a run of their own.
void cutWordTokens(std::span<const std::uint32_t> c, std::vector<TokenRange>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < c.size()) {
        const std::size_t start = i;
        if (isDigit(c[i])) {
            do ++i;
            while (i < c.size() && isDigit(c[i]));
        } else if (isRunJoiner(c[i]) || isRunLetter(c[i])) {
            do ++i;
            while (i < c.size() && continuesLetterRun(c[i]));
        } else {
            ++i;
            continue;
        }
        out.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(i)});
    }
}

// All four arguments are paths, so swapping the Japanese and Chinese tables would still compile.
SegmenterEncoder::SegmenterEncoder(const EncoderModels& models)
    : preprocessor_(models.characterMap, models.chineseJapanese, models.transliterationJapanese,
                    models.transliterationChinese) {}

SegmenterEncoder::SegmenterEncoder(Adopting, preprocessing::CharacterPreprocessor preprocessor)
    : preprocessor_(std::move(preprocessor)) {}

SegmenterEncoder SegmenterEncoder::sharingModelsOf(const SegmenterEncoder& shared) {
    return SegmenterEncoder(Adopting{}, preprocessing::CharacterPreprocessor::sharingModelsOf(shared.preprocessor_));
}

std::optional<EncodedName> SegmenterEncoder::encode(std::string_view name) {
    return encode(name, nullptr);
}

std::optional<EncodedName> SegmenterEncoder::encode(std::string_view name,
                                                    preprocessing::ExpandedBags* expandedOut) {
    EncodedName encoded;
    if (!encodeInto(name, encoded, expandedOut)) return std::nullopt;
    return encoded;
}

bool SegmenterEncoder::encodeInto(std::string_view name, EncodedName& encoded,
                                  preprocessing::ExpandedBags* expandedOut) {
    using Clock = std::chrono::steady_clock;
    const bool timed = stageTimings();
    const auto now = [timed] { return timed ? Clock::now() : Clock::time_point{}; };
    const auto t0 = now();
    preprocessing::CjDecision decision;
    if (!preprocessor_.decode(name, codePoints_, nullptr)) return false;
    // Cut before routing, so that the later stages see the window alone and bag groups stay in
    // step with codePoints_.
    codePoints_.resize(windowEnd(codePoints_, tokens_));
    const auto t1 = now();
    preprocessor_.route(codePoints_, routes_, nullptr, &decision);
    const auto t2 = now();
    preprocessor_.emit(codePoints_, routes_, bags_, nullptr, nullptr);
    const auto t3 = now();
    preprocessor_.expandInto(bags_, expanded_);
    const preprocessing::ExpandedBags& expanded = expanded_;

    encoded.codePoints.assign(codePoints_.begin(), codePoints_.end());
    const std::size_t n = expanded.bags.size();
    if (n == 0) return false;
    encoded.characterIds.resize(n);
    encoded.scriptIds.resize(n);
    encoded.caseIds.resize(n);

    // groupStarts[c + 1] is the first expanded bag of code point c; the
    // begin and end bags form the first and last groups.
    std::vector<std::int32_t>& groupStarts = groupStarts_;
    groupStarts.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Bags of one code point are neighbours with the same source, so a change of source starts
        // a new group. If the first of two code points expands into two bags, the group starts are
        // 0, 1, 3 and 4, and firstBagOf below is {1, 3}.
        const bool firstPiece = i == 0 || expanded.sources[i] != expanded.sources[i - 1];
        if (firstPiece) groupStarts.push_back(static_cast<std::int32_t>(i));
        const BagIdentifiers ids = identifiersOf(expanded.bags[i], firstPiece);
        encoded.characterIds[i] = ids.character;
        encoded.scriptIds[i] = ids.script;
        encoded.caseIds[i] = ids.caseId;
    }
    // Keeps the unsigned subtraction below from wrapping. Exactly two groups leave firstBagOf
    // empty, and the call succeeds without tokens.
    if (groupStarts.size() < 2) return false;
    const std::span<const std::int32_t> firstBagOf(groupStarts.data() + 1, groupStarts.size() - 2);

    // Cut again, because windowEnd may return before filling tokens_, or fill it from a longer
    // stretch than the window it settles on.
    cutWordTokens(codePoints_, tokens_);
    const std::size_t tokenCount = tokens_.size();
    // One past the last token index: three tokens use 0 to 2 and noToken is 3. Without tokens it
    // is still 1.
    encoded.noToken = static_cast<std::int32_t>(std::max<std::size_t>(1, tokenCount));
    encoded.tokenOfCharacter.assign(n, encoded.noToken);
    encoded.tokenAnchors.clear();

    // Each token takes the bags from the first bag of the code point after
    // the previous token up to the first bag of its own last code point, so
    // separators pool into the token that follows them.
    std::size_t kept = 0;
    std::size_t previousEnd = 0;
    for (std::size_t u = 0; u < tokenCount; ++u) {
        const auto start = static_cast<std::size_t>(tokens_[u].start);
        const auto end = static_cast<std::size_t>(tokens_[u].end);
        if (start >= firstBagOf.size()) break;
        // For "A.B" with one bag per character, firstBagOf is {1, 2, 3}. Token 0 takes bag 1,
        // token 1 takes bags 2 and 3, and the begin and end bags keep noToken. Later bags of a
        // token's last code point keep it too, as do separators after the last token.
        const std::int32_t lower = previousEnd < firstBagOf.size() ? firstBagOf[previousEnd] : 0;
        const std::int32_t upper = firstBagOf[std::min(end, firstBagOf.size()) - 1];
        for (std::int32_t b = lower; b <= upper; ++b)
            encoded.tokenOfCharacter[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(u);
        // The anchor is the token's own first character, not the separators pooled into it: bag 3
        // for the B of "A.B".
        encoded.tokenAnchors.push_back(firstBagOf[start]);
        previousEnd = end;
        kept = u + 1;
    }
    // Tokens dropped by the break above are left out, so tokenRanges and tokenAnchors have the
    // same length.
    encoded.tokenRanges.assign(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(kept));

    const auto t4 = now();
    encoded.routeMicros = microsBetween(t1, t2);
    encoded.emitMicros = microsBetween(t2, t3);
    encoded.encodeMicros = microsBetween(t0, t4);
    encoded.decision = decision;
    // Copied rather than moved, so that expanded_ keeps its capacity for the next name. A refused
    // name leaves the caller's bags untouched.
    if (expandedOut != nullptr) *expandedOut = expanded;
    return true;
}

}  // namespace quorvanite::model
