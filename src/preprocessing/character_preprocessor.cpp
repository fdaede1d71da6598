/*
 * Decodes UTF-8 names into code points and gives each code point a route by script. decode comes
 * first; route then settles most scripts character by character, but sets Han and kana aside and
 * asks the detector once about all of them together. prepare chains the two steps, while
 * containsNonLatinScript needs only the decoded text. Tables and transliterators are held through
 * shared pointers to const, so several preprocessors can read them. The scratch vectors belong to
 * one object and are overwritten from call to call, so one object must not serve two threads at
 * once.
 */
#include "preprocessing/character_preprocessor.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "preprocessing/script_ranges.hpp"

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMultiplicationSign = 0x00D7;

std::shared_ptr<const ContextualTransliterator> loadOptional(const std::filesystem::path& path) {
    if (path.empty()) return nullptr;
    return std::make_shared<const ContextualTransliterator>(path);
}

constexpr bool isContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one strictly valid UTF-8 sequence at `position`; gives 0 bytes used
// when the sequence is malformed, overlong, a surrogate or beyond U+10FFFF.
std::size_t decodeValid(std::string_view text, std::size_t position, std::uint32_t& codePoint) {
    const auto lead = static_cast<std::uint8_t>(text[position]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so these leads
    // are refused along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1FU, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0FU, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07U, minimum = 0x10000;
    } else {
        return 0;
    }
    // The caller keeps position below the text's size, so this subtraction cannot wrap around.
    if (length > text.size() - position) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<std::uint8_t>(text[position + k]);
        if (!isContinuation(byte)) return 0;
        // Each continuation byte adds six bits: C3 97 starts with 3 and becomes 3 << 6 | 0x17 =
        // 0xD7.
        value = (value << 6) | (byte & 0x3FU);
    }
    // The lead ranges still let some bad values through: E0 80 80 gives 0, below its minimum of
    // 0x800, ED A0 80 gives the surrogate D800, and F4 90 80 80 gives 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

// The order matters: containsNonLatinScript counts everything from cyrillic onwards as non-Latin,
// so a new Latin kind must go before it.
enum class Script : std::uint8_t {
    basicLatin,
    modifiedLatin,
    cyrillic,
    hangul,
    han,
    hiragana,
    katakana,
    other
};

}  // namespace

const char* routeName(Route route) {
    switch (route) {
        case Route::ascii:
            return "ascii";
        case Route::modified_latin:
            return "modified_latin";
        case Route::cyrillic:
            return "cyrillic";
        case Route::hangul:
            return "hangul";
        case Route::chinese_han:
            return "chinese_han";
        case Route::japanese_cj:
            return "japanese_cj";
        case Route::sentinel:
            return "sentinel";
        case Route::unknown:
            return "unknown";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown";
}

CharacterPreprocessor::CharacterPreprocessor(const std::filesystem::path& characterMap,
                                             const std::filesystem::path& chineseJapanese,
                                             const std::filesystem::path& transliterationJapanese,
                                             const std::filesystem::path& transliterationChinese)
    : tables_(std::make_shared<const CharacterTables>(CharacterTables::load(characterMap))),
      detector_(chineseJapanese),
      japaneseTransliterator_(loadOptional(transliterationJapanese)),
      chineseTransliterator_(loadOptional(transliterationChinese)) {}

CharacterPreprocessor::CharacterPreprocessor(std::shared_ptr<const CharacterTables> tables,
                                             ChineseJapaneseDetector detector,
                                             std::shared_ptr<const ContextualTransliterator> japaneseTransliterator,
                                             std::shared_ptr<const ContextualTransliterator> chineseTransliterator)
    : tables_(std::move(tables)),
      detector_(std::move(detector)),
      japaneseTransliterator_(std::move(japaneseTransliterator)),
      chineseTransliterator_(std::move(chineseTransliterator)) {}

// The detector is held by value and has scratch of its own, so it is made anew around the same
// weights, while the other models are shared by pointer.
CharacterPreprocessor CharacterPreprocessor::sharingModelsOf(const CharacterPreprocessor& shared) {
    return CharacterPreprocessor(shared.tables_, shared.detector_.sharingModel(), shared.japaneseTransliterator_,
                                 shared.chineseTransliterator_);
}

// The output is cleared before the checks, so a refused name leaves it empty. An empty name is
// accepted, and malformed UTF-8 is replaced, not refused.
bool CharacterPreprocessor::decode(std::string_view name, std::vector<std::uint32_t>& codePoints,
                                   Counters* counters) const {
    codePoints.clear();
    if (name.size() > kMaxNameBytes) {
        if (counters != nullptr) ++counters->oversizedNames;
        return false;
    }
    if (name.empty()) return true;
    if (name.find('\0') != std::string_view::npos) return false;

    // A code point takes at least one byte, so the byte count is enough room for the whole name.
    codePoints.reserve(name.size());
    std::uint64_t replacements = 0;
    std::size_t position = 0;
    while (position < name.size()) {
        const auto byte = static_cast<std::uint8_t>(name[position]);
        if (byte < 0x80) {
            codePoints.push_back(byte);
            ++position;
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t used = decodeValid(name, position, codePoint);
        if (used == 0) {
            // Only one byte is skipped, so decoding can resume inside a broken sequence: E2 82 41
            // gives two replacements and then the letter A.
            codePoints.push_back(kReplacement);
            ++replacements;
            ++position;
            continue;
        }
        // The multiplication sign of 1920×1080 reads as the letter x.
        codePoints.push_back(codePoint == kMultiplicationSign ? 'x' : codePoint);
        position += used;
    }
    if (counters != nullptr) counters->replacements += replacements;
    return true;
}

// Works in two passes, because the route of Han and kana depends on the whole name; their entries
// in routes are not valid until the last loop. The first matching test wins, so a character with a
// modified Latin table entry gets that route before the operator test could make it a sentinel.
void CharacterPreprocessor::route(std::span<const std::uint32_t> s, std::vector<Route>& routes,
                                  Counters* counters, CjDecision* decision) {
    routes.resize(s.size());
    cjCharacters_.clear();
    cjIndices_.clear();
    // Reset up front, so a name without Han or kana reports evaluated as false and not the verdict
    // of an earlier name.
    if (decision != nullptr) *decision = CjDecision{};

    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::uint32_t c = s[i];
        if (readsAsAscii(c)) {
            routes[i] = Route::ascii;
        } else if (isHan(c) || isKana(c)) {
            cjCharacters_.push_back(c);
            cjIndices_.push_back(static_cast<std::uint32_t>(i));
        } else if (isHangul(c)) {
            routes[i] = Route::hangul;
        } else if (isCyrillic(c)) {
            routes[i] = Route::cyrillic;
        } else if (isLatinModifiedKey(c)) {
            routes[i] = Route::modified_latin;
        } else if (isLatinOperator(c)) {
            routes[i] = Route::sentinel;
        } else if (isModifiedLatinBlock(c)) {
            routes[i] = Route::modified_latin;
        } else {
            routes[i] = Route::sentinel;
        }
    }
    // The detector throws on an empty span, so this return is required. No route is left open
    // here, since nothing was set aside.
    if (cjCharacters_.empty()) return;

    const CjEstimate estimate = detector_.evaluateOne(cjCharacters_);
    if (!estimate.kanaShortcut && counters != nullptr) ++counters->cjModelEvaluations;
    // A comparison with NaN is false, so an undefined probability reads as Chinese.
    const bool japanese = estimate.probability >= estimate.threshold;
    if (decision != nullptr) {
        decision->evaluated = true;
        decision->kanaShortcut = estimate.kanaShortcut;
        decision->probability = estimate.probability;
        decision->threshold = estimate.threshold;
        decision->japanese = japanese;
        for (const std::uint32_t c : cjCharacters_) ++(isKana(c) ? decision->kanaCount : decision->hanCount);
    }
    // One verdict covers the whole name: with kana at index 0 and Han at index 5, both become
    // japanese_cj, whatever stands between them.
    const Route cjRoute = japanese ? Route::japanese_cj : Route::chinese_han;
    for (const std::uint32_t index : cjIndices_) routes[index] = cjRoute;
}

// A refusal by decode becomes an exception here, whereas containsNonLatinScript answers false. The
// null counters keep these calls out of the statistics.
PreparedName CharacterPreprocessor::prepare(std::string_view name) {
    PreparedName prepared;
    if (!decode(name, prepared.codePoints, nullptr))
        throw std::runtime_error("sample name exceeds preprocessing limit");
    route(prepared.codePoints, prepared.routes, nullptr, &prepared.decision);
    return prepared;
}

bool CharacterPreprocessor::containsNonLatinScript(std::string_view name) {
    if (!decode(name, codePoints_, nullptr)) return false;
    // The tests keep the order used in route, so both class a character alike; a change to one
    // order needs the same change in the other.
    const auto scriptFor = [this](std::uint32_t c) {
        if (readsAsAscii(c)) return Script::basicLatin;
        if (isHan(c)) return Script::han;
        if (isHiragana(c)) return Script::hiragana;
        if (isKatakana(c)) return Script::katakana;
        if (isHangul(c)) return Script::hangul;
        if (isCyrillic(c)) return Script::cyrillic;
        if (isLatinModifiedKey(c)) return Script::modifiedLatin;
        if (isLatinOperator(c)) return Script::other;
        if (isModifiedLatinBlock(c)) return Script::modifiedLatin;
        return Script::other;
    };
    for (const std::uint32_t c : codePoints_)
        if (scriptFor(c) >= Script::cyrillic) return true;
    return false;
}

// A transliterator that was left out adds nothing. Preprocessors that share one each count it in
// full, so their figures must not be added up.
std::uint64_t CharacterPreprocessor::contextualModelFileBytes() const {
    std::uint64_t total = 0;
    if (japaneseTransliterator_) total += japaneseTransliterator_->modelFileBytes();
    if (chineseTransliterator_) total += chineseTransliterator_->modelFileBytes();
    return total;
}

std::uint64_t CharacterPreprocessor::contextualRuntimeTableBytes() const {
    std::uint64_t total = 0;
    if (japaneseTransliterator_) total += japaneseTransliterator_->runtimeTableBytes();
    if (chineseTransliterator_) total += chineseTransliterator_->runtimeTableBytes();
    return total;
}

// Counts capacity, not size, because the vectors keep their memory after being cleared.
std::uint64_t CharacterPreprocessor::reusableScratchBytes() const {
    return codePoints_.capacity() * sizeof(std::uint32_t) + cjCharacters_.capacity() * sizeof(std::uint32_t) +
           cjIndices_.capacity() * sizeof(std::uint32_t) + routes_.capacity() * sizeof(Route) +
           positions_.capacity() * sizeof(ContextualPosition) + detector_.scratchBytes();
}

}  // namespace quorvanite::model::preprocessing
