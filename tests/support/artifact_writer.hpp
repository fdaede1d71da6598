// Writes RPSEG2 weight artifacts of any shape for tests: entries are added
// with their payloads, and every header field can be overridden to build
// damaged files.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvanite::test {

// One tensor or text of the artifact. dtype decides which of values, quantised and text becomes
// the data payload, while scales are written for any dtype. Nothing checks dims against the
// payload, so a test can make them disagree on purpose.
struct ArtifactEntry {
    std::string name;
    std::vector<std::uint32_t> dims;
    std::uint8_t dtype = 0;  // 0 float32, 1 int8 with row scales, 2 text
    std::vector<float> values;
    std::vector<std::int8_t> quantised;
    std::vector<float> scales;
    std::string text;
    // Overrides of the directory fields, for damaged artifacts.
    std::optional<std::uint32_t> dataBytes;
    // Like the other overrides, this changes only the number in the directory; the payload bytes
    // and the offsets of later entries stay as they are.
    std::optional<std::uint32_t> scaleBytes;
    std::optional<std::uint32_t> dataOffset;
};

// Collects entries and serialises them in insertion order: magic, version, count, one directory
// record per entry, the payload base, then the payloads. Entries and header fields stay editable
// until bytes() or write() is called, and both can be called again after further edits.
class ArtifactWriter {
  public:
    std::uint32_t version = 3;
    std::optional<std::uint32_t> tensorCount;  // defaults to the number of entries
    // payload_base is written as (true base + baseShift) and every offset as
    // (offset - baseShift), so readers must add them modulo 2^32.
    std::uint32_t baseShift = 0;

    ArtifactEntry& addFloat(std::string name, std::vector<std::uint32_t> dims, std::vector<float> values) {
        ArtifactEntry entry;
        entry.name = std::move(name);
        entry.dims = std::move(dims);
        entry.values = std::move(values);
        return add(std::move(entry));
    }

    ArtifactEntry& addScalar(std::string name, float value) {
        return addFloat(std::move(name), {1}, {value});
    }

    ArtifactEntry& addInt8(std::string name, std::vector<std::uint32_t> dims,
                           std::vector<std::int8_t> quantised, std::vector<float> scales) {
        ArtifactEntry entry;
        entry.name = std::move(name);
        entry.dims = std::move(dims);
        entry.dtype = 1;
        entry.quantised = std::move(quantised);
        entry.scales = std::move(scales);
        return add(std::move(entry));
    }

    ArtifactEntry& addText(std::string name, std::string text) {
        ArtifactEntry entry;
        entry.name = std::move(name);
        // The size must be read before text is moved into the entry below.
        entry.dims = {static_cast<std::uint32_t>(text.size())};
        entry.dtype = 2;
        entry.text = std::move(text);
        return add(std::move(entry));
    }

    // The reference points into the entries vector, so use it before the next add or remove:
    // growth may move the elements, and erasing shifts them.
    ArtifactEntry& add(ArtifactEntry entry) {
        entries.push_back(std::move(entry));
        return entries.back();
    }

    // Gives the first entry of that name, or nullptr if there is none. The pointer has the same
    // short life as the reference from add.
    ArtifactEntry* find(const std::string& name) {
        for (ArtifactEntry& entry : entries)
            if (entry.name == name) return &entry;
        return nullptr;
    }

    // Removes only the first match and returns at once, since erase invalidates the iterator.
    // False means that nothing had this name.
    bool remove(const std::string& name) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->name == name) {
                entries.erase(it);
                return true;
            }
        }
        return false;
    }

    // Payloads are laid out first, because the directory that precedes them needs their offsets
    // and sizes.
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out;
        const char magic[8] = {'R', 'P', 'S', 'E', 'G', '2', 0, 0};
        appendRaw(out, magic, sizeof magic);
        put32(out, version);
        // An override changes the stated count only; every entry is still written.
        put32(out, tensorCount.value_or(static_cast<std::uint32_t>(entries.size())));

        // Payloads in entry order, data then scales, right after the base field.
        std::vector<unsigned char> payloads;
        struct Placement {
            std::uint32_t data, dataBytes, scales, scaleBytes;
        };
        std::vector<Placement> placements;
        for (const ArtifactEntry& entry : entries) {
            Placement place{};
            // Offsets count from the start of the payload block, without padding. An int8 entry
            // with 6 data bytes and 2 scales gets data 0 and 6 bytes, scales 6 and 8 bytes, and
            // the next entry starts at 14, so floats may lie unaligned.
            place.data = static_cast<std::uint32_t>(payloads.size());
            appendPayload(payloads, entry);
            place.dataBytes = static_cast<std::uint32_t>(payloads.size()) - place.data;
            place.scales = static_cast<std::uint32_t>(payloads.size());
            appendRaw(payloads, entry.scales.data(), entry.scales.size() * sizeof(float));
            place.scaleBytes = static_cast<std::uint32_t>(payloads.size()) - place.scales;
            placements.push_back(place);
        }

        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ArtifactEntry& entry = entries[i];
            const Placement& place = placements[i];
            // The length field has 16 bits and the rank below has 8, so names must stay under
            // 65536 bytes and ranks under 256.
            put16(out, static_cast<std::uint16_t>(entry.name.size()));
            appendRaw(out, entry.name.data(), entry.name.size());
            out.push_back(static_cast<unsigned char>(entry.dims.size()));
            for (std::uint32_t dim : entry.dims) put32(out, dim);
            out.push_back(entry.dtype);
            // Unsigned wraparound is intended: with a shift of 16, offset 0 is written as
            // 0xFFFFFFF0 and a base of 100 as 116, and their 32-bit sum is 100 again.
            put32(out, entry.dataOffset.value_or(place.data) - baseShift);
            put32(out, entry.dataBytes.value_or(place.dataBytes));
            put32(out, place.scales - baseShift);
            put32(out, entry.scaleBytes.value_or(place.scaleBytes));
        }
        // The 4 covers the base field itself, which stands between the directory and the payloads.
        const std::uint32_t base = static_cast<std::uint32_t>(out.size()) + 4;
        put32(out, base + baseShift);
        appendRaw(out, payloads.data(), payloads.size());
        return out;
    }

    void write(const std::string& path) const { writeBytes(path, bytes()); }

    static void writeBytes(const std::string& path, const std::vector<unsigned char>& data) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // A failed open also ends up here, since the stream is already in a failed state and the
        // write does nothing.
        if (!file) throw std::runtime_error("cannot write test artifact " + path);
    }

    std::vector<ArtifactEntry> entries;

  private:
    static void put16(std::vector<unsigned char>& out, std::uint16_t value) {
        out.push_back(static_cast<unsigned char>(value));
        out.push_back(static_cast<unsigned char>(value >> 8));
    }
    // Shifting fixes the byte order as little-endian on any host, whereas appendRaw copies floats
    // in the host's own order.
    static void put32(std::vector<unsigned char>& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    static void appendRaw(std::vector<unsigned char>& out, const void* data, std::size_t size) {
        // An empty vector may return a null data pointer, which must not reach memcpy.
        if (size == 0) return;
        const std::size_t at = out.size();
        out.resize(at + size);
        std::memcpy(out.data() + at, data, size);
    }
    static void appendPayload(std::vector<unsigned char>& out, const ArtifactEntry& entry) {
        if (entry.dtype == 1)
            appendRaw(out, entry.quantised.data(), entry.quantised.size());
        else if (entry.dtype == 2)
            appendRaw(out, entry.text.data(), entry.text.size());
        else
            appendRaw(out, entry.values.data(), entry.values.size() * sizeof(float));
    }
};

}  // namespace quorvanite::test
