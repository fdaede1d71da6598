// The front of the model's input path: decodes a name into code points, gives
// every code point its script road (Route), decides once per name whether its
// Chinese/Japanese text is Japanese, and turns the routed code points into
// token bags.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "preprocessing/character_tables.hpp"
#include "preprocessing/cj_decision.hpp"
#include "preprocessing/cj_detector.hpp"
#include "preprocessing/token_bags.hpp"
#include "preprocessing/transliterator.hpp"
#include "quorvanite/export.h"

namespace quorvanite::model::preprocessing {

// Enumerator names double as the labels routeName gives.
enum class Route : std::uint8_t {
    ascii = 0,
    modified_latin = 1,
    cyrillic = 2,
    hangul = 3,
    chinese_han = 4,
    japanese_cj = 5,
    sentinel = 6,
    unknown = 7,
};

QUORVANITE_API const char* routeName(Route route);

// Statistics added to by the preprocessing members; never reset by them.
struct Counters {
    std::uint64_t names = 0;
    std::uint64_t inputBytes = 0;
    std::uint64_t codePoints = 0;
    std::uint64_t bags = 0;
    std::uint64_t tokens = 0;
    std::uint64_t replacements = 0;
    std::uint64_t unmapped = 0;
    std::uint64_t cjModelEvaluations = 0;
    std::uint64_t contextualMatches = 0;
    std::uint64_t contextualCharacters = 0;
    std::uint64_t contextualMisses = 0;
    std::uint64_t oversizedNames = 0;
    std::array<std::uint64_t, 8> classCounts{};
};

struct PreparedName {
    std::vector<std::uint32_t> codePoints;
    std::vector<Route> routes;
    CjDecision decision;
};

class QUORVANITE_API CharacterPreprocessor {
  public:
    static constexpr std::size_t kMaxNameBytes = 16384;

    // An empty transliteration path leaves that transliterator out.
    CharacterPreprocessor(const std::filesystem::path& characterMap,
                          const std::filesystem::path& chineseJapanese,
                          const std::filesystem::path& transliterationJapanese,
                          const std::filesystem::path& transliterationChinese);

    // A preprocessor reading the same loaded tables and models as `shared`
    // (they are never written after loading), with scratch of its own: what
    // another thread needs, without loading the files again.
    static CharacterPreprocessor sharingModelsOf(const CharacterPreprocessor& shared);

    CharacterPreprocessor(CharacterPreprocessor&&) noexcept = default;
    CharacterPreprocessor& operator=(CharacterPreprocessor&&) noexcept = default;
    CharacterPreprocessor(const CharacterPreprocessor&) = delete;
    CharacterPreprocessor& operator=(const CharacterPreprocessor&) = delete;

    // False refuses the name: over kMaxNameBytes bytes, or holding a zero byte.
    bool decode(std::string_view name, std::vector<std::uint32_t>& codePoints, Counters* counters) const;
    void route(std::span<const std::uint32_t> codePoints, std::vector<Route>& routes, Counters* counters,
               CjDecision* decision);
    PreparedName prepare(std::string_view name);
    bool containsNonLatinScript(std::string_view name);

    // Token bags: the begin bag, one bag per code point, the end bag.
    void appendTokens(std::span<const std::uint32_t> codePoints, std::span<const Route> routes,
                      std::vector<TokenBag>& bags, Counters* counters,
                      std::vector<ContextualTrace>* traces) const;
    void emit(std::span<const std::uint32_t> codePoints, std::span<const Route> routes,
              std::vector<TokenBag>& bags, Counters* counters, std::vector<ContextualTrace>* traces) const;
    // Splits every bag with several letters into one bag per letter.
    ExpandedBags expand(std::span<const TokenBag> bags) const;
    // The same into `expanded`, whose capacity is reused.
    void expandInto(std::span<const TokenBag> bags, ExpandedBags& expanded) const;

    bool processOne(std::string_view name, std::vector<TokenBag>& bags, Counters* counters);
    ProcessedName process(std::string_view name);
    ProcessedName process(std::string_view name, Counters& counters);
    ProcessedBatch processBatch(std::span<const std::string> names);
    ProcessedBatch processBatch(std::span<const std::string> names, Counters& counters);

    ChineseJapaneseDetector& chineseJapaneseDetector() { return detector_; }
    const ChineseJapaneseDetector& chineseJapaneseDetector() const { return detector_; }
    const CharacterTables& characterTables() const { return *tables_; }

    std::uint64_t characterTableBytes() const { return tables_->bytes(); }
    std::uint64_t contextualModelFileBytes() const;
    std::uint64_t contextualRuntimeTableBytes() const;
    std::uint64_t reusableScratchBytes() const;

  private:
    ProcessedBatch processBatchWith(std::span<const std::string> names, Counters* counters);
    void fillBag(std::uint32_t c, Route route, const ContextualPosition* covered, TokenBag& bag,
                 TokenClass& tokenClass, bool& unmapped) const;
    bool isLatinModifiedKey(std::uint32_t c) const { return tables_->latinModified.find(c).has_value(); }

    CharacterPreprocessor(std::shared_ptr<const CharacterTables> tables, ChineseJapaneseDetector detector,
                          std::shared_ptr<const ContextualTransliterator> japaneseTransliterator,
                          std::shared_ptr<const ContextualTransliterator> chineseTransliterator);

    // Loaded once, read by every preprocessor that shares them.
    std::shared_ptr<const CharacterTables> tables_;
    ChineseJapaneseDetector detector_;
    // Null when left out.
    std::shared_ptr<const ContextualTransliterator> japaneseTransliterator_;
    std::shared_ptr<const ContextualTransliterator> chineseTransliterator_;
    std::vector<std::uint32_t> codePoints_;
    std::vector<std::uint32_t> cjCharacters_;
    std::vector<std::uint32_t> cjIndices_;
    std::vector<Route> routes_;
    mutable std::vector<ContextualPosition> positions_;
};

}  // namespace quorvanite::model::preprocessing
