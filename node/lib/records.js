'use strict';
// Reads the records that the addon packs (src/record_packer.cc) back into
// plain objects: a Float64Array of numbers and one string of NUL-terminated
// texts, consumed in the order the packer wrote them.

// Bits of the flag word (the C interface's RP_FLAG_* numbers).
const FLAGS = {
  pack: 1, special: 2, complete: 3, remux: 4, proper: 5, repack: 6, tenBit: 7, dualAudio: 8, multiAudio: 9,
  multiSubs: 10, hardSubs: 11, englishDub: 12, lightEncode: 13, aiUpscale: 14, fallback: 15, anime: 16,
};
const HDR10 = 1;
const DOLBY_VISION = 2;
const HDR10_PLUS = 4;
const HLG = 8;

// Ranges this long or longer stay unexpanded in `episodes` (first and last
// number only), so a name cannot make a huge array.
const MAX_EXPANDED_RANGE = 10000;

function episodeList(first, last) {
  if (first === null) return [];
  if (last === null || last === first) return [first];
  if (last < first || last - first >= MAX_EXPANDED_RANGE) return [first, last];
  const list = new Array(last - first + 1);
  for (let i = 0; i < list.length; i += 1) list[i] = first + i;
  return list;
}

function unpack([numbers, packedTexts]) {
  const texts = packedTexts.split('\0');
  let n = 0;
  let t = 0;
  const num = () => numbers[n++];
  const optional = () => {
    const value = numbers[n++];
    return Number.isNaN(value) ? null : value;
  };
  const text = () => texts[t++];
  const label = () => texts[t++] || null;
  const list = () => {
    const count = numbers[n++];
    const items = texts.slice(t, t + count);
    t += count;
    return items;
  };
  const bit = (word, index) => ((word >>> index) & 1) === 1;

  const records = [];
  while (n < numbers.length) {
    const title = text();
    const episodeTitle = text();
    const franchisePrefix = text();
    const resolution = label();
    const source = label();
    const videoCodec = label();
    const audioCodec = text();
    const audioChannels = text();
    const audioProfile = text();
    const hdr = text();
    const releaseGroup = text();
    const container = text();
    const platform = text();
    const medium = label();
    const subtitleFormat = label();
    const edition = label();
    const contentKind = label();
    const numberingKind = label();
    const packScope = label();
    const specialKind = label();
    const airDate = label();

    const year = optional();
    const season = optional();
    const seasonEnd = optional();
    const episode = optional();
    const episodeEnd = optional();
    const absoluteEpisode = optional();
    const absoluteEpisodeEnd = optional();
    const flags = num();
    const hdrFormats = num();
    const adultKind = num();
    const revision = num();
    const tokenCount = num();
    const contentConfidence = num();
    const adultConfidence = num();
    const numberingConfidence = num();
    const packConfidence = num();
    const specialConfidence = num();
    const animeConfidence = num();
    const alternativeTitles = list();
    const releaseGroups = list();
    const languages = list();
    const subtitleLanguages = list();
    const editions = list();

    const record = {
      title, alternativeTitles, episodeTitle, franchisePrefix,
      year, airDate, season, seasonEnd, episode, episodeEnd, episodes: episodeList(episode, episodeEnd),
      absoluteEpisode, absoluteEpisodeEnd,
      resolution, source, videoCodec, audioCodec, audioChannels, audioProfile,
      hdr,
      hdr10: (hdrFormats & HDR10) !== 0,
      dolbyVision: (hdrFormats & DOLBY_VISION) !== 0,
      hdr10Plus: (hdrFormats & HDR10_PLUS) !== 0,
      hlg: (hdrFormats & HLG) !== 0,
      tenBit: bit(flags, FLAGS.tenBit),
      releaseGroup, releaseGroups, languages, subtitleLanguages,
      container, platform, medium, subtitleFormat, edition, editions,
      proper: bit(flags, FLAGS.proper),
      repack: bit(flags, FLAGS.repack),
      remux: bit(flags, FLAGS.remux),
      complete: bit(flags, FLAGS.complete),
      pack: bit(flags, FLAGS.pack),
      special: bit(flags, FLAGS.special),
      dualAudio: bit(flags, FLAGS.dualAudio),
      multiAudio: bit(flags, FLAGS.multiAudio),
      multiSubs: bit(flags, FLAGS.multiSubs),
      hardSubs: bit(flags, FLAGS.hardSubs),
      englishDub: bit(flags, FLAGS.englishDub),
      lightEncode: bit(flags, FLAGS.lightEncode),
      aiUpscale: bit(flags, FLAGS.aiUpscale),
      fallback: bit(flags, FLAGS.fallback),
      revision,
      contentKind, contentConfidence,
      adult: adultKind === 0 ? null : adultKind === 2,
      adultConfidence,
      numberingKind, numberingConfidence,
      packScope, packConfidence,
      specialKind, specialConfidence,
      anime: bit(flags, FLAGS.anime),
      animeConfidence,
      tokenCount,
    };

    const originCount = num();
    if (originCount >= 0) {
      const origins = new Array(originCount);
      for (let i = 0; i < originCount; i += 1) {
        const field = text();
        const value = text();
        const spanText = text();
        origins[i] = {
          field, value, text: spanText, begin: num(), end: num(), confidence: num(), unresolved: num() === 1,
        };
      }
      record.origins = origins;
    }
    records.push(record);
  }
  return records;
}

module.exports = { unpack };
