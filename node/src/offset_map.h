// UTF-16 indexes, as JavaScript counts, of the library's byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvanite_node {

// UTF-16 index of every byte offset into name, past the whitespace the
// library trims from its front when the offsets count from there.
class OffsetMap {
public:
    OffsetMap(const std::string& name, bool trimmed) : units_(name.size() + 1, 0) {
        uint32_t units = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            units_[i] = units;
            const auto byte = static_cast<unsigned char>(name[i]);
            if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
        }
        units_[name.size()] = units;
        while (trimmed && lead_ < name.size() && (name[lead_] == ' ' || (name[lead_] >= '\t' && name[lead_] <= '\r')))
            ++lead_;
    }

    // -1 stays -1 (verdicts have no span).
    int32_t operator()(int32_t byteOffset) const {
        if (byteOffset < 0) return -1;
        const size_t index = lead_ + static_cast<size_t>(byteOffset);
        return static_cast<int32_t>(index < units_.size() ? units_[index] : units_.back());
    }

private:
    std::vector<uint32_t> units_;
    size_t lead_ = 0;
};

}  // namespace quorvanite_node
