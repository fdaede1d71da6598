// The tokenisation members of CharacterPreprocessor: routed code points to
// token bags, and the splitting of multi-letter bags.
#include "preprocessing/token_bags.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

#include "preprocessing/character_preprocessor.hpp"
#include "preprocessing/script_ranges.hpp"

namespace quorvanite::model::preprocessing {

// Checks before writing, so a full bag throws and keeps its contents.
void TokenBag::push(std::uint16_t token) {
    if (count >= kCapacity) throw std::runtime_error("token bag overflow");
    tokens[count++] = token;
}

namespace {

// 4 + 12 * 5 = 64 bits, exactly one word.
constexpr unsigned kReadingLetterSlots = 12;  // 5-bit letters that fit above the 4-bit count
// The ninth token starts at bit 4 + 7 * 8 = 60, which leaves it bits 60 to 63.
constexpr unsigned kExpansionTokenSlots = 9;  // 7-bit tokens that fit, the ninth with 4 bits only

TokenBag singleTokenBag(std::uint16_t token) {
    TokenBag bag;
    bag.push(token);
    return bag;
}

// Maps full-width forms onto ASCII by a fixed distance, so U+FF21 becomes 0x41 ('A'), and the
// ideographic space onto a plain one. Other code points pass unchanged.
std::uint32_t normalisedForBags(std::uint32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c == 0x3000) return 0x20;
    return c;
}

// Appends the letters of a letter-reading word; false when the reading is
// missing (no word, or a word of no letters).
bool pushReading(std::optional<std::uint64_t> word, TokenBag& bag) {
    if (!word) return false;
    // The low four bits hold the letter count, up to 15, and the letters follow from bit 4 in
    // 5-bit steps.
    const unsigned count = static_cast<unsigned>(*word & 0xFU);
    if (count == 0) return false;
    for (unsigned k = 0; k < count; ++k) {
        // A count of 13 to 15 exceeds the stored letters. The extra ones read as code 0, which
        // also avoids a shift by 64 bits or more, undefined for this type.
        const unsigned code =
            k < kReadingLetterSlots ? static_cast<unsigned>((*word >> (4 + 5 * k)) & 0x1FU) : 0U;
        bag.push(static_cast<std::uint16_t>(code + tokens::readingOffset));
    }
    return true;
}

// Appends the tokens of a latin_modified expansion. Expansions claiming more
// tokens than the word has bits for give only the ones that fit.
void pushExpansion(std::uint64_t word, TokenBag& bag) {
    const unsigned count = static_cast<unsigned>(word & 0xFU);
    // Unlike pushReading(), which pads with code 0, this stops at the last slot; a tenth token
    // would need a shift by 67.
    for (unsigned k = 0; k < count && k < kExpansionTokenSlots; ++k) {
        auto token = static_cast<std::uint16_t>((word >> (4 + 7 * k)) & 0x7FU);
        // Capital letters fold onto their lower-case tokens.
        if (token >= 35 && token <= 60) token = static_cast<std::uint16_t>(token + 32);
        bag.push(token);
    }
}

// The tokens of a character routed as ASCII; `v` is its normalised form.
void pushAscii(std::uint32_t c, std::uint32_t v, TokenBag& bag) {
    // The printable range is tested on the normalised form, so a full-width letter or digit gets
    // the same first token as its ASCII twin.
    if (v >= 0x20 && v <= 0x7E) {
        const std::uint32_t folded = (v >= 'A' && v <= 'Z') ? v + 0x20 : v;
        bag.push(static_cast<std::uint16_t>(folded - tokens::asciiOffset));
        // Tests `c`, not `v`: 'A' gives the token of 'a' plus the uppercase marker, while
        // full-width U+FF21 gives the token of 'a' alone.
        if (c >= 'A' && c <= 'Z') bag.push(tokens::uppercase);
    } else if (v < 0x20 || v == 0x7F) {
        bag.push(tokens::control);
    } else {
        // Reached when `v` is above 0x7F, that is for a character routed as ASCII that has no
        // ASCII form.
        bag.push(tokens::punctuation);
        if (isUppercaseLetter(c)) bag.push(tokens::uppercase);
    }
}

// The bag of every ASCII code point routed as ASCII, made once: most
// characters of most names are ASCII, and a copy costs less than filling the
// bag again.
const std::array<TokenBag, 0x80>& asciiBags() {
    // A function-local static is initialised once even when several threads arrive together, and
    // is only read afterwards.
    static const std::array<TokenBag, 0x80> bags = [] {
        std::array<TokenBag, 0x80> made{};
        for (std::uint32_t c = 0; c < 0x80; ++c) pushAscii(c, normalisedForBags(c), made[c]);
        return made;
    }();
    return bags;
}

bool isLatinLigature(std::uint32_t c) {
    return c == 0x00C6 || c == 0x00E6 || c == 0x0152 || c == 0x0153;
}

// The replacement character, surrogates and values past the end of Unicode, none of which stands
// for a real character.
bool isInvalidCodePoint(std::uint32_t c) {
    return c == 0xFFFD || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF);
}

// The order of the tests matters where ranges overlap: the spaces from U+2000 to U+200A also lie
// in the punctuation range U+2000 to U+206F, so they must be tested first. U+2009 thus gives
// otherSpace and U+2014 punctuation.
std::uint16_t kindToken(std::uint32_t c) {
    if (c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
        c == 0x202F || c == 0x205F)
        return tokens::otherSpace;
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF))
        return tokens::combiningMark;
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x2000 && c <= 0x206F)) return tokens::punctuation;
    if ((c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x27FF))
        return tokens::symbol;
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return tokens::arabicIndicDigit;
    return tokens::otherCharacter;
}

}  // namespace

// Appends the tokens of one character to `bag`, which the caller passes in empty: first the
// letters or the unknown token, then the marker of the script, then the uppercase marker where it
// applies. `covered` is the contextual reading, or null for a lookup in the tables; only the two
// Han and kana routes look at it. `unmapped` reports a failed table lookup, not an invalid code
// point.
void CharacterPreprocessor::fillBag(std::uint32_t c, Route route, const ContextualPosition* covered,
                                    TokenBag& bag, TokenClass& tokenClass, bool& unmapped) const {
    const std::uint32_t v = normalisedForBags(c);
    unmapped = false;
    const auto pushReadingOrUnknown = [&](std::optional<std::uint64_t> word) {
        // A word that is present but holds no letters counts as missing too, so the bag never
        // lacks a leading token here.
        if (!pushReading(word, bag)) {
            bag.push(tokens::unknown);
            unmapped = true;
        }
    };
    const auto pushContextualLetters = [&] {
        // Contextual letters are numbered from firstLetter, whereas table readings use
        // readingOffset. `covered` must not be null.
        for (unsigned k = 0; k < covered->letterCount; ++k)
            bag.push(static_cast<std::uint16_t>(covered->letters[k] + tokens::firstLetter));
    };

    switch (route) {
        case Route::ascii:
            tokenClass = TokenClass::ascii;
            pushAscii(c, v, bag);
            return;
        case Route::modified_latin:
            // Looks up `c` itself, as the modified form is what the table is keyed by; `v` serves
            // the ASCII route alone.
            if (const auto word = tables_->latinModified.find(c)) {
                tokenClass = TokenClass::modifiedLatin;
                pushExpansion(*word, bag);
                bag.push(isLatinLigature(c) ? tokens::modifiedLatinLigature : tokens::modifiedLatin);
                if (isUppercaseLetter(c)) bag.push(tokens::uppercase);
            } else {
                tokenClass = TokenClass::unknown;
                bag.push(tokens::unknown);
                // The script marker is kept even without an expansion, so the bag still tells
                // which kind of character it was.
                bag.push(tokens::modifiedLatin);
                unmapped = true;
            }
            return;
        case Route::cyrillic:
            tokenClass = TokenClass::cyrillic;
            pushReadingOrUnknown(tables_->cyrillic.find(c));
            bag.push(tokens::cyrillic);
            if (isUppercaseLetter(c)) bag.push(tokens::uppercase);
            return;
        case Route::hangul:
            tokenClass = TokenClass::hangul;
            pushReadingOrUnknown(tables_->hangul.find(c));
            bag.push(tokens::hangul);
            return;
        case Route::chinese_han:
            tokenClass = TokenClass::chinese;
            // A contextual reading replaces the table lookup altogether, so such a character is
            // not reported as unmapped.
            if (covered != nullptr) {
                pushContextualLetters();
            } else {
                pushReadingOrUnknown(tables_->hanGeneric.find(c));
            }
            bag.push(tokens::chineseReading);
            return;
        case Route::japanese_cj:
            tokenClass = TokenClass::japanese;
            if (covered != nullptr) {
                pushContextualLetters();
            } else if (isHan(c)) {
                // The generic reading stands in only for characters the
                // Japanese table does not list at all.
                auto word = tables_->hanJapanese.find(c);
                // The test is for an absent entry, not an empty one: a character listed in the
                // Japanese table with zero letters ends as unknown instead of taking the generic
                // reading.
                if (!word) word = tables_->hanGeneric.find(c);
                pushReadingOrUnknown(word);
            } else {
                // Non-Han characters on the Japanese route, kana among them, have a table of their
                // own.
                pushReadingOrUnknown(tables_->kanaJapanese.find(c));
            }
            bag.push(tokens::japaneseReading);
            return;
        case Route::sentinel:
        case Route::unknown:
            // Both routes share this path and differ only in the class recorded for a valid code
            // point. An invalid one is classed as unknown on either route.
            if (isInvalidCodePoint(c)) {
                tokenClass = TokenClass::unknown;
                bag.push(tokens::unknown);
            } else {
                tokenClass = route == Route::sentinel ? TokenClass::other : TokenClass::unknown;
                bag.push(kindToken(c));
            }
            return;
    }
}

// Appends a begin bag, one bag per code point and an end bag, so an empty name adds two bags. Bag
// i + 1 of the added ones belongs to code point i. `counters` and `traces` may be null; counters
// add up over calls, while traces are reset to one entry per code point of this call.
void CharacterPreprocessor::appendTokens(std::span<const std::uint32_t> s, std::span<const Route> routes,
                                         std::vector<TokenBag>& bags, Counters* counters,
                                         std::vector<ContextualTrace>* traces) const {
    // Thrown before anything is appended, so `bags` is untouched on a mismatch.
    if (routes.size() != s.size()) throw std::invalid_argument("token bags need one route per code point");
    // Grown geometrically: callers append name after name to one vector.
    const std::size_t needed = bags.size() + s.size() + 2;
    // Reserving just `needed` could reallocate on each name. With a capacity of 100 and 105
    // needed, this asks for 200, so the total copying stays proportional to the number of bags.
    if (needed > bags.capacity()) bags.reserve(std::max(needed, 2 * bags.capacity()));
    if (traces != nullptr) traces->assign(s.size(), ContextualTrace{});

    const auto count = [counters](const TokenBag& bag, TokenClass tokenClass, bool unmapped) {
        if (counters == nullptr) return;
        counters->tokens += bag.count;
        ++counters->classCounts[static_cast<std::size_t>(tokenClass)];
        if (unmapped) ++counters->unmapped;
    };

    bags.push_back(singleTokenBag(tokens::begin));
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint32_t c = s[i];
        // An out-of-range route value is treated as unknown, so fillBag() meets a case of its
        // switch and sets the class.
        const Route r = routes[i] <= Route::unknown ? routes[i] : Route::unknown;

        // A new run starts when the last one is used up. Routes J J J A give the run [0, 3),
        // encoded in one call at i = 0 and reused at 1 and 2; A then starts its own run of one.
        if (i >= runEnd) {
            // Empty positions mean that the run has no contextual readings, so the previous run's
            // must go first. positions_ is scratch written from a const method: calls on the same
            // object must not overlap.
            positions_.clear();
            const ContextualTransliterator* transliterator =
                r == Route::japanese_cj   ? japaneseTransliterator_.get()
                : r == Route::chinese_han ? chineseTransliterator_.get()
                                          : nullptr;
            runStart = i;
            runEnd = i + 1;
            // Without a transliterator the run stays one character long and its reading comes from
            // the tables.
            if (transliterator != nullptr) {
                while (runEnd < s.size() && routes[runEnd] == r) ++runEnd;
                transliterator->encode(s.subspan(runStart, runEnd - runStart), positions_);
            }
        }

        // No run of contextual readings holds an ASCII character.
        if (r == Route::ascii && c < 0x80) {
            bags.push_back(asciiBags()[c]);
            count(bags.back(), TokenClass::ascii, false);
            continue;
        }

        const ContextualPosition* covered = nullptr;
        if (!positions_.empty()) {
            // positions_ is indexed from the start of the run, not of the name: with runStart = 4,
            // code point 6 reads entry 2.
            const ContextualPosition& p = positions_[i - runStart];
            // Length 0 marks a character that no match covers. `covered` stays null, so fillBag()
            // falls back to the tables for it.
            if (p.matchLength == 0) {
                if (counters != nullptr) ++counters->contextualMisses;
            } else {
                covered = &p;
                if (counters != nullptr) {
                    ++counters->contextualCharacters;
                    // Only the first character of a match has offset 0, so a match over three
                    // characters adds three to contextualCharacters and one to contextualMatches.
                    if (p.matchOffset == 0) ++counters->contextualMatches;
                }
                // The first field is where the match starts in the name: a character at i = 5 with
                // offset 2 belongs to a match that starts at 3.
                if (traces != nullptr)
                    (*traces)[i] = {static_cast<std::uint32_t>(i - p.matchOffset), p.matchLength,
                                    p.matchOffset};
            }
        }

        TokenClass tokenClass = TokenClass::unknown;
        bool unmapped = false;
        // Filled in place to save a copy. The reference holds because nothing is added to `bags`
        // until the next round.
        TokenBag& bag = bags.emplace_back();
        fillBag(c, r, covered, bag, tokenClass, unmapped);
        count(bag, tokenClass, unmapped);
    }
    bags.push_back(singleTokenBag(tokens::end));
    if (counters != nullptr) {
        // The begin and end bags hold one token each and skip count(), so they enter the totals
        // here and no class count.
        counters->tokens += 2;
        counters->codePoints += s.size();
        counters->bags += s.size() + 2;
    }
}

void CharacterPreprocessor::emit(std::span<const std::uint32_t> codePoints, std::span<const Route> routes,
                                 std::vector<TokenBag>& bags, Counters* counters,
                                 std::vector<ContextualTrace>* traces) const {
    // Unlike appendTokens(), leaves only this sequence in `bags`.
    bags.clear();
    appendTokens(codePoints, routes, bags, counters, traces);
}

ExpandedBags CharacterPreprocessor::expand(std::span<const TokenBag> bags) const {
    ExpandedBags expanded;
    expandInto(bags, expanded);
    return expanded;
}

// Splits each bag with two or more letters into one bag per letter and copies the others;
// sources[k] is the index of the input bag that output bag k came from. `expanded` is cleared
// before `bags` is read, so `bags` must not view expanded.bags. Its vectors keep their capacity
// for the next call.
void CharacterPreprocessor::expandInto(std::span<const TokenBag> bags, ExpandedBags& expanded) const {
    const auto splits = [](const TokenBag& bag) {
        std::size_t letters = 0;
        // A bag of one token cannot hold two letters, which spares it the scan.
        if (bag.count > 1)
            for (const std::uint16_t token : bag) letters += tokens::isLetter(token) ? 1 : 0;
        return letters > 1;
    };
    expanded.bags.clear();
    expanded.sources.clear();
    // Most names split no bag (no ASCII bag holds two letters): their bags
    // are copied whole.
    if (std::none_of(bags.begin(), bags.end(), splits)) {
        expanded.bags.assign(bags.begin(), bags.end());
        expanded.sources.resize(bags.size());
        // Nothing moved, so each bag is its own source: 0, 1, 2 and so on.
        std::iota(expanded.sources.begin(), expanded.sources.end(), std::uint32_t{0});
        return;
    }
    expanded.bags.reserve(2 * bags.size());
    expanded.sources.reserve(2 * bags.size());
    for (std::size_t j = 0; j < bags.size(); ++j) {
        const TokenBag& bag = bags[j];
        const auto source = static_cast<std::uint32_t>(j);
        if (!splits(bag)) {
            expanded.bags.push_back(bag);
            expanded.sources.push_back(source);
            continue;
        }
        bool first = true;
        for (const std::uint16_t letter : bag) {
            if (!tokens::isLetter(letter)) continue;
            // Each piece repeats all the non-letter tokens. Letters a and b with marker m give [a,
            // firstPiece, m] and [b, m], both with the same source. A piece is never larger than
            // its bag: it drops at least one letter and adds at most firstPiece, so push() cannot
            // overflow.
            TokenBag piece;
            piece.push(letter);
            if (first) piece.push(tokens::firstPiece);
            first = false;
            for (const std::uint16_t token : bag)
                if (!tokens::isLetter(token)) piece.push(token);
            expanded.bags.push_back(piece);
            expanded.sources.push_back(source);
        }
    }
}

// Runs one name through decode, route and appendTokens, handing the results on in the scratch
// members codePoints_ and routes_. A name that does not decode returns false and adds no bags, yet
// its name and bytes are already counted.
bool CharacterPreprocessor::processOne(std::string_view name, std::vector<TokenBag>& bags,
                                       Counters* counters) {
    if (counters != nullptr) {
        ++counters->names;
        counters->inputBytes += name.size();
    }
    if (!decode(name, codePoints_, counters)) return false;
    route(codePoints_, routes_, counters, nullptr);
    appendTokens(codePoints_, routes_, bags, counters, nullptr);
    return true;
}

ProcessedName CharacterPreprocessor::process(std::string_view name) {
    ProcessedName processed;
    processed.ok = processOne(name, processed.bags, nullptr);
    return processed;
}

ProcessedName CharacterPreprocessor::process(std::string_view name, Counters& counters) {
    ProcessedName processed;
    processed.ok = processOne(name, processed.bags, &counters);
    return processed;
}

ProcessedBatch CharacterPreprocessor::processBatch(std::span<const std::string> names) {
    return processBatchWith(names, nullptr);
}

ProcessedBatch CharacterPreprocessor::processBatch(std::span<const std::string> names, Counters& counters) {
    return processBatchWith(names, &counters);
}

// Puts the bags of all names into one vector. Name i owns the bags from offsets[i] up to, not
// including, offsets[i + 1], so offsets has one entry more than names.
ProcessedBatch CharacterPreprocessor::processBatchWith(std::span<const std::string> names,
                                                       Counters* counters) {
    ProcessedBatch batch;
    std::size_t totalBytes = 0;
    for (const std::string& name : names) totalBytes += name.size();
    // Two frame bags per name and one bag per byte, which is enough as long as a name decodes to
    // no more code points than it has bytes.
    batch.bags.reserve(2 * names.size() + totalBytes);
    batch.offsets.reserve(names.size() + 1);
    batch.ok.reserve(names.size());
    batch.offsets.push_back(0);
    for (const std::string& name : names) {
        batch.ok.push_back(processOne(name, batch.bags, counters) ? 1 : 0);
        // Pushed for failed names too, which keeps the indices aligned: names of two code points,
        // a failed one and three code points give offsets 0, 4, 4, 9 and ok 1, 0, 1.
        batch.offsets.push_back(batch.bags.size());
    }
    return batch;
}

}  // namespace quorvanite::model::preprocessing
