/*
 * Loads a trie of words from a binary file and uses it to give each covered character of a text
 * its Latin letters. The constructor checks the counts and cross-references in the file once; the
 * record accessors then decode straight from the raw bytes with no bounds checks, so they depend
 * on those checks having passed. encode walks the trie from node 0, keeps the longest word at each
 * place and hands it to copyMatch, which follows terminal, bag reference and letter bag down to
 * the letters. The table pointers lead into the bytes held by file_, so those must stay in place
 * while the object is used.
 */
#include "preprocessing/transliterator.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "preprocessing/model_file.hpp"

namespace quorvanite::model::preprocessing {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'R', 'C', 'T', 'X', 'T', 'R', '1', 0};
// Record sizes as packed in the file, not sizeof the structs: a node is 4 + 2 + 4 = 10 bytes here,
// while the struct Node may be padded to a multiple of 4.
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

// Built byte by byte because packed records need not be aligned, and so that the result does not
// depend on the host's byte order. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}
std::uint16_t littleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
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
    // A read error leaves the bytes read so far, which then fail the checks
    // below just as a short file does.
    if (readWholeFile(path, file_) == FileReadStatus::cannotOpen)
        throw std::runtime_error("cannot open contextual transliteration model " + path.native());
    // The order of the reads below is the file's layout: magic, version, five counts, nodes,
    // edges, terminals, bag references, letter bags, letters.
    ByteCursor cursor(file_.bytes());

    const auto magic = cursor.take(kMagic.size());
    // The size has to be compared as well: std::equal over an empty span is true, so a file too
    // short for the magic could otherwise pass.
    if (magic.size() != kMagic.size() || !std::equal(magic.begin(), magic.end(), kMagic.begin()))
        fail("invalid contextual transliteration model magic");
    std::uint32_t version = 0;
    readChecked(cursor, version);
    if (version != 1) fail("unsupported contextual transliteration model version");

    std::uint32_t letterBytes = 0;
    readChecked(cursor, nodeCount_);
    readChecked(cursor, edgeCount_);
    readChecked(cursor, terminalCount_);
    readChecked(cursor, letterBagCount_);
    readChecked(cursor, letterBytes);

    requireRecords(cursor, nodeCount_, kNodeBytes);
    nodes_ = cursor.take(nodeCount_ * kNodeBytes).data();
    requireRecords(cursor, edgeCount_, kEdgeBytes);
    edges_ = cursor.take(edgeCount_ * kEdgeBytes).data();
    requireRecords(cursor, terminalCount_, kTerminalBytes);
    terminals_ = cursor.take(terminalCount_ * kTerminalBytes).data();
    // The file stores no count for the bag references; it is the sum of the terminals' bag counts.
    // Terminals with 2, 3 and 1 bags mean 6 references, or 24 bytes. This needs terminals_ to be
    // set already.
    std::uint64_t referenceCount = 0;
    for (std::uint32_t t = 0; t < terminalCount_; ++t) referenceCount += terminal(t).bagCount;

    // The bag references are one block; a short block only shows in the reads
    // that follow it.
    if (cursor.holds(referenceCount, 4))
        bagReferences_ = cursor.take(static_cast<std::size_t>(referenceCount) * 4).data();
    else
        cursor.take(static_cast<std::size_t>(-1));

    requireRecords(cursor, letterBagCount_, kLetterBagBytes);
    bags_ = cursor.take(letterBagCount_ * kLetterBagBytes).data();

    letters_ = cursor.take(letterBytes);
    // Catches the takes that had no check of their own, such as the letters. Node 0 is the root
    // where encode starts, so an empty trie is refused.
    if (cursor.failed() || nodeCount_ == 0) fail("invalid contextual transliteration model payload");

    for (std::uint32_t n = 0; n < nodeCount_; ++n) {
        const Node record = node(n);
        // With 100 edges, a first edge of 0xFFFFFFFF and 2 children wrap to an end of 1, which
        // passes the first comparison but fails the second.
        const std::uint32_t edgeEnd = record.firstEdge + std::uint32_t{record.childCount};
        // The sum is taken in 32 bits; a wrapped sum is caught by also
        // requiring the first edge itself to lie within the edges.
        if (edgeEnd > edgeCount_ || record.firstEdge > edgeCount_ ||
            (record.terminal != kNone && record.terminal >= terminalCount_))
            fail("contextual transliteration node is out of bounds");
    }
    for (std::uint32_t e = 0; e < edgeCount_; ++e)
        if (edgeChild(e) >= nodeCount_) fail("contextual transliteration edge is out of bounds");
    for (std::uint32_t t = 0; t < terminalCount_; ++t) {
        const Terminal record = terminal(t);
        // Summed in 64 bits, so this end cannot wrap and one comparison is enough.
        const std::uint64_t end = std::uint64_t{record.firstBag} + record.bagCount;
        if (end > referenceCount) fail("contextual transliteration terminal is out of bounds");
    }
    for (std::uint64_t r = 0; r < referenceCount; ++r)
        if (bagReference(static_cast<std::uint32_t>(r)) >= letterBagCount_)
            fail("contextual transliteration bag reference is out of bounds");
    for (std::uint32_t b = 0; b < letterBagCount_; ++b) {
        // The limit on letterCount matches the 12 slots of ContextualPosition::letters, and
        // copyMatch relies on it when it copies without a check.
        const LetterBag record = bag(b);
        const std::uint64_t end = std::uint64_t{record.letterOffset} + record.letterCount;
        if (record.letterCount > kMaxLetters || end > letterBytes)
            fail("contextual transliteration letter bag is out of bounds");
    }
    if (std::any_of(letters_.begin(), letters_.end(), [](std::uint8_t id) { return id > kLastLetterId; }))
        fail("contextual transliteration contains a non-Latin letter ID");

    fileBytes_ = file_.size();
}

// The index must be below nodeCount_. The file order is first edge, child count at byte 4,
// terminal at byte 6, whereas the struct has the child count last, hence the swapped reads.
ContextualTransliterator::Node ContextualTransliterator::node(std::uint32_t index) const {
    const std::uint8_t* record = nodes_ + std::size_t{index} * kNodeBytes;
    return Node{littleEndian32(record), littleEndian32(record + 6), littleEndian16(record + 4)};
}

std::uint32_t ContextualTransliterator::edgeCodePoint(std::uint32_t index) const {
    return littleEndian32(edges_ + std::size_t{index} * kEdgeBytes);
}

// An edge is its code point in bytes 0 to 3, then the index of the node it leads to in bytes 4 to
// 7.
std::uint32_t ContextualTransliterator::edgeChild(std::uint32_t index) const {
    return littleEndian32(edges_ + std::size_t{index} * kEdgeBytes + 4);
}

ContextualTransliterator::Terminal ContextualTransliterator::terminal(std::uint32_t index) const {
    const std::uint8_t* record = terminals_ + std::size_t{index} * kTerminalBytes;
    return Terminal{littleEndian32(record), littleEndian16(record + 4)};
}

std::uint32_t ContextualTransliterator::bagReference(std::uint32_t index) const {
    return littleEndian32(bagReferences_ + std::size_t{index} * 4);
}

ContextualTransliterator::LetterBag ContextualTransliterator::bag(std::uint32_t index) const {
    const std::uint8_t* record = bags_ + std::size_t{index} * kLetterBagBytes;
    return LetterBag{littleEndian32(record), littleEndian16(record + 4)};
}

// Binary search among the node's edges, which must be in ascending code point order. Returns kNone
// when no edge matches or the node is out of range, which includes kNone itself. Seeking 30 among
// 10, 20, 30 compares 20 first, skips two edges, then settles on the third.
std::uint32_t ContextualTransliterator::child(std::uint32_t node, std::uint32_t codePoint) const {
    if (node >= nodeCount_) return kNone;
    const Node n = this->node(node);
    // The first edge whose code point is not below the one sought.
    std::uint32_t first = n.firstEdge;
    std::uint32_t count = n.childCount;
    while (count > 0) {
        const std::uint32_t half = count / 2;
        if (edgeCodePoint(first + half) < codePoint) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // The end test must come first: one past this node's edges may be another node's edge or the
    // end of the table. It also covers a node without children.
    if (first == n.firstEdge + n.childCount || edgeCodePoint(first) != codePoint) return kNone;
    return edgeChild(first);
}

// Writes one letter bag per source character, bag k of the terminal going to positions[start + k].
// Both checks throw before anything is written.
void ContextualTransliterator::copyMatch(std::uint32_t terminal, std::size_t start, std::size_t length,
                                         std::vector<ContextualPosition>& positions) const {
    // Written as a subtraction so that start + length cannot overflow; testing start first keeps
    // the subtraction from wrapping.
    if (terminal >= terminalCount_ || start > positions.size() || length > positions.size() - start)
        throw std::invalid_argument("contextual match lies outside its positions");
    const Terminal t = this->terminal(terminal);
    // A word of 3 characters needs exactly 3 bags, or letters could not be assigned to their
    // characters.
    if (t.bagCount != length)
        throw std::runtime_error("contextual terminal does not preserve source positions");
    for (std::size_t k = 0; k < length; ++k) {
        const LetterBag letters = bag(bagReference(t.firstBag + static_cast<std::uint32_t>(k)));
        ContextualPosition& position = positions[start + k];
        // Clears what an earlier match may have left in the slots past the new letterCount.
        position = ContextualPosition{};
        std::copy_n(letters_.begin() + letters.letterOffset, letters.letterCount, position.letters.begin());
        position.letterCount = static_cast<std::uint8_t>(letters.letterCount);
        position.matchOffset = static_cast<std::uint8_t>(k);
        position.matchLength = static_cast<std::uint8_t>(length);
    }
}

// Greedy, left to right: matches do not overlap, and characters outside a word keep the default
// position with matchLength 0.
void ContextualTransliterator::encode(std::span<const std::uint32_t> s,
                                      std::vector<ContextualPosition>& positions) const {
    positions.assign(s.size(), ContextualPosition{});
    std::size_t i = 0;
    while (i < s.size()) {
        // Limits the walk to 12 characters. The end lies beyond i, so the first s[c] is in range.
        const std::size_t windowEnd = std::min(i + kMaxWordLength, s.size());
        std::uint32_t node = 0;
        std::size_t c = i;
        std::uint32_t match = kNone;
        std::size_t matchEnd = i;
        while (true) {
            node = child(node, s[c]);
            if (node == kNone) break;
            ++c;
            const std::uint32_t terminal = this->node(node).terminal;
            // Remembers the longest word so far while the walk goes on. If words of 2 and 4
            // characters share a path and the text leaves it after 3, the 2-character word is
            // taken and the search resumes at i + 2.
            if (terminal != kNone) {
                match = terminal;
                matchEnd = c;
            }
            if (c >= windowEnd) break;
        }
        if (match == kNone) {
            ++i;
            continue;
        }
        copyMatch(match, i, matchEnd - i, positions);
        // matchEnd is past i here, since a match is recorded only after c has moved, so the loop
        // advances.
        i = matchEnd;
    }
}

// The tables are the file's bytes, read in place.
std::uint64_t ContextualTransliterator::runtimeTableBytes() const {
    return file_.size();
}

}  // namespace quorvanite::model::preprocessing
