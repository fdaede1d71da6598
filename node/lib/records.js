'use strict';
// The shape of the records. The addon (src/record_maker.cc) calls makeRecord
// once per record with the texts as arguments, in the order of its
// parameters, and the numbers in two shared arrays; V8 builds an object literal
// of a known shape far faster than native code can define its properties one
// at a time.

// Bits of the flag word (the C interface's RP_FLAG_* numbers).
const FLAGS = {
  pack: 1, special: 2, complete: 3, remux: 4, proper: 5, repack: 6, tenBit: 7, dualAudio: 8, multiAudio: 9,
  multiSubs: 10, hardSubs: 11, englishDub: 12, lightEncode: 13, aiUpscale: 14, fallback: 15, anime: 16,
};
const HDR10 = 1;
const DOLBY_VISION = 2;
const HDR10_PLUS = 4;
const HLG = 8;

// Labels of the verdict classes, indexed by the C interface's numbers (0 is
// unknown: null).
const CONTENT_KINDS = [null, 'live_action_movie', 'live_action_series', 'animated_movie', 'animated_series', 'music',
  'book_document', 'comic_manga', 'software', 'game', 'other', 'movie', 'series'];
const NUMBERING_KINDS = [null, 'season_episode', 'absolute', 'volume', 'date', 'none'];
const PACK_SCOPES = [null, 'single', 'episode_batch', 'volume', 'season', 'multi_season', 'complete'];
const SPECIAL_KINDS = [null, 'none', 'ova', 'special', 'movie'];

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

const bit = (word, index) => ((word >> index) & 1) === 1;

// The record's numbers, which the addon writes here before each makeRecord
// call (in these orders): writing memory costs it far less than making a
// JavaScript value of each, and integers need no boxing on the way out. An
// absent integer is ABSENT, an absent decimal NaN. Both arrays are longer
// than 64 bytes, which V8 keeps outside its heap, so the addon's pointers to
// them stay valid.
const INTEGER_SLOTS = [
  'year', 'season', 'seasonEnd', 'episode', 'episodeEnd', 'absoluteEpisode', 'absoluteEpisodeEnd',
  'contentKind', 'numberingKind', 'packScope', 'specialKind', 'flags', 'hdrFormats', 'adultKind', 'revision',
  'tokenCount', 'volume', 'issue', 'chapter', 'needsReview',
];
const DECIMAL_SLOTS = [
  'contentConfidence', 'adultConfidence', 'numberingConfidence', 'packConfidence', 'specialConfidence',
  'animeConfidence', 'certainty',
];
const I = Object.fromEntries(INTEGER_SLOTS.map((name, index) => [name, index]));
const D = Object.fromEntries(DECIMAL_SLOTS.map((name, index) => [name, index]));
const integers = new Int32Array(32);
const decimals = new Float64Array(16);
const ABSENT = -2147483648;

const optional = (value) => (value === ABSENT ? null : value);

// Texts are '' when empty, labels null; a list is undefined when empty;
// origins undefined unless asked for.
function makeRecord(
  title, episodeTitle, franchisePrefix, resolution, source, videoCodec, audioCodec, audioChannels,
  audioProfile, hdr, releaseGroup, container, platform, medium, subtitleFormat, edition, airDate,
  alternativeTitles, releaseGroups, languages, subtitleLanguages, editions,
  artist, album, author, version, architecture,
  origins,
) {
  const n = integers;
  const d = decimals;
  const flags = n[I.flags];
  const hdrFormats = n[I.hdrFormats];
  const adultKind = n[I.adultKind];
  const episode = optional(n[I.episode]);
  const episodeEnd = optional(n[I.episodeEnd]);
  const record = {
    title, alternativeTitles: alternativeTitles ?? [], episodeTitle, franchisePrefix,
    year: optional(n[I.year]), airDate, season: optional(n[I.season]), seasonEnd: optional(n[I.seasonEnd]),
    episode, episodeEnd, episodes: episodeList(episode, episodeEnd),
    absoluteEpisode: optional(n[I.absoluteEpisode]), absoluteEpisodeEnd: optional(n[I.absoluteEpisodeEnd]),
    resolution, source, videoCodec, audioCodec, audioChannels, audioProfile,
    hdr,
    hdr10: (hdrFormats & HDR10) !== 0,
    dolbyVision: (hdrFormats & DOLBY_VISION) !== 0,
    hdr10Plus: (hdrFormats & HDR10_PLUS) !== 0,
    hlg: (hdrFormats & HLG) !== 0,
    tenBit: bit(flags, FLAGS.tenBit),
    releaseGroup, releaseGroups: releaseGroups ?? [], languages: languages ?? [],
    subtitleLanguages: subtitleLanguages ?? [],
    container, platform, medium, subtitleFormat, edition, editions: editions ?? [],
    artist, album, author, version, architecture,
    volume: optional(n[I.volume]), issue: optional(n[I.issue]), chapter: optional(n[I.chapter]),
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
    revision: n[I.revision],
    contentKind: CONTENT_KINDS[n[I.contentKind]] ?? null, contentConfidence: d[D.contentConfidence],
    adult: adultKind === 0 ? null : adultKind === 2,
    adultConfidence: d[D.adultConfidence],
    numberingKind: NUMBERING_KINDS[n[I.numberingKind]] ?? null, numberingConfidence: d[D.numberingConfidence],
    packScope: PACK_SCOPES[n[I.packScope]] ?? null, packConfidence: d[D.packConfidence],
    specialKind: SPECIAL_KINDS[n[I.specialKind]] ?? null, specialConfidence: d[D.specialConfidence],
    anime: bit(flags, FLAGS.anime),
    animeConfidence: d[D.animeConfidence],
    certainty: Number.isNaN(d[D.certainty]) ? null : d[D.certainty],
    needsReview: n[I.needsReview] === 1,
    tokenCount: n[I.tokenCount],
  };
  if (origins !== undefined) record.origins = origins;
  return record;
}

function makeOrigin(field, value, text, begin, end, confidence, unresolved) {
  return { field, value, text, begin, end, confidence, unresolved: unresolved === 1 };
}

module.exports = { makeRecord, makeOrigin, integers, decimals };
