// Edition spans (with the proper, repack, revision, REAL, AI-upscale,
// light-encode, hybrid, 3D and remux tags they carry), the revision number and
// the final order of the editions.
#include <algorithm>
#include <string>
#include <vector>

#include "convert/editions.hpp"
#include "mapping/helpers.hpp"
#include "mapping/release_tag_patterns.hpp"
#include "mapping/rules.hpp"

namespace quorvanite::model {

namespace {

const text::Regex& isProper() {
    static const text::Regex pattern(R"((?:^|[ ._\-\[(])(?:REAL[ ._-]+)?PROPER(?:FIX)?(?:$|[^A-Za-z]))",
                                     true);
    return pattern;
}

const text::Regex& isRepack() {
    static const text::Regex pattern(
        R"((?:^|[ ._\-\[(])(?:REPACK(?:ED)?|RERIP(?:PED)?)[ ._-]?\d?(?:$|[^A-Za-z]))", true);
    return pattern;
}

// The largest revision the text states: a tag such as v2, or a number on a
// repack, rerip or proper tag (REPACK2).
std::int32_t statedRevisionIn(std::string_view text) {
    static const text::Regex tag(R"((?:^|[ ._\-\[(])v(\d{1,2})(?:$|[^A-Za-z0-9]))", true);
    static const text::Regex numbered(
        R"((?:^|[ ._\-\[(])(?:REPACK|RERIP|PROPER)[ ._-]?(\d)(?:$|[^A-Za-z0-9]))", true);
    const text::Match tagged = tag.match(text);
    const text::Match counted = numbered.match(text);
    const std::int32_t fromTag = tagged.matched ? integer(tagged.captured(1)) : 0;
    const std::int32_t fromNumber = counted.matched ? integer(counted.captured(1)) : 0;
    return std::max(fromTag, fromNumber);
}

// How often the word REAL stands in the text (REAL.REAL.PROPER counts two).
std::int32_t realCountIn(std::string_view text) {
    static const text::Regex real(R"((?:^|[ ._\-\[(])(REAL)(?:$|[^A-Za-z]))", true);
    std::int32_t count = 0;
    std::size_t position = 0;
    while (position <= text.size()) {
        const text::Match found = real.match(text, position);
        if (!found.matched) break;
        ++count;
        position = found.capturedEnd(1);
    }
    return count;
}

const text::Regex& isAiUpscale() {
    static const text::Regex pattern(
        R"(\b(AI[ ._-]?(?:upscal\w*|enhanced?|generated?)|Topaz|upscaled?)\b|AI增强|AI生成|AI強化)", true);
    return pattern;
}

const text::Regex& isLightEncode() {
    static const text::Regex pattern(
        R"((?:^|[ ._\-\[(])(?:Version[ ._-]?Light|Light[ ._-]?Version|LightEncode)(?:$|[^A-Za-z]))", true);
    return pattern;
}

const text::Regex& isRemux() {
    static const text::Regex pattern(R"(\b(?:BD|UHD|Blu[ ._-]?Ray)?[ ._-]*REMUX(?=$|[ ._\-]|x26[45]))", true);
    return pattern;
}

// Tests the text and, when it matches, sets the flag and names the tag.
void tagIf(std::string_view text, const text::Regex& pattern, bool& flag, const char* word,
           std::vector<std::string>& words) {
    if (!matches(text, pattern)) return;
    flag = true;
    words.emplace_back(word);
}

}  // namespace

void mapEditionSpan(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    if (completesAnArticleTitle(state, span, text)) return;
    if (mappedAsLanguageTag(state, span, text)) return;
    ReleaseInfo& info = state.info;
    const convert::EditionsFound found = convert::editionsFoundIn(text);
    for (const EditionKind kind : found.all) {
        if (std::find(info.editions.begin(), info.editions.end(), kind) == info.editions.end()) {
            info.editions.push_back(kind);
        }
    }
    const EditionKind edition = found.first;
    if (edition != EditionKind::none && info.edition == EditionKind::none) info.edition = edition;

    std::vector<std::string> words;
    tagIf(text, isProper(), info.proper, "proper", words);
    tagIf(text, isRepack(), info.repack, "repack", words);
    state.statedRevision = std::max(state.statedRevision, statedRevisionIn(text));
    if (matches(text, isProper()) || matches(text, isRepack())) state.revisionTagged = true;
    info.realCount += realCountIn(text);
    tagIf(text, isAiUpscale(), info.aiUpscale, "ai upscale", words);
    tagIf(text, isLightEncode(), info.lightEncode, "light encode", words);
    tagIf(text, isHybrid(), info.hybrid, "hybrid", words);
    tagIf(text, isThreeD(), info.threeD, "3D", words);
    tagIf(text, isRemux(), info.remux, "remux", words);

    std::string value = edition != EditionKind::none ? std::string(label(edition)) : join(words, "+");
    state.builder.record(Field::edition, std::move(value), span, text);
}

// A proper or repack tag raises the revision by one over any stated number.
void settleRevision(MappingState& state) {
    state.info.revision = std::max<std::int32_t>(1, state.statedRevision) + (state.revisionTagged ? 1 : 0);
}

// The smallest edition value is the primary edition.
void settleEditions(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (info.editions.empty()) return;
    std::sort(info.editions.begin(), info.editions.end());
    info.edition = info.editions.front();
}

}  // namespace quorvanite::model
