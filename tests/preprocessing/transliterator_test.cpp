/*
 * Checks how the transliterator loads a trie file and how it matches words in a run of code
 * points. The encoding tests build a trie from word lists, write it to a temporary directory, load
 * it, and compare the letters, offset and match length given for each source position. The load
 * tests alter either the records before they are serialised or the finished bytes, then compare
 * the exact exception text. Those texts, and the order in which checks fire, are therefore part of
 * what is pinned here. The last test overwrites single bytes and accepts either a refusal or a
 * result that keeps its size limits.
 */
#include "preprocessing/transliterator.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "preprocessing/fixture_models.hpp"

namespace quorvanite::model::preprocessing {
namespace {

using testing::Bytes;
using testing::TempDir;
using testing::TrieRecords;
using testing::TrieWord;

// X belongs to no word list here, so it ends a walk wherever it appears in a run.
constexpr char32_t A = 0x4E00, B = 0x4E01, C = 0x4E02, D = 0x4E03, X = 0x4E04;

ContextualTransliterator trieOf(const TempDir& dir, const std::vector<TrieWord>& words) {
    return ContextualTransliterator(dir.write("trie.bin", testing::trieBytes(words)));
}

// Letter IDs count from 0 for 'a', so IDs 10, 0, 13 read back as "kan"; a count of zero gives an
// empty string.
std::string lettersOf(const ContextualPosition& p) {
    std::string text;
    for (unsigned k = 0; k < p.letterCount; ++k) text += static_cast<char>('a' + p.letters[k]);
    return text;
}

// Each position as letters/offset/length, for compact comparisons.
std::vector<std::string> matchOf(const ContextualTransliterator& trie, const std::u32string& run) {
    // char32_t is a distinct type from std::uint32_t, so the run is converted element by element
    // into the type passed to encode.
    std::vector<std::uint32_t> s(run.begin(), run.end());
    std::vector<ContextualPosition> positions;
    trie.encode(s, positions);
    std::vector<std::string> out;
    for (const auto& p : positions)
        out.push_back(lettersOf(p) + "/" + std::to_string(p.matchOffset) + "/" +
                      std::to_string(p.matchLength));
    return out;
}

using Match = std::vector<std::string>;

TEST(Transliterator, LongestWordWinsAndWalksFallBack) {
    TempDir dir;
    const auto trie = trieOf(dir, {{{A, B}, {"a", "b"}}, {{A, B, C}, {"x", "y", "z"}}});
    // Both AB and ABC match at the start; the longer one supplies all three positions. D begins no
    // word and still gets its own entry, "/0/0".
    EXPECT_EQ(matchOf(trie, {A, B, C, D}), (Match{"x/0/3", "y/1/3", "z/2/3", "/0/0"}));
    EXPECT_EQ(matchOf(trie, {A, B, D}), (Match{"a/0/2", "b/1/2", "/0/0"}));
    EXPECT_EQ(matchOf(trie, {D, D}), (Match{"/0/0", "/0/0"}));
    EXPECT_EQ(matchOf(trie, {}), Match{});

    const auto gapped =
        trieOf(dir, {{{A, B}, {"a", "b"}}, {{A, B, C, D}, {"p", "q", "r", "s"}}, {{C}, {"c"}}});
    // The walk passes AB, goes on through C towards ABCD and stops at X. It must return to the
    // last complete word, AB, and then start afresh at C, which is a word of its own here.
    EXPECT_EQ(matchOf(gapped, {A, B, C, X}), (Match{"a/0/2", "b/1/2", "c/0/1", "/0/0"}));

    // A covered character may bring no letters at all.
    const auto silent = trieOf(dir, {{{A, B}, {"kan", ""}}});
    // The match length tells the two kinds of empty position apart: "/1/2" is covered by a word
    // that gives it no letters, while "/0/0" is not covered.
    EXPECT_EQ(matchOf(silent, {A, B}), (Match{"kan/0/2", "/1/2"}));
}

TEST(Transliterator, WordsStopAtTwelveCharacters) {
    TempDir dir;
    const std::u32string twelve(12, A), thirteen(13, B);
    const auto trie = trieOf(
        dir, {{twelve, std::vector<std::string>(12, "a")}, {thirteen, std::vector<std::string>(13, "b")}});
    // Twenty-four equal characters must split into two full matches: position 23 is offset 11 of
    // the second, hence "a/11/12" at the back.
    const auto atTwelve = matchOf(trie, twelve + twelve);
    EXPECT_EQ(atTwelve.front(), "a/0/12");
    EXPECT_EQ(atTwelve.back(), "a/11/12");
    // The thirteen-character word is in the file and loads, but it is never matched. No shorter
    // word lies on its path, so each position stays uncovered.
    const auto atThirteen = matchOf(trie, thirteen);
    EXPECT_EQ(atThirteen, Match(13, "/0/0"));
}

TEST(Transliterator, BagCountOtherThanWordLengthFailsTheMatch) {
    TempDir dir;
    std::vector<TrieWord> words = {{{A, B}, {"a", "b"}}, {{C}, {"c"}}};
    words[0].bagCountOverride = 1;
    // Loading sits outside the try block because it has to succeed: the wrong bag count shows up
    // only when encode reaches that word.
    const auto trie = trieOf(dir, words);
    std::vector<ContextualPosition> positions;
    const std::vector<std::uint32_t> bad = {A, B}, good = {C};
    try {
        trie.encode(bad, positions);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "contextual terminal does not preserve source positions");
    }
    // The same trie and output vector are used again after the throw, so the size check also
    // proves that nothing from the failed call is left in the result.
    trie.encode(good, positions);
    ASSERT_EQ(positions.size(), 1U);
    EXPECT_EQ(lettersOf(positions[0]), "c");
    EXPECT_EQ(trie.modelFileBytes(), testing::trieBytes(words).size());
    EXPECT_GT(trie.runtimeTableBytes(), 0U);
}

// Returns the load error's text, or "loaded" when construction succeeds. Only std::runtime_error
// is caught, so an allocation failure or another exception type escapes and fails the calling
// test.
std::string trieLoadError(const TempDir& dir, const Bytes& bytes) {
    try {
        ContextualTransliterator trie(dir.write("bad.bin", bytes));
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "loaded";
}

TEST(Transliterator, ReportsEveryFault) {
    TempDir dir;
    const TrieRecords good = testing::trieRecords({{{A, B}, {"ab", "c"}}, {{A}, {"d"}}});
    EXPECT_EQ(trieLoadError(dir, testing::trieBytes(good)), "loaded");

    // Each case starts from a fresh copy of the good records, so one damage cannot hide or cause
    // another.
    const auto damaged = [&](auto change) {
        TrieRecords records = good;
        change(records);
        return trieLoadError(dir, testing::trieBytes(records));
    };
    EXPECT_EQ(damaged([](TrieRecords& r) { r.nodes.clear(), r.edges.clear(); }),
              "invalid contextual transliteration model payload");
    EXPECT_EQ(damaged([](TrieRecords& r) { r.nodes[0].childCount = 9; }),
              "contextual transliteration node is out of bounds");
    EXPECT_EQ(damaged([](TrieRecords& r) { r.nodes[0].terminal = 7; }),
              "contextual transliteration node is out of bounds");
    // A first edge and child count whose 32-bit sum wraps around.
    EXPECT_EQ(damaged([](TrieRecords& r) { r.nodes[1].firstEdge = 0xFFFFFFFF, r.nodes[1].childCount = 2; }),
              "contextual transliteration node is out of bounds");
    EXPECT_EQ(damaged([](TrieRecords& r) { r.edges[0].second = 40; }),
              "contextual transliteration edge is out of bounds");
    // With a first index of 0xFFFFFFFF, adding the count in 32 bits would wrap to a small number
    // and pass a naive end check.
    EXPECT_EQ(damaged([](TrieRecords& r) { r.terminals[0].first = 0xFFFFFFFF; }),
              "contextual transliteration terminal is out of bounds");
    // The words bring three different bags, "ab", "c" and "d", so 3 is the first index past the
    // end.
    EXPECT_EQ(damaged([](TrieRecords& r) { r.bagReferences[0] = 3; }),
              "contextual transliteration bag reference is out of bounds");
    // The pool grows to 20 letters so that a bag of 13 fits inside it; only the limit of 12
    // letters per bag can then refuse it.
    EXPECT_EQ(damaged([](TrieRecords& r) { r.letterBags[0].second = 13, r.letters.resize(20, 0); }),
              "contextual transliteration letter bag is out of bounds");
    EXPECT_EQ(damaged([](TrieRecords& r) { r.letterBags[0].first = 0xFFFFFFFF; }),
              "contextual transliteration letter bag is out of bounds");
    EXPECT_EQ(damaged([](TrieRecords& r) { r.letters[1] = 26; }),
              "contextual transliteration contains a non-Latin letter ID");

    Bytes versioned = testing::trieBytes(good, 2);
    EXPECT_EQ(trieLoadError(dir, versioned), "unsupported contextual transliteration model version");
    versioned[3] = 'Y';
    // The version is still wrong at this point, so getting the magic error shows that the magic is
    // checked first.
    EXPECT_EQ(trieLoadError(dir, versioned), "invalid contextual transliteration model magic");
    Bytes trailing = testing::trieBytes(good);
    trailing.push_back(99);
    EXPECT_EQ(trieLoadError(dir, trailing), "loaded");

    // Counts far beyond the file are truncations, found before any reservation.
    Bytes huge = testing::trieBytes(good);
    // Four bytes of 0xFF read as 4294967295 in either byte order.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    EXPECT_EQ(trieLoadError(dir, huge), "truncated contextual transliteration model");

    const auto missing = dir.path() / "absent.bin";
    try {
        ContextualTransliterator trie(missing);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot open contextual transliteration model " + missing.string());
    }
}

TEST(Transliterator, EveryTruncationFailsCleanly) {
    TempDir dir;
    const TrieRecords records = testing::trieRecords({{{A, B}, {"ab", "c"}}});
    const Bytes full = testing::trieBytes(records);
    // The file ends with 4-byte bag references, 6-byte letter bags and 1-byte letters, so the
    // offsets are found by counting back from the end. Two references, two bags and three letters
    // take 8, 12 and 3 bytes, which puts the letter pool at size - 3.
    const std::size_t referencesAt = full.size() - records.letters.size() - 6 * records.letterBags.size() -
                                     4 * records.bagReferences.size();
    const std::size_t letterBagsAt = referencesAt + 4 * records.bagReferences.size();
    const std::size_t poolAt = full.size() - records.letters.size();
    for (std::size_t size = 0; size < full.size(); ++size) {
        const std::string error =
            trieLoadError(dir, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        std::string expected = "truncated contextual transliteration model";
        if (size < 8) expected = "invalid contextual transliteration model magic";
        // From poolAt on, the earlier blocks are complete and only letters are missing, which is
        // reported as a bad payload rather than a truncation.
        if (size >= poolAt) expected = "invalid contextual transliteration model payload";
        ASSERT_EQ(error, expected) << "size " << size << " (bag references at " << referencesAt
                                   << ", letter bags at " << letterBagsAt << ")";
    }

    // Without letter bags a short bag-reference block shows only as a bad payload.
    TrieRecords noBags = records;
    noBags.letterBags.clear();
    noBags.letters.clear();
    noBags.bagReferences.pop_back();
    EXPECT_EQ(trieLoadError(dir, testing::trieBytes(noBags)),
              "invalid contextual transliteration model payload");
}

}  // namespace
}  // namespace quorvanite::model::preprocessing

namespace quorvanite::model::preprocessing {
namespace {

TEST(Transliterator, CorruptedBytesLoadCheckedOrFail) {
    TempDir dir;
    const Bytes full =
        testing::trieBytes({{{A, B}, {"ab", "c"}}, {{A, B, C}, {"x", "", "yz"}}, {{C}, {"q"}}});
    const std::vector<std::uint32_t> run = {A, B, C, A, B, D, C};
    // Starts after the 8-byte magic, where a changed byte would only repeat the magic error.
    for (std::size_t at = 8; at < full.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes bytes = full;
            bytes[at] = value;
            // Made anew for each damaged file, so the size check cannot be met by an earlier
            // result.
            std::vector<ContextualPosition> positions;
            try {
                const ContextualTransliterator trie(dir.write("corrupt.bin", bytes));
                trie.encode(run, positions);
            } catch (const std::runtime_error&) {
                continue;  // refused at load, or a terminal that does not fit its word
            }
            ASSERT_EQ(positions.size(), run.size());
            for (const auto& p : positions) ASSERT_LE(p.letterCount, 12);
        }
    }
}

}  // namespace
}  // namespace quorvanite::model::preprocessing
