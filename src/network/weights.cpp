/*
 * Turns an artifact file into an immutable store of named tensors. The whole file is read into one
 * buffer, the magic and version are checked, the directory is parsed into records, and only then
 * is each payload copied into a tensor that no longer needs the buffer. A failed check throws
 * std::runtime_error, so a caller gets a complete store or none. Lookups afterwards go through the
 * shared store; a default-constructed object has no store and acts as an empty one.
 */
#include "network/weights.hpp"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace quorvanite::model {

namespace {

constexpr std::uint32_t kVersion = 3;
constexpr char kMagic[8] = {'R', 'P', 'S', 'E', 'G', '2', 0, 0};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error("segmenter weights: " + message);
}

[[noreturn]] void failPastEnd() {
    fail("payload runs past the end of the file");
}

// Reads little-endian fields from the file image; every read is bounds-checked
// first, so a damaged directory can never reach past the buffer.
class Reader {
  public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    void seek(std::size_t position) { position_ = position; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(little(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }

    std::string bytes(std::size_t length) {
        need(length);
        std::string out(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return out;
    }

  private:
    void need(std::size_t length) const {
        // The position is compared first because the subtraction is unsigned: with 10 bytes and
        // position 12, 10 - 12 would wrap to a huge number and let the read through.
        if (position_ > bytes_.size() || bytes_.size() - position_ < length) failPastEnd();
    }

    std::uint64_t little(std::size_t length) {
        need(length);
        std::uint64_t value = 0;
        // Byte i lands at bit 8 * i, so the bytes 3, 1 read as 3 + 256 = 259. Widening comes
        // before the shift, since a byte of 0x80 or more shifted by 24 as an int would reach the
        // sign bit.
        for (std::size_t i = 0; i < length; ++i)
            value |= static_cast<std::uint64_t>(bytes_[position_ + i]) << (8 * i);
        position_ += length;
        return value;
    }

    const std::vector<unsigned char>& bytes_;
    std::size_t position_ = 0;
};

struct Record {
    std::string name;
    std::vector<std::uint32_t> dims;
    std::uint8_t dtype = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataBytes = 0;
    std::uint32_t scaleOffset = 0;
    std::uint32_t scaleBytes = 0;
};

std::vector<unsigned char> readWholeFile(const std::string& path) {
    // A directory opens as a stream here but reports a meaningless size at
    // its end; it is refused like any other path that is not a readable file.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) fail("cannot open " + path);
    // Opening at the end lets tellg give the size; the seek back to the start must come before the
    // read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) fail("cannot open " + path);
    const std::streamoff size = file.tellg();
    if (size < 0) fail("short read from " + path);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size), 0);
    file.seekg(0, std::ios::beg);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!file || file.gcount() != size) fail("short read from " + path);
    return bytes;
}

// A payload's bytes, located at payload_base + offset (wrapping at 2^32 like
// the writer's 32-bit arithmetic).
const unsigned char* payload(const std::vector<unsigned char>& bytes, std::uint32_t base,
                             std::uint32_t offset, std::uint64_t length) {
    // The sum is cut to 32 bits before it is widened, so base 100 with offset 4294967280 starts at
    // 84. The bounds check then works on the wrapped start.
    const std::uint64_t start = static_cast<std::uint32_t>(base + offset);
    if (start > bytes.size() || bytes.size() - start < length) failPastEnd();
    return bytes.data() + start;
}

template <typename T>
std::vector<T> copyLittleEndian(const unsigned char* source, std::uint64_t count) {
    // A raw copy yields the right floats only on a little-endian host, so a build for any other
    // byte order stops here.
    static_assert(std::endian::native == std::endian::little);
    std::vector<T> out(static_cast<std::size_t>(count));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) std::memcpy(out.data(), source, static_cast<std::size_t>(count) * sizeof(T));
    return out;
}

Tensor buildTensor(const std::vector<unsigned char>& bytes, std::uint32_t base, const Record& record) {
    Tensor tensor;
    tensor.shape.assign(record.dims.begin(), record.dims.end());
    const std::int64_t n = tensor.count();
    const std::uint64_t count = static_cast<std::uint64_t>(n);
    switch (record.dtype) {
        case 0: {
            // The limit keeps 4 * count from wrapping. A shape of 2^31 by 2^31 has 2^62 elements,
            // and four times that is 0 in 64 bits, which would match an empty payload.
            if (count > std::numeric_limits<std::uint32_t>::max() / 4 || record.dataBytes != 4 * count)
                fail(record.name + " float payload does not match its shape");
            tensor.values =
                copyLittleEndian<float>(payload(bytes, base, record.dataOffset, record.dataBytes), count);
            break;
        }
        case 1: {
            // Each row has one float scale, so a 3 by 8 entry needs 24 data bytes and 12 scale
            // bytes.
            const std::uint64_t rows = record.dims.empty() ? 0 : record.dims[0];
            if (record.dataBytes != count || record.scaleBytes != 4 * rows)
                fail(record.name + " int8 payload does not match its shape");
            tensor.quantised = copyLittleEndian<std::int8_t>(
                payload(bytes, base, record.dataOffset, record.dataBytes), count);
            tensor.scales =
                copyLittleEndian<float>(payload(bytes, base, record.scaleOffset, record.scaleBytes), rows);
            break;
        }
        case 2: {
            // The record's byte length alone sets the size of the text, and zero bytes inside it
            // are kept.
            const unsigned char* text = payload(bytes, base, record.dataOffset, record.dataBytes);
            tensor.text.assign(reinterpret_cast<const char*>(text), record.dataBytes);
            break;
        }
        default:
            fail(record.name + " has unknown dtype " + std::to_string(record.dtype));
    }
    return tensor;
}

}  // namespace

std::int64_t Tensor::count() const {
    // Rank 0 counts as no elements rather than one, so a float entry without dimensions must have
    // an empty payload.
    if (shape.empty()) return 0;
    std::int64_t product = 1;
    for (std::int64_t dim : shape) {
        if (__builtin_mul_overflow(product, dim, &product)) return std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

std::int64_t Tensor::rowWidth() const {
    // Guards the division; a 3 by 8 shape gives 24 / 3 = 8.
    if (shape.empty() || shape[0] <= 0) return 0;
    return count() / shape[0];
}

Weights Weights::load(const std::string& path) {
    const std::vector<unsigned char> bytes = readWholeFile(path);

    // The size is tested first, since memcmp would read past the end of a shorter file.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        fail(path + " is not an RPSEG2 artifact");

    Reader reader(bytes);
    reader.seek(sizeof kMagic);
    const std::uint32_t version = reader.u32();
    if (version != kVersion)
        fail("version " + std::to_string(version) + " in " + path + ", this reader needs " +
             std::to_string(kVersion) + "; re-export with training/export_segmenter_weights.py");

    // The whole directory is read before any payload, so a damaged directory
    // is reported as such rather than as a bad entry.
    const std::uint32_t tensorCount = reader.u32();
    std::vector<Record> records;
    // Records are added one at a time, so a damaged count runs into the reader's bounds check
    // instead of driving a huge reservation.
    for (std::uint32_t i = 0; i < tensorCount; ++i) {
        Record record;
        const std::uint16_t nameLength = reader.u16();
        record.name = reader.bytes(nameLength);
        const std::uint8_t rank = reader.u8();
        record.dims.reserve(rank);
        for (std::uint8_t d = 0; d < rank; ++d) record.dims.push_back(reader.u32());
        record.dtype = reader.u8();
        record.dataOffset = reader.u32();
        record.dataBytes = reader.u32();
        record.scaleOffset = reader.u32();
        record.scaleBytes = reader.u32();
        records.push_back(std::move(record));
    }
    // The base follows the last record, so no payload can be located before the directory has been
    // read to its end.
    const std::uint32_t payloadBase = reader.u32();

    auto storage = std::make_shared<Storage>();
    storage->names.reserve(records.size());
    for (const Record& record : records) {
        Tensor tensor = buildTensor(bytes, payloadBase, record);
        storage->names.push_back(record.name);
        // Names must be unique, or the name list would hold more entries than the map. The name
        // pushed just above does no harm, as the throw discards the whole store.
        if (storage->tensors.contains(record.name)) fail("duplicate tensor " + record.name);
        storage->tensors.emplace(record.name, std::move(tensor));
    }
    return Weights(std::move(storage));
}

bool Weights::has(std::string_view name) const {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    return storage_ && storage_->tensors.find(name) != storage_->tensors.end();
}

const std::vector<std::string>& Weights::names() const {
    // Gives the returned reference something lasting to point at when there is no store.
    static const std::vector<std::string> none;
    return storage_ ? storage_->names : none;
}

// The reference points into the shared store and stays valid while some copy of this object still
// holds it.
const Tensor& Weights::tensor(std::string_view name) const {
    if (storage_) {
        auto found = storage_->tensors.find(name);
        if (found != storage_->tensors.end()) return found->second;
    }
    fail("tensor " + std::string(name) + " is missing");
}

const std::string& Weights::text(std::string_view name) const {
    // The kind is not checked: an entry without text gives an empty string, while a missing name
    // throws.
    return tensor(name).text;
}

float Weights::scalar(std::string_view name) const {
    const Tensor& entry = tensor(name);
    // Entries of int8 or text kind have no float values and fail here; a longer float entry gives
    // its first element.
    if (entry.values.empty()) fail(std::string(name) + " is not a scalar");
    return entry.values.front();
}

}  // namespace quorvanite::model
