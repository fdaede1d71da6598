// A JSON writer that appends compact JSON straight to a string, in the order
// it is called, and writes exactly what nlohmann::ordered_json's
// dump(-1, ' ', false, replace) writes for the same values: strings escaped
// the same way (bytes that are not UTF-8 become U+FFFD), floats in the same
// shortest form. It builds no tree and allocates nothing beyond the output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvanite::cli {

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);

// Appends `value` as nlohmann writes a double: the shortest decimal that
// reads back as the same double, "1.0" for whole numbers, "null" for NaN
// and infinities.
void appendJsonDouble(std::string& out, double value);

class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The key of the next value in an object: a plain ASCII name that needs no
    // escaping (the tool's keys are all such literals).
    void key(std::string_view name) {
        // One step: the comma, the quoted name and the colon.
        const std::size_t at = out_.size();
        const std::size_t comma = pendingComma_ ? 1 : 0;
        out_.resize(at + comma + name.size() + 3);
        char* write = out_.data() + at;
        if (comma != 0) *write++ = ',';
        *write++ = '"';
        name.copy(write, name.size());
        write[name.size()] = '"';
        write[name.size() + 1] = ':';
        pendingComma_ = false;
    }

    void string(std::string_view text) {
        separate();
        appendJsonString(out_, text);
    }
    void integer(std::int64_t value);
    void boolean(bool value) {
        separate();
        out_ += value ? "true" : "false";
    }
    // The float as the shortest decimal that reads back as the same float
    // (0.98f is 0.98, not 0.9800000190734863); NaN and infinities are null.
    void decimal(float value);

  private:
    void separate() {
        if (pendingComma_) out_ += ',';
        pendingComma_ = true;
    }
    void open(char bracket) {
        separate();
        out_ += bracket;
        pendingComma_ = false;
    }
    void close(char bracket) {
        out_ += bracket;
        pendingComma_ = true;
    }

    std::string& out_;
    bool pendingComma_ = false;  // a value came before in the open object or array
};

}  // namespace quorvanite::cli
