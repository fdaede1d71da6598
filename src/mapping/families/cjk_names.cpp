// Chinese and Japanese fansub and site names: groups joined in one bracket
// ("[甲字幕组&乙^ACG]"), the serial and season tags that lead a name ("[连载]",
// "[2023年10月]"), a title run into its episode marker ("剧名2第10集"), and a
// subtitle site's prefix and index before a release ("[subs]_7_Show.S02E03…").
#include <algorithm>
#include <string>

#include "convert/value_helpers.hpp"
#include "mapping/helpers.hpp"
#include "mapping/rules.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

bool mappedAsTitleThenEpisode(MappingState& state, const SegmentedSpan& span, std::string_view text) {
    // 1: the title, which may end in a sequel's digit; 2: the episode with its words.
    static const text::Regex titleThenEpisode(
        R"(^(.*?[\x{3040}-\x{30FF}\x{4E00}-\x{9FFF}][^ \[\]]*?)[ ._]*(\x{7B2C}[0-9\x{FF10}-\x{FF19}]{1,4}[\x{96C6}\x{8BDD}\x{8A71}])$)",
        false);
    if (!state.info.title.empty() || text.size() < 9 || !holdsEastAsianText(text)) return false;
    const text::Match match = titleThenEpisode.match(text);
    if (!match.matched) return false;
    SegmentedSpan title = span;
    title.type = SpanType::main;
    title.end = span.begin + static_cast<std::int32_t>(match.capturedEnd(1));
    mapMainSpan(state, title, match.captured(1));
    SegmentedSpan episode = span;
    episode.begin = span.begin + static_cast<std::int32_t>(match.capturedStart(2));
    mapEpisodeMarkerSpan(state, episode, match.captured(2));
    return true;
}

namespace {

// The first alternative title takes the title's place.
void promoteFirstAlternative(ReleaseInfo& info) {
    if (info.alternativeTitles.empty()) {
        info.title.clear();
        return;
    }
    info.title = info.alternativeTitles.front();
    info.alternativeTitles.erase(info.alternativeTitles.begin());
}

}  // namespace

void settleFansubTags(MappingState& state) {
    ReleaseInfo& info = state.info;
    if (!state.name.starts_with('[') && !state.name.starts_with("\u3010")) return;
    // "[连载]", "[完结]", "[新番]": whether the series is still running, no group.
    if (convert::isAnyWithoutCase(info.releaseGroup, {"\u8FDE\u8F7D", "\u9023\u8F09", "\u5B8C\u7ED3",
                                                      "\u5B8C\u7D50", "\u65B0\u756A"})) {
        info.releaseGroups.erase(
            std::remove(info.releaseGroups.begin(), info.releaseGroups.end(), info.releaseGroup),
            info.releaseGroups.end());
        info.releaseGroup = info.releaseGroups.empty() ? std::string() : info.releaseGroups.front();
    }
    // "[2023年10月]": the broadcast season the series began in, no title.
    static const text::Regex month(R"(^\d{4}\x{5E74}\d{1,2}\x{6708}$)", false);
    if (month.matches(info.title)) promoteFirstAlternative(info);
    // "[甲字幕组&乙^ACG]": groups joined in one bracket are one group, however
    // the bracket was cut.
    if (info.releaseGroup.empty() || !state.name.starts_with('[')) return;
    const std::size_t close = state.name.find(']');
    if (close == std::string_view::npos) return;
    const std::string_view bracket = state.name.substr(1, close - 1);
    if (bracket.find('&') == std::string_view::npos || bracket.size() <= info.releaseGroup.size() ||
        !bracket.starts_with(info.releaseGroup))
        return;
    const std::string_view rest = bracket.substr(info.releaseGroup.size());
    info.releaseGroups.front() = std::string(bracket);
    info.releaseGroup = std::string(bracket);
    if (!info.title.empty() && rest.find(info.title) != std::string_view::npos) promoteFirstAlternative(info);
}

void cutSubtitleSiteIndex(MappingState& state) {
    // "[subs]_7_Some.Show.S02E03…": the site's bracket and the file's index on
    // the site are neither title words nor an alternative title.
    static const text::Regex prefix(R"(^\[([^\]]+)\]_(\d{1,5})_(?=\S))", false);
    ReleaseInfo& info = state.info;
    const text::Match match = prefix.match(state.name);
    if (!match.matched) return;
    const std::string index(match.captured(2));
    if (info.title.size() > index.size() + 1 && info.title.starts_with(index + " "))
        info.title.erase(0, index.size() + 1);
    const std::string site(match.captured(1));
    std::erase(info.alternativeTitles, site);
    if (info.releaseGroup == site && info.releaseGroups.size() > 1) {
        std::erase(info.releaseGroups, site);
        info.releaseGroup = info.releaseGroups.front();
    }
}

}  // namespace quorvanite::model
