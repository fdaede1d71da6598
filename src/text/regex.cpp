#include "quorvanite/text/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace quorvanite::text {

namespace {

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// PCRE2 rejects a null subject pointer even for length 0, which an empty
// string_view may carry.
constexpr char kEmptySubject[] = "";

// Bounds on one match, so that a pattern that backtracks badly on a long
// hostile subject stops early instead of stalling the parse. Far above what
// any release name needs; a match that reaches a limit counts as no match.
constexpr uint32_t kMatchLimit = 100000;  // backtracking steps (interpreter and JIT)
constexpr uint32_t kDepthLimit = 1000;    // nested backtracking frames (interpreter only)
constexpr uint32_t kHeapLimitKib = 1024;  // the interpreter's frame memory

struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// Shared by every match: PCRE2 only reads a match context.
pcre2_match_context* boundedMatchContext() {
    static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> context = [] {
        std::unique_ptr<pcre2_match_context, MatchContextDeleter> made(pcre2_match_context_create(nullptr));
        if (!made) throw std::bad_alloc();
        pcre2_set_match_limit(made.get(), kMatchLimit);
        pcre2_set_depth_limit(made.get(), kDepthLimit);
        pcre2_set_heap_limit(made.get(), kHeapLimitKib);
        return made;
    }();
    return context.get();
}

// True when every byte is below 0x80. Such a subject is valid UTF-8 with no
// character boundary to miss, so PCRE2 may skip its own check, which costs
// more than this scan on every match of a short name.
bool isAscii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) return false;
    }
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0x80u) != 0) return false;
    return true;
}

}  // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    bool jitted = false;  // JIT compilation succeeded

    ~Impl() { pcre2_code_free(code); }

    // Blocks per thread, made on the thread's first match and reused after, so
    // that matching allocates nothing and needs no lock: one with room for
    // every group, one for group 0 alone, which a test for any match fills
    // with less copying.
    template <int kGroups>
    static pcre2_match_data* threadMatchData() {
        thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data;
        if (!data) {
            data.reset(pcre2_match_data_create(kGroups, nullptr));
            if (!data) throw std::bad_alloc();
        }
        return data.get();
    }

    // PCRE2's return code: the groups set plus one, 0 when `data` is too
    // small for them all, negative for no match or an error.
    int run(std::string_view subject, std::size_t start, pcre2_match_data* data) const {
        const char* bytes = subject.data() != nullptr ? subject.data() : kEmptySubject;
        // An ASCII subject goes straight to the JIT code: pcre2_match would only
        // add its checks of the arguments (made by the callers) and of UTF-8 (not
        // needed).
        const bool ascii = isAscii(subject);
        const auto* const units = reinterpret_cast<PCRE2_SPTR>(bytes);
        return ascii && jitted
                   ? pcre2_jit_match(code, units, subject.size(), start, 0, data, boundedMatchContext())
                   : pcre2_match(code, units, subject.size(), start, ascii ? PCRE2_NO_UTF_CHECK : 0, data,
                                 boundedMatchContext());
    }
};

Regex::Regex(std::string_view pattern, RegexOptions options) : impl_(std::make_unique<Impl>()) {
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options.caseInsensitive != 0) flags |= PCRE2_CASELESS;

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    impl_->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.empty() ? kEmptySubject : pattern.data()),
                      pattern.size(), flags, &errorCode, &errorOffset, nullptr);
    if (impl_->code == nullptr) {
        PCRE2_UCHAR buffer[256];
        if (pcre2_get_error_message(errorCode, buffer, sizeof buffer) < 0) buffer[0] = 0;
        throw std::invalid_argument(
            "quorvanite regex: " + std::string(reinterpret_cast<const char*>(buffer)) + " at offset " +
            std::to_string(errorOffset) + " in: " + std::string(pattern));
    }
    // Without JIT support (or on a JIT failure) matching runs in the interpreter.
    impl_->jitted = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
}

Regex::Regex(std::string_view pattern, bool caseInsensitive)
    : Regex(pattern, RegexOptions{static_cast<std::uint8_t>(caseInsensitive ? 1 : 0)}) {}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Match Regex::match(std::string_view subject, std::size_t start) const {
    Match result;
    result.subject = subject;
    // A moved-from Regex has no code: it matches nothing rather than crashing.
    if (start > subject.size() || !impl_) return result;

    pcre2_match_data* data = Impl::threadMatchData<Match::kMaxGroups>();
    const int rc = impl_->run(subject, start, data);
    // No match, or a limit reached (PCRE2_ERROR_MATCHLIMIT, _DEPTHLIMIT,
    // _HEAPLIMIT): either way nothing matched.
    if (rc < 0) return result;

    result.matched = true;
    result.count = rc == 0 ? Match::kMaxGroups : rc;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (int group = 0; group < result.count; ++group) {
        result.offsets[static_cast<std::size_t>(group)] = {ovector[2 * group], ovector[2 * group + 1]};
    }
    return result;
}

bool Regex::matches(std::string_view subject, std::size_t start) const {
    if (start > subject.size() || !impl_) return false;
    // Return code 0 (groups beyond group 0 set) is a match as well.
    return impl_->run(subject, start, Impl::threadMatchData<1>()) >= 0;
}

}  // namespace quorvanite::text
