/*
 * Combines the record parsed from a file name with those parsed from its folders, editing the
 * file's record in place. A value moves together with its origins: the record's own origins for a
 * replaced title or group are dropped and the folder's are appended. Origins carry plain offsets,
 * so both records must use the same coordinates, which is what shifting each part's spans to path
 * offsets provides. The comparing and classifying functions change nothing and leave the choice of
 * merge step to the caller.
 */
#include "paths/path_merge.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace quorvanite {

namespace {

// Reduces a title to what is compared: "The Office (US)" becomes "theofficeus". Bytes from 0x80 up
// are kept, so a title in another script does not shrink to an empty key.
std::string titleKey(std::string_view title) {
    std::string key;
    for (char c : title) {
        // char may be signed, and then a UTF-8 byte would be negative and never pass the 0x80
        // test.
        const auto byte = static_cast<unsigned char>(c);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || byte >= 0x80) key.push_back(c);
    }
    return key;
}

void dropOrigins(ReleaseInfo& record, std::initializer_list<Field> fields) {
    std::erase_if(record.origins, [&](const FieldOrigin& origin) {
        return std::find(fields.begin(), fields.end(), origin.field) != fields.end();
    });
}

// The two records must be different objects, since appending to the list being walked could
// invalidate the loop.
void copyOrigins(ReleaseInfo& record, const ReleaseInfo& folder, std::initializer_list<Field> fields) {
    for (const FieldOrigin& origin : folder.origins)
        if (std::find(fields.begin(), fields.end(), origin.field) != fields.end()) record.origins.push_back(origin);
}

void takeTitle(ReleaseInfo& record, const ReleaseInfo& folder) {
    // The old origins go before the folder's are added; the other way round, the new ones would be
    // erased too.
    dropOrigins(record, {Field::title, Field::alternateTitle});
    record.title = folder.title;
    record.alternativeTitles = folder.alternativeTitles;
    record.hasTitle = folder.hasTitle;
    copyOrigins(record, folder, {Field::title, Field::alternateTitle});
}

void takeGroup(ReleaseInfo& record, const ReleaseInfo& folder) {
    dropOrigins(record, {Field::releaseGroup});
    record.releaseGroup = folder.releaseGroup;
    record.releaseGroups = folder.releaseGroups;
    copyOrigins(record, folder, {Field::releaseGroup});
}

}  // namespace

// Each call adds the offset again, so a part's result must be shifted only once.
void shiftSpans(ParseResult& result, std::int32_t offset) {
    for (FieldOrigin& origin : result.info.origins) {
        // A negative begin is left as it is: moved by 10, -1 would become 9 and look like a real
        // position.
        if (origin.begin < 0) continue;
        origin.begin += offset;
        origin.end += offset;
    }
    for (SegmentedSpan& span : result.analysis.spans) {
        span.begin += offset;
        span.end += offset;
    }
}

bool sameTitle(std::string_view a, std::string_view b) {
    const std::string left = titleKey(a);
    const std::string right = titleKey(b);
    // Two titles made only of punctuation both reduce to nothing and do not count as the same.
    if (left == right) return !left.empty();
    // A short title turns up inside too many others to count as a match.
    if (std::min(left.size(), right.size()) < 4) return false;
    // The keys have no spaces, so a match may cross word boundaries: "theoffice" is found in
    // "theofficeus". Lengths are in bytes, so two Cyrillic letters already make four.
    return left.find(right) != std::string::npos || right.find(left) != std::string::npos;
}

bool onlyATitle(const ReleaseInfo& record) {
    return !record.title.empty() && !record.year && !record.season && !record.episode && !record.absoluteEpisode &&
           record.screenSize == ResolutionTier::none && record.source == SourceKind::none &&
           record.videoCodec == VideoCodec::none && record.releaseGroup.empty();
}

// A year, numbering or a codec alone is not enough.
bool readsAsRelease(const ReleaseInfo& record) {
    return !record.releaseGroup.empty() || record.screenSize != ResolutionTier::none ||
           record.source != SourceKind::none;
}

void forgetNamedValues(ReleaseInfo& record, bool keepNumbering) {
    dropOrigins(record, {Field::title, Field::alternateTitle, Field::year, Field::quality, Field::releaseSource,
                         Field::codec, Field::audio, Field::releaseGroup, Field::edition, Field::platform});
    record.title.clear();
    record.alternativeTitles.clear();
    record.hasTitle = false;
    record.year.reset();
    record.platform.clear();
    // The episode title belongs to the numbering here and is kept or dropped with it.
    if (!keepNumbering) {
        dropOrigins(record, {Field::episodeTitle, Field::season, Field::episode, Field::absoluteEpisode});
        record.episodeTitle.clear();
        record.season.reset();
        record.seasonEnd.reset();
        record.episode.reset();
        record.episodeEnd.reset();
        record.absoluteEpisode.reset();
        record.absoluteEpisodeEnd.reset();
    }
    record.screenSize = ResolutionTier::none;
    record.source = SourceKind::none;
    record.videoCodec = VideoCodec::none;
    record.audioCodec.clear();
    record.audioChannels.clear();
    record.releaseGroup.clear();
    record.releaseGroups.clear();
    record.edition = EditionKind::none;
    record.editions.clear();
}

void takeTitleAndGroup(ReleaseInfo& record, const ReleaseInfo& folder, bool keepAsEpisodeTitle) {
    // An identical title is left alone, so the record keeps its own origins for it.
    if (!folder.title.empty() && folder.title != record.title) {
        if (keepAsEpisodeTitle && record.episodeTitle.empty() && !record.title.empty()) {
            // This has to happen before the title is taken. Relabelled as episode title origins,
            // the old ones survive the drop of title origins that follows. A file titled "Pilot"
            // under "Lost" ends with title "Lost" and episode title "Pilot".
            record.episodeTitle = record.title;
            for (FieldOrigin& origin : record.origins)
                if (origin.field == Field::title) origin.field = Field::episodeTitle;
        }
        takeTitle(record, folder);
    }
    // The group is decided separately from the title, so it is replaced even when both titles
    // agree.
    if (!folder.releaseGroup.empty()) takeGroup(record, folder);
}

void preferFolderSpelling(ReleaseInfo& record, const ReleaseInfo& folder) {
    const auto hasCapital = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    // Only A to Z count as capitals. One capital in the file's title is enough to keep its
    // spelling, and the folder's title must both have one and name the same thing.
    if (hasCapital(record.title) || !hasCapital(folder.title) || !sameTitle(record.title, folder.title)) return;
    takeTitle(record, folder);
}

// A value once set is not replaced, so when several folders are applied in turn, the first one
// that has a value wins.
void fillMissing(ReleaseInfo& record, const ReleaseInfo& folder) {
    if (record.title.empty() && !folder.title.empty()) takeTitle(record, folder);
    if (!record.year && folder.year) {
        record.year = folder.year;
        copyOrigins(record, folder, {Field::year});
    }
    // The end of a range comes only with its start: a file with season 2 keeps just that under a
    // folder for seasons 1 to 3.
    if (!record.season && folder.season) {
        record.season = folder.season;
        record.seasonEnd = folder.seasonEnd;
        copyOrigins(record, folder, {Field::season});
    }
    // Episode and absolute number count as one value, so a file that has absolute number 137 does
    // not get an episode from the folder.
    if (!record.episode && !record.absoluteEpisode && (folder.episode || folder.absoluteEpisode)) {
        record.episode = folder.episode;
        record.episodeEnd = folder.episodeEnd;
        record.absoluteEpisode = folder.absoluteEpisode;
        record.absoluteEpisodeEnd = folder.absoluteEpisodeEnd;
        copyOrigins(record, folder, {Field::episode, Field::absoluteEpisode});
    }
    if (record.screenSize == ResolutionTier::none && folder.screenSize != ResolutionTier::none) {
        record.screenSize = folder.screenSize;
        copyOrigins(record, folder, {Field::quality});
    }
    if (record.source == SourceKind::none && folder.source != SourceKind::none) {
        record.source = folder.source;
        copyOrigins(record, folder, {Field::releaseSource});
    }
    if (record.videoCodec == VideoCodec::none && folder.videoCodec != VideoCodec::none) {
        record.videoCodec = folder.videoCodec;
        copyOrigins(record, folder, {Field::codec});
    }
    // Codec and channels are also taken together or not at all. A file that gives only "5.1" keeps
    // its codec empty even if the folder names one.
    if (record.audioCodec.empty() && record.audioChannels.empty() &&
        (!folder.audioCodec.empty() || !folder.audioChannels.empty())) {
        record.audioCodec = folder.audioCodec;
        record.audioChannels = folder.audioChannels;
        record.audioProfile = folder.audioProfile;
        copyOrigins(record, folder, {Field::audio});
    }
    if (record.releaseGroup.empty() && !folder.releaseGroup.empty()) takeGroup(record, folder);
    if (record.editions.empty() && !folder.editions.empty()) {
        record.edition = folder.edition;
        record.editions = folder.editions;
        copyOrigins(record, folder, {Field::edition});
    }
}

void fillSeason(ReleaseInfo& record, std::int32_t season, std::string_view folder, std::int32_t offset) {
    // Season 0 counts as present, because the test asks whether a value is set and not whether it
    // is nonzero.
    if (record.season) return;
    record.season = season;
    // Under a season folder a bare number counts within that season.
    if (!record.episode && record.absoluteEpisode) {
        // The absolute number stays set as well: a bare 7 under "Season 2" gives season 2, episode
        // 7 and absolute number 7.
        record.episode = record.absoluteEpisode;
        record.episodeEnd = record.absoluteEpisodeEnd;
    }
    FieldOrigin origin;
    origin.field = Field::season;
    origin.value = std::to_string(season);
    origin.text = std::string(folder);
    // The offset is already a position in the path: "Season 2" at 10 covers 10 up to, but not
    // including, 18. Shifting the record after this would move the origin twice.
    origin.begin = offset;
    origin.end = offset + static_cast<std::int32_t>(folder.size());
    origin.confidence = 1.0f;
    record.origins.push_back(std::move(origin));
}

}  // namespace quorvanite
