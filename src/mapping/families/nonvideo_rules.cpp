#include "mapping/families/nonvideo_rules.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "convert/nonvideo.hpp"
#include "mapping/helpers.hpp"
#include "quorvanite/convert.hpp"
#include "quorvanite/text/regex.hpp"
#include "quorvanite/text/unicode.hpp"

namespace quorvanite::model {

namespace {

using text::Regex;

bool statesVideo(const ReleaseInfo& info) {
    return info.screenSize != ResolutionTier::none || info.source != SourceKind::none ||
           info.videoCodec != VideoCodec::none || info.season || info.episode;
}

// "Artist_Name-Song_Name-DDC-720p-x264-2020-GRP": the scene's music videos put
// the year after the codec, and name no season; "-MV" is their group suffix.
bool isSceneMusicVideo(std::string_view name) {
    static const Regex musicVideo(
        R"(^[^ ]+-[^ ]+-(?:[^ ]*-)?(?:\d{3,4}p-)?(?:x264|x265|h264|xvid|svcd|vcd|mdvdr?)-(?:(?:19|20)\d\d|20xx)-[A-Za-z0-9]+$|)"
        R"(^[^ ]+-[^ ]+-(?:[^ ]*-)?DDC-[^ ]+$|^[^ ]+[-_](?:iPZViD-)?MV$|[-(](?:svcd|vcd)-(?:19|20)\d\d\))",
        true);
    return name.find(' ') == std::string_view::npos && musicVideo.matches(name);
}

// "MDVDR": the scene's tag of a concert or music video disc.
bool statesMusicVideoDisc(std::string_view name) {
    static const Regex tags(R"((?<![A-Za-z0-9])MDVD-?R?(?![A-Za-z0-9]))", false);
    return tags.matches(name);
}

// "Artist_Name-Album_Name-10_inch-EP-2000-GRP": a scene music name ends in the
// release's form, the year (or "20xx") and the group.
bool isSceneMusicRelease(std::string_view name) {
    static const Regex sceneMusic(
        R"(^[^ ]+-[^ ]+-(?:EP|LP|CDS|CDM|CDEP|Single|Vinyl|\d?xVinyl|WEB|\d?CD|FLAC|MP3|Promo|Bootleg|SAT|Live|DAB|FM|CABLE)-)"
        R"((?:(?:19|20)\d\d|20xx|19xx)-[A-Za-z0-9_]+$)",
        true);
    return name.find(' ') == std::string_view::npos && sceneMusic.matches(name);
}

bool statesAudiobook(std::string_view name) {
    static const Regex words(
        R"((?<![A-Za-z])(?:audio[ ._-]?books?|unabridged|abridged|read[ ._]by|narrated[ ._]by)(?![A-Za-z]))",
        true);
    return words.matches(name);
}

bool statesBook(std::string_view name) {
    static const Regex words(R"((?<![A-Za-z0-9])(?:e-?books?|epub|mobi|azw3?|pdf|fb2|djvu)(?![A-Za-z0-9]))",
                             true);
    return words.matches(name);
}

bool statesComic(std::string_view name) {
    static const Regex words(
        R"((?<![A-Za-z0-9])(?:cb[zr7t]|Vol\.?[ ]?\d+[ ._]No\.?[ ]?\d+|(?:Tome|Bd)\.?[ ]?\d+|Ch\.\d{2,5}|第\d+巻)(?![A-Za-z0-9])|)"
        R"( - c\d{2,4} \(v\d{1,3}\))",
        true);
    return words.matches(name);
}

bool statesGame(std::string_view name) {
    static const Regex words(
        R"((?<![A-Za-z0-9])(?:Update[ ._]v?\d[\d.]*|eShop|NSW|PS[2-5](?:DVD)?|XBOX(?:360|ONE)?|X360|Wii|WiiU|)"
        R"(NSP|XCI|NSZ|DLCs?)(?![A-Za-z0-9]))",
        true);
    return words.matches(name);
}

bool statesSoftware(std::string_view name) {
    static const Regex words(
        R"((?<![A-Za-z0-9])(?:key[ ._-]?gen|keymaker|incl[ ._](?:patch|crack|keygen|serial|activator|keymaker)|)"
        R"(x64|x86|win(?:64|32)|arm64|macos)(?![A-Za-z0-9]))",
        true);
    // Words a film's title may hold too ("The Portable Door") count next to a version.
    static const Regex weakWords(
        R"((?<![A-Za-z0-9])(?:installer|setup|portable|multilingual)(?![A-Za-z0-9]))", true);
    static const Regex version(R"((?<![A-Za-z0-9])v?\d+\.\d+(?:\.\d+)+(?![0-9])|(?<![A-Za-z0-9])v\d+\.\d+)",
                               true);
    return words.matches(name) || (weakWords.matches(name) && version.matches(name));
}

}  // namespace

ContentKind nonVideoKindStated(MappingState& state) {
    ReleaseInfo& info = state.info;
    const std::string_view name = state.name;
    if (isSceneMusicVideo(name) || statesMusicVideoDisc(name)) {
        info.medium = MediumKind::video;
        return ContentKind::music;
    }
    if (isSceneMusicRelease(name)) {
        info.medium = MediumKind::music;
        return ContentKind::music;
    }
    // A comic book archive is one whatever numbers the name holds, in a name
    // without a video's frame size, source or codec ("CBR" is also a bitrate).
    static const Regex comicArchive(R"((?<![A-Za-z0-9])cb[zr7t](?![A-Za-z0-9]))", true);
    const bool videoTags = info.screenSize != ResolutionTier::none || info.source != SourceKind::none ||
                           info.videoCodec != VideoCodec::none;
    // So is a scanlation's chapter ("Title Chapter 27 [English]").
    static const Regex chapterWord(
        R"((?<![A-Za-z])(?:Ch|Chap|Chapter)\.?[ ._]?(?!(?:19|20)\d\d(?![0-9]))\d{1,4}(?![0-9]))", true);
    if (!videoTags && (comicArchive.matches(name) || chapterWord.matches(name))) {
        info.medium = MediumKind::comic;
        return ContentKind::comicManga;
    }
    if (statesVideo(info)) return ContentKind::unknown;
    if (statesAudiobook(name)) {
        info.medium = MediumKind::audiobook;
        return ContentKind::bookDocument;
    }
    if (statesComic(name)) {
        info.medium = MediumKind::comic;
        return ContentKind::comicManga;
    }
    if (statesBook(name)) {
        info.medium = MediumKind::book;
        return ContentKind::bookDocument;
    }
    if (statesGame(name)) {
        info.medium = MediumKind::game;
        return ContentKind::game;
    }
    // A software name of a kind other than a game: a game may ship for x64 too.
    if (state.contentKindValue != ContentKind::game && state.contentKindValue != ContentKind::software &&
        statesSoftware(name)) {
        info.medium = MediumKind::software;
        return ContentKind::software;
    }
    return ContentKind::unknown;
}

namespace {

std::string_view spanText(std::string_view name, const SegmentedSpan& span) {
    return name.substr(static_cast<std::size_t>(span.begin), static_cast<std::size_t>(span.end - span.begin));
}

bool onlySeparators(std::string_view text) {
    return text.find_first_not_of(" ._-") == std::string_view::npos;
}

// Letters and digits alone, lower case: two texts that fold alike hold the
// same words whatever separates them.
std::string folded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (c >= '0' && c <= '9')) {
            out += c;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += static_cast<char>(c | 0x20);
        }
    }
    return out;
}

bool isTitleSpan(SpanType type) {
    return type == SpanType::main || type == SpanType::alt || type == SpanType::subtitlePart ||
           type == SpanType::episodeTitle || type == SpanType::franchisePrefix;
}

// The title's spans and what lies between them, up to the first span of
// another type after them: "Artist - Album" may be one main span, or a main
// and a subtitle part.
SegmentedSpan titleRegion(std::string_view name, const std::vector<SegmentedSpan>& spans) {
    SegmentedSpan region;
    region.begin = -1;
    region.confidence = 1.0f;
    for (const SegmentedSpan& span : spans) {
        if (span.type == SpanType::outside || span.type == SpanType::unknown) continue;
        if (isTitleSpan(span.type)) {
            // "[Group-Name] Title": a piece that fills a bracket before the
            // title is the group's, not the work's.
            if (region.begin < 0 && fillsItsBracket(name, span) && &span != &spans.back()) continue;
            if (region.begin < 0) region.begin = span.begin;
            region.end = span.end;
            region.confidence = std::min(region.confidence, span.confidence);
        } else if (region.begin >= 0) {
            break;
        }
    }
    // "Son of Ultron-Empire] Title": the end of a group's bracket caught in it.
    if (region.begin >= 0) {
        const std::size_t close = spanText(name, region).rfind(']');
        if (close != std::string_view::npos &&
            region.begin + static_cast<std::int32_t>(close) + 1 < region.end) {
            region.begin += static_cast<std::int32_t>(close) + 1;
            while (region.begin < region.end && name[static_cast<std::size_t>(region.begin)] == ' ')
                ++region.begin;
        }
    }
    return region;
}

SegmentedSpan pieceSpan(const SegmentedSpan& within, std::size_t begin, std::size_t end) {
    SegmentedSpan piece = within;
    piece.begin = within.begin + static_cast<std::int32_t>(begin);
    piece.end = within.begin + static_cast<std::int32_t>(end);
    return piece;
}

// The title becomes the work's: its origins give way to one for the new piece.
void replaceTitle(MappingState& state, std::string title, const SegmentedSpan& span) {
    if (title.empty() || title == state.info.title) return;
    auto& origins = state.info.origins;
    origins.erase(std::remove_if(origins.begin(), origins.end(),
                                 [](const FieldOrigin& origin) { return origin.field == Field::title; }),
                  origins.end());
    state.info.title = title;
    state.builder.record(Field::title, std::move(title), span, spanText(state.name, span));
    state.info.hasTitle = true;
}

void readMusic(MappingState& state, const std::vector<SegmentedSpan>& spans, SegmentedSpan region) {
    // "Artist - Live North America 2016 (2017)": the mapping's title kept a
    // year span that ends the album.
    const std::string title = folded(state.info.title);
    for (const SegmentedSpan& span : spans) {
        if (span.begin < region.end) continue;
        if (folded(spanText(state.name, region)) == title) break;
        SegmentedSpan longer = region;
        longer.end = span.end;
        if (title.rfind(folded(spanText(state.name, longer)), 0) != 0) break;
        region = longer;
    }
    const std::string_view text = spanText(state.name, region);
    const convert::Credit credit = convert::artistAndAlbum(text);
    if (!credit.person.found()) return;
    ReleaseInfo& info = state.info;
    info.artist = credit.person.value;
    info.album = credit.work.value;
    state.builder.record(Field::artist, info.artist,
                         pieceSpan(region, credit.person.begin, credit.person.end),
                         text.substr(credit.person.begin, credit.person.end - credit.person.begin));
    state.builder.record(Field::album, info.album, pieceSpan(region, credit.work.begin, credit.work.end),
                         text.substr(credit.work.begin, credit.work.end - credit.work.begin));
    replaceTitle(state, info.artist + " - " + info.album,
                 pieceSpan(region, credit.person.begin, credit.work.end));
}

// The author and the work's title; returns the work's span, where a volume
// or issue may follow, or the region when the title credits nobody.
SegmentedSpan readAuthor(MappingState& state, SegmentedSpan region) {
    // "Catch-22 by Joseph Heller [ENG]": a credit the segmenter left after
    // the title runs to the next bracket.
    // So does "Author - Title (Read by ...)" with the title typed apart, and
    // "Title by F. M" with the rest of the name typed apart.
    static const Regex creditAfter(R"(^(?:[ ._]+by[ ._]+|\s+-\s+)[^\[\(]+)", true);
    static const Regex byWord(R"((?<![A-Za-z])by[ ._])", true);
    const std::string_view after = state.name.substr(static_cast<std::size_t>(region.end));
    const std::int32_t typedEnd = region.end;
    if (const text::Match m = creditAfter.match(after); m.matched) {
        region.end += static_cast<std::int32_t>(m.capturedEnd(0));
    } else if (byWord.matches(spanText(state.name, region))) {
        region.end += static_cast<std::int32_t>(std::min(after.find_first_of("[("), after.size()));
    }
    // A title the mapping already cut at a dash ("The Economist" of "The
    // Economist - March 9th 2024") credits nobody.
    std::string_view text = text::trimmed(spanText(state.name, region));
    // "Author - Title.epub": the file's extension is no part of the title.
    const std::string& container = state.info.container;
    if (!container.empty() && text.size() > container.size() + 1 &&
        text[text.size() - container.size() - 1] == '.' &&
        text::asciiLower(text.substr(text.size() - container.size())) == text::asciiLower(container)) {
        text = text.substr(0, text.size() - container.size() - 1);
    }
    region.end = region.begin + static_cast<std::int32_t>(text.size());
    if (region.end <= typedEnd && !byWord.matches(text)) {
        const std::string title = folded(state.info.title);
        const std::string typed = folded(text);
        if (title != typed && typed.rfind(title, 0) == 0) return region;
    }
    const convert::Credit credit = convert::authorAndWork(text);
    if (!credit.work.found()) return region;
    if (credit.person.found()) {
        state.info.author = credit.person.value;
        state.builder.record(Field::author, state.info.author,
                             pieceSpan(region, credit.person.begin, credit.person.end),
                             text.substr(credit.person.begin, credit.person.end - credit.person.begin));
    }
    const SegmentedSpan work = pieceSpan(region, credit.work.begin, credit.work.end);
    replaceTitle(state, credit.work.value, work);
    return work;
}

// The title becomes the span's text less the separators around it.
void keepAsTitle(MappingState& state, SegmentedSpan span) {
    if (span.begin < 0) return;
    while (span.end > span.begin &&
           onlySeparators(state.name.substr(static_cast<std::size_t>(span.end - 1), 1)))
        --span.end;
    while (span.end > span.begin &&
           onlySeparators(state.name.substr(static_cast<std::size_t>(span.begin), 1)))
        ++span.begin;
    if (span.end <= span.begin) return;
    std::string title = convert::titleText(spanText(state.name, span));
    // The same words as the mapping's title: its spelling stays ("Notepad++").
    if (folded(title) != folded(state.info.title)) replaceTitle(state, std::move(title), span);
}

void recordNumber(MappingState& state, Field field, std::optional<std::int32_t>& into, std::int32_t value,
                  const SegmentedSpan& span) {
    if (into) return;
    into = value;
    state.builder.record(field, std::to_string(value), span, spanText(state.name, span));
}

// Volumes, issues and chapters from the title and the marker spans after it,
// read as one text: the segmenter may split "Bd" from ".5" or leave "Tome 2"
// in the title. The title is cut before them.
void readWorkNumbers(MappingState& state, const std::vector<SegmentedSpan>& spans,
                     const SegmentedSpan& region, bool titleFromRegion) {
    ReleaseInfo& info = state.info;
    SegmentedSpan window = region;
    for (const SegmentedSpan& span : spans) {
        const bool marker = span.type == SpanType::volumeMarker || span.type == SpanType::episodeMarker ||
                            span.type == SpanType::seasonMarker || span.type == SpanType::seasonEpisodeMarker;
        // Title pieces and "other" spans between the markers ("Vol.05" MAIN "No.130", "Ch.0100").
        const bool between = isTitleSpan(span.type) || span.type == SpanType::other;
        if (between && window.begin >= 0 && span.begin >= window.end &&
            onlySeparators(state.name.substr(static_cast<std::size_t>(window.end),
                                             static_cast<std::size_t>(span.begin - window.end)))) {
            window.end = span.end;
            continue;
        }
        if (!marker) continue;
        if (window.begin < 0) window = span;
        window.begin = std::min(window.begin, span.begin);
        window.end = std::max(window.end, span.end);
        // "Hellion 143 (1999)": a bare number after a comic's title is its issue.
        const std::string_view text = text::trimmed(spanText(state.name, span));
        const bool bare = !text.empty() && text.size() <= 4 &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (bare) recordNumber(state, Field::issue, info.issue, std::stoi(std::string(text)), span);
    }
    // Numbers read as a season or episode of a video are none for these kinds.
    info.season.reset();
    info.seasonEnd.reset();
    info.episode.reset();
    info.episodeEnd.reset();
    info.absoluteEpisode.reset();
    info.absoluteEpisodeEnd.reset();
    if (window.begin < 0) return;
    const std::string_view text = spanText(state.name, window);
    const convert::WorkNumbers numbers = convert::workNumbersIn(text);
    if (numbers.begin == std::string_view::npos) {
        if (titleFromRegion) keepAsTitle(state, region);
        return;
    }
    const SegmentedSpan numbersSpan = pieceSpan(window, numbers.begin, text.size());
    if (numbers.volume) recordNumber(state, Field::volume, info.volume, *numbers.volume, numbersSpan);
    if (numbers.issue) recordNumber(state, Field::issue, info.issue, *numbers.issue, numbersSpan);
    if (numbers.chapter) recordNumber(state, Field::chapter, info.chapter, *numbers.chapter, numbersSpan);
    // The title ends where the numbers begin; without a title span, the text
    // a marker holds before them is the title ("Title - Vol. 6").
    SegmentedSpan title = region.begin >= 0 ? region : window;
    title.end = std::min(title.end, window.begin + static_cast<std::int32_t>(numbers.begin));
    keepAsTitle(state, title);
}

// A device or an architecture among the words of a span ("PAL.Wii",
// "EUR_PS2"), when none is known yet.
void readDeviceWords(MappingState& state, const SegmentedSpan& span) {
    ReleaseInfo& info = state.info;
    const std::string_view text = spanText(state.name, span);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of(" ._-()[]", begin);
        if (end == std::string_view::npos) end = text.size();
        if (end > begin) {
            const std::string_view word = text.substr(begin, end - begin);
            const SegmentedSpan wordSpan = pieceSpan(span, begin, end);
            if (std::string device = convert::devicePlatformValue(word);
                !device.empty() && info.platform.empty()) {
                info.platform = device;
                state.builder.record(Field::platform, std::move(device), wordSpan, word);
            }
            if (std::string architecture = convert::architectureValue(word);
                !architecture.empty() && info.architecture.empty()) {
                info.architecture = architecture;
                state.builder.record(Field::architecture, std::move(architecture), wordSpan, word);
            }
        }
        begin = end + 1;
    }
}

// Versions, devices and architectures of software and games. Platform spans
// that name an architecture move to it; "other" spans and the title's tail
// hold the version ("Title.v1.2.3", "Product.2024.25.1.0.77").
void readSoftware(MappingState& state, const std::vector<SegmentedSpan>& spans, SegmentedSpan region) {
    ReleaseInfo& info = state.info;
    std::string platform;
    for (FieldOrigin& origin : info.origins) {
        if (origin.field != Field::platform) continue;
        if (std::string architecture = convert::architectureValue(origin.text); !architecture.empty()) {
            if (std::string device = convert::devicePlatformValue(origin.text);
                !device.empty() && platform.empty()) {
                platform = device;  // "Win64": Windows on x64
            }
            origin.field = Field::architecture;
            origin.value = architecture;
            if (info.architecture.empty()) info.architecture = origin.value;
        } else {
            origin.value = convert::devicePlatformValue(origin.text);
            origin.unresolved = origin.value.empty();
            if (platform.empty()) platform = origin.value;
        }
    }
    info.platform = platform;
    for (const SegmentedSpan& span : spans) {
        if (span.type == SpanType::platform || isTitleSpan(span.type)) continue;
        const std::string_view text = text::trimmed(spanText(state.name, span));
        if (info.version.empty() &&
            (span.type == SpanType::other || span.type == SpanType::edition ||
             span.type == SpanType::episodeMarker || span.type == SpanType::volumeMarker)) {
            if (std::string version = convert::versionValue(text); !version.empty()) {
                info.version = version;
                state.builder.record(Field::version, std::move(version), span, text);
                continue;
            }
        }
        readDeviceWords(state, span);
    }
    // "Product.2023.3.1.0-GRP" typed as one "other" span: the name's start.
    if (region.begin < 0 && !spans.empty() && spans.front().type == SpanType::other &&
        spans.front().begin == 0) {
        region = spans.front();
    }
    if (region.begin < 0) return;
    const std::string_view title = spanText(state.name, region);
    const std::size_t cut = convert::titleBeforeReleaseWords(title);
    const std::string_view tail = title.substr(cut);
    if (info.version.empty()) {
        if (const convert::TextPiece version = convert::versionIn(tail); version.found()) {
            info.version = version.value;
            state.builder.record(Field::version, version.value,
                                 pieceSpan(region, cut + version.begin, cut + version.end),
                                 tail.substr(version.begin, version.end - version.begin));
        }
    }
    if (cut < title.size()) readDeviceWords(state, pieceSpan(region, cut, title.size()));
    std::size_t end = cut;
    // "Product.2024.25.1.0.77": the version after the product's year, which
    // the title keeps.
    if (info.version.empty()) {
        if (const convert::TextPiece version = convert::versionIn(title);
            version.found() && version.begin > 0) {
            info.version = version.value;
            state.builder.record(Field::version, version.value, pieceSpan(region, version.begin, version.end),
                                 title.substr(version.begin, version.end - version.begin));
            end = std::min(end, version.begin);
        }
    }
    // A product's year right before a build number written without a v
    // ("Product.2024.25.1.0.77") is no part of its name; before "v2.1" it is
    // ("Cyberpunk.2077.v2.1", "Photoshop.2024.v25.1").
    const std::size_t afterTitle = static_cast<std::size_t>(region.begin) + end;
    const std::size_t next = state.name.find_first_not_of(" ._-", afterTitle);
    const bool numberFollows =
        next != std::string_view::npos && state.name[next] >= '0' && state.name[next] <= '9';
    if (!info.version.empty() && end >= 5 && numberFollows) {
        std::size_t yearEnd = end;
        while (yearEnd > 0 &&
               (title[yearEnd - 1] == '.' || title[yearEnd - 1] == ' ' || title[yearEnd - 1] == '_'))
            --yearEnd;
        const std::string_view year = yearEnd >= 4 ? title.substr(yearEnd - 4, 4) : std::string_view{};
        const bool isYear =
            year.size() == 4 && (year.substr(0, 2) == "19" || year.substr(0, 2) == "20") &&
            std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (isYear && yearEnd > 4 &&
            (title[yearEnd - 5] == '.' || title[yearEnd - 5] == ' ' || title[yearEnd - 5] == '_'))
            end = yearEnd - 4;
    }
    keepAsTitle(state, pieceSpan(region, 0, end));
}

}  // namespace

void readNonVideoFields(MappingState& state, const std::vector<SegmentedSpan>& spans) {
    ReleaseInfo& info = state.info;
    // A music, book, comic, software or game record in a medium other than
    // video states no HDR format unless the name names one. (Subtitles,
    // archives and disc images of videos keep theirs.)
    const ContentKind kind = state.contentKindValue;
    const bool nonVideoKind = kind == ContentKind::music || kind == ContentKind::bookDocument ||
                              kind == ContentKind::comicManga || kind == ContentKind::software ||
                              kind == ContentKind::game;
    if (nonVideoKind && info.medium != MediumKind::video && state.bestHdrRank == 0) info.hdr.clear();
    const SegmentedSpan region = titleRegion(state.name, spans);
    switch (state.contentKindValue) {
        case ContentKind::music:
            if (region.begin >= 0) readMusic(state, spans, region);
            return;
        case ContentKind::bookDocument:
            readWorkNumbers(state, spans, region.begin >= 0 ? readAuthor(state, region) : region, false);
            return;
        case ContentKind::comicManga:
            readWorkNumbers(state, spans, region, true);
            return;
        case ContentKind::software:
        case ContentKind::game:
            readSoftware(state, spans, region);
            return;
        default:
            return;
    }
}

}  // namespace quorvanite::model
