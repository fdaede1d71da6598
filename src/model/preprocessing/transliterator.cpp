/*
 * Loads a trie over code points from a binary file and uses it to give runs of text their Latin
 * letters. The constructor reads the blocks in file order and then checks the indexes between
 * them, which lets the lookups follow those indexes without testing each one again. encode walks
 * the trie through child from one position at a time and keeps the longest match, and copyMatch
 * writes the letters of that match to the positions it covers.
 */
#include "model/preprocessing/transliterator.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "model/preprocessing/model_file.hpp"

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'C', 'T', 'X', 'T', 'R', '1', 0};
// Sizes of the records as packed in the file, not in memory: a node takes 10 bytes here but is
// counted as 12 in runtimeTableBytes.
constexpr std::uint64_t kNodeBytes = 10;
constexpr std::uint64_t kEdgeBytes = 8;
constexpr std::uint64_t kTerminalBytes = 6;
constexpr std::uint64_t kLetterBagBytes = 6;
constexpr std::uint8_t kLastLetterId = 25;

[[noreturn]] void fail(const char* message) {
    throw std::runtime_error(message);
}
[[noreturn]] void failTruncated() {
    fail("truncated contextual transliteration model");
}

template <typename T>
void readChecked(ByteCursor& cursor, T& value) {
    if (!cursor.read(value)) failTruncated();
}

// Refuses a record count the remaining bytes cannot hold: the record reads
// would fail the same way, and this way nothing is reserved for it first.
void requireRecords(const ByteCursor& cursor, std::uint32_t count, std::uint64_t recordBytes) {
    if (count != 0 && !cursor.holds(count, recordBytes)) failTruncated();
}

}  // namespace

ContextualTransliterator::ContextualTransliterator(const std::filesystem::path& path) {
    FileBytes data;
    // A read error leaves the bytes read so far, which then fail the checks
    // below just as a short file does.
    if (readWholeFile(path, data) == FileReadStatus::cannotOpen)
        throw std::runtime_error("cannot open contextual transliteration model " + path.native());
    ByteCursor cursor(data.bytes());

    const auto magic = cursor.take(kMagic.size());
    // The size has to be compared first: take returns an empty span for a file that is too short,
    // and std::equal calls an empty range equal.
    if (magic.size() != kMagic.size() || !std::equal(magic.begin(), magic.end(), kMagic.begin()))
        fail("invalid contextual transliteration model magic");
    std::uint32_t version = 0;
    readChecked(cursor, version);
    if (version != 1) fail("unsupported contextual transliteration model version");

    std::uint32_t nodeCount = 0, edgeCount = 0, terminalCount = 0, letterBagCount = 0, letterBytes = 0;
    readChecked(cursor, nodeCount);
    readChecked(cursor, edgeCount);
    readChecked(cursor, terminalCount);
    readChecked(cursor, letterBagCount);
    readChecked(cursor, letterBytes);

    requireRecords(cursor, nodeCount, kNodeBytes);
    nodes_.resize(nodeCount);
    for (Node& node : nodes_) {
        readChecked(cursor, node.firstEdge);
        readChecked(cursor, node.childCount);
        readChecked(cursor, node.terminal);
    }
    requireRecords(cursor, edgeCount, kEdgeBytes);
    edges_.resize(edgeCount);
    for (Edge& edge : edges_) {
        readChecked(cursor, edge.codePoint);
        readChecked(cursor, edge.child);
    }
    requireRecords(cursor, terminalCount, kTerminalBytes);
    terminals_.resize(terminalCount);
    // The header does not state how many bag references follow; the number is the sum over the
    // terminals, taken in 64 bits so that many terminals cannot wrap it.
    std::uint64_t referenceCount = 0;
    for (Terminal& terminal : terminals_) {
        readChecked(cursor, terminal.firstBag);
        readChecked(cursor, terminal.bagCount);
        referenceCount += terminal.bagCount;
    }

    // The bag references are one block; a short block only shows in the reads
    // that follow it.
    if (cursor.holds(referenceCount, 4)) {
        bagReferences_.resize(referenceCount);
        // These reads need no check of their own, since holds has just shown that the bytes are
        // there.
        for (std::uint32_t& reference : bagReferences_) cursor.read(reference);
    } else {
        // Asks for more than can be left, which marks the cursor as failed. The letter bags then
        // report a truncated file, or, if there are none, the test after the letter pool refuses
        // it.
        cursor.take(static_cast<std::size_t>(-1));
    }

    requireRecords(cursor, letterBagCount, kLetterBagBytes);
    bags_.resize(letterBagCount);
    for (LetterBag& bag : bags_) {
        readChecked(cursor, bag.letterOffset);
        readChecked(cursor, bag.letterCount);
    }

    const auto pool = cursor.take(letterBytes);
    // Node 0 is the root from which encode starts, so a model without nodes is refused.
    if (cursor.failed() || nodeCount == 0) fail("invalid contextual transliteration model payload");
    letters_.assign(pool.begin(), pool.end());

    for (const Node& node : nodes_) {
        // A first edge of 4294967295 with 2 children wraps to 1, which would pass the first test
        // but not the second.
        const std::uint32_t edgeEnd = node.firstEdge + std::uint32_t{node.childCount};
        // The sum is taken in 32 bits; a wrapped sum is caught by also
        // requiring the first edge itself to lie within the edges.
        if (edgeEnd > edgeCount || node.firstEdge > edgeCount ||
            (node.terminal != kNone && node.terminal >= terminalCount))
            fail("contextual transliteration node is out of bounds");
    }
    for (const Edge& edge : edges_)
        if (edge.child >= nodeCount) fail("contextual transliteration edge is out of bounds");
    for (const Terminal& terminal : terminals_) {
        const std::uint64_t end = std::uint64_t{terminal.firstBag} + terminal.bagCount;
        if (end > referenceCount) fail("contextual transliteration terminal is out of bounds");
    }
    for (const std::uint32_t reference : bagReferences_)
        if (reference >= letterBagCount) fail("contextual transliteration bag reference is out of bounds");
    for (const LetterBag& bag : bags_) {
        const std::uint64_t end = std::uint64_t{bag.letterOffset} + bag.letterCount;
        // copyMatch copies letterCount letters into a position without testing the number again,
        // so the limit has to be enforced here.
        if (bag.letterCount > kMaxLetters || end > letterBytes)
            fail("contextual transliteration letter bag is out of bounds");
    }
    if (std::any_of(letters_.begin(), letters_.end(), [](std::uint8_t id) { return id > kLastLetterId; }))
        fail("contextual transliteration contains a non-Latin letter ID");

    fileBytes_ = data.size();
}

// Finds the edge by binary search, so the edges of a node must stand in ascending order of code
// point. kNone means that the node has no such child.
std::uint32_t ContextualTransliterator::child(std::uint32_t node, std::uint32_t codePoint) const {
    if (node >= nodes_.size()) return kNone;
    const Node& n = nodes_[node];
    const auto first = edges_.begin() + n.firstEdge;
    const auto last = first + n.childCount;
    const auto it = std::lower_bound(first, last, codePoint,
                                     [](const Edge& edge, std::uint32_t c) { return edge.codePoint < c; });
    if (it == last || it->codePoint != codePoint) return kNone;
    return it->child;
}

void ContextualTransliterator::copyMatch(std::uint32_t terminal, std::size_t start, std::size_t length,
                                         std::vector<ContextualPosition>& positions) const {
    // The start is tested before the subtraction, which would wrap if start lay beyond the end.
    if (terminal >= terminals_.size() || start > positions.size() || length > positions.size() - start)
        throw std::invalid_argument("contextual match lies outside its positions");
    const Terminal& t = terminals_[terminal];
    // A terminal must bring one bag for each code point matched. A match of length 3 at position 5
    // fills positions 5 to 7 with offsets 0 to 2, each with match length 3.
    if (t.bagCount != length)
        throw std::runtime_error("contextual terminal does not preserve source positions");
    for (std::size_t k = 0; k < length; ++k) {
        const LetterBag& bag = bags_[bagReferences_[t.firstBag + k]];
        ContextualPosition& position = positions[start + k];
        position = ContextualPosition{};
        std::copy_n(letters_.begin() + bag.letterOffset, bag.letterCount, position.letters.begin());
        position.letterCount = static_cast<std::uint8_t>(bag.letterCount);
        position.matchOffset = static_cast<std::uint8_t>(k);
        position.matchLength = static_cast<std::uint8_t>(length);
    }
}

// Goes from left to right and takes the longest match at each point, so matches do not overlap.
// With entries for AB and ABCD, the text ABCX matches AB, and the search goes on at C. Positions
// without a match keep their default value, and empty input gives empty positions.
void ContextualTransliterator::encode(std::span<const std::uint32_t> s,
                                      std::vector<ContextualPosition>& positions) const {
    positions.assign(s.size(), ContextualPosition{});
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t windowEnd = std::min(i + kMaxWordLength, s.size());
        std::uint32_t node = 0;
        std::size_t c = i;
        std::uint32_t match = kNone;
        std::size_t matchEnd = i;
        while (true) {
            node = child(node, s[c]);
            if (node == kNone) break;
            ++c;
            const std::uint32_t terminal = nodes_[node].terminal;
            // A longer match overwrites a shorter one, while walking on without reaching another
            // terminal keeps the last one found.
            if (terminal != kNone) {
                match = terminal;
                matchEnd = c;
            }
            // Tested after the step, so that s[c] is not read past the window or the end of the
            // text.
            if (c >= windowEnd) break;
        }
        if (match == kNone) {
            ++i;
            continue;
        }
        copyMatch(match, i, matchEnd - i, positions);
        i = matchEnd;
    }
}

std::uint64_t ContextualTransliterator::runtimeTableBytes() const {
    // Counts capacity, not size, so reserved but unused room is included. The factors are bytes
    // per record in memory and must follow any change to the record types.
    return 12 * nodes_.capacity() + 8 * edges_.capacity() + 8 * terminals_.capacity() +
           4 * bagReferences_.capacity() + 8 * bags_.capacity() + letters_.capacity();
}

}  // namespace quorvanite::model::preprocessing
