// Records cross into JavaScript packed: a stream of numbers and a stream of
// texts, each text followed by a NUL (names cannot hold one, so no text
// does). lib/records.js reads them back into plain objects in the same order.
// Two values per call instead of dozens per record, and the packing needs no
// JavaScript, so a batch packs on its worker thread.
#pragma once

#include <string>
#include <vector>

#include <napi.h>

#include <quorvanite/quorvanite.h>

namespace quorvanite_node {

class RecordPacker {
public:
    // How the library counts origin offsets: into the name after trimming its
    // whitespace (rp_parse), or into the text as given (rp_parse_path).
    enum class Offsets { kTrimmed, kAsGiven };

    // Copies everything out of the result (which may be freed afterwards).
    // text is the UTF-8 text that was parsed: origins' byte offsets become
    // UTF-16 indexes of that text, as JavaScript counts.
    void add(const rp_result* result, const std::string& text, bool withOrigins, Offsets offsets = Offsets::kTrimmed);

    // [Float64Array numbers, string texts]
    Napi::Array take(Napi::Env env);

private:
    void number(double value) { numbers_.push_back(value); }
    void text(const char* value);
    void origins(const rp_result* result, const std::string& name, Offsets offsets);

    std::vector<double> numbers_;
    std::string texts_;
};

}  // namespace quorvanite_node
