'use strict';
// The shape of the records. The addon (src/record_maker.cc) calls makeRecord
// once per record with the texts as arguments, in the order of its
// parameters, and the numbers in a shared array; V8 builds an object literal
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

const bit = (word, index) => ((word >>> index) & 1) === 1;

// The record's numbers, which the addon writes here before each makeRecord
// call (in this order; NaN is absent): writing memory costs it far less than
// making a JavaScript value of each.
const NUMBER_SLOTS = [
  'year', 'season', 'seasonEnd', 'episode', 'episodeEnd', 'absoluteEpisode', 'absoluteEpisodeEnd',
  'contentKind', 'numberingKind', 'packScope', 'specialKind', 'flags', 'hdrFormats', 'adultKind', 'revision',
  'tokenCount', 'contentConfidence', 'adultConfidence', 'numberingConfidence', 'packConfidence',
  'specialConfidence', 'animeConfidence', 'volume', 'issue', 'chapter', 'certainty', 'needsReview',
];
const SLOT = Object.fromEntries(NUMBER_SLOTS.map((name, index) => [name, index]));
// 32 slots: more than 64 bytes, which V8 keeps outside its heap, so the
// addon's pointer to them stays valid.
const numbers = new Float64Array(32);

const optional = (value) => (Number.isNaN(value) ? null : value);

// Texts are '' when empty, labels null; a list is undefined when empty;
// origins undefined unless asked for.
function makeRecord(
  title, episodeTitle, franchisePrefix, resolution, source, videoCodec, audioCodec, audioChannels,
  audioProfile, hdr, releaseGroup, container, platform, medium, subtitleFormat, edition, airDate,
  alternativeTitles, releaseGroups, languages, subtitleLanguages, editions,
  artist, album, author, version, architecture,
  origins,
) {
  const n = numbers;
  const flags = n[SLOT.flags];
  const hdrFormats = n[SLOT.hdrFormats];
  const adultKind = n[SLOT.adultKind];
  const episode = optional(n[SLOT.episode]);
  const episodeEnd = optional(n[SLOT.episodeEnd]);
  const record = {
    title, alternativeTitles: alternativeTitles ?? [], episodeTitle, franchisePrefix,
    year: optional(n[SLOT.year]), airDate, season: optional(n[SLOT.season]), seasonEnd: optional(n[SLOT.seasonEnd]),
    episode, episodeEnd, episodes: episodeList(episode, episodeEnd),
    absoluteEpisode: optional(n[SLOT.absoluteEpisode]), absoluteEpisodeEnd: optional(n[SLOT.absoluteEpisodeEnd]),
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
    volume: optional(n[SLOT.volume]), issue: optional(n[SLOT.issue]), chapter: optional(n[SLOT.chapter]),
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
    revision: n[SLOT.revision],
    contentKind: CONTENT_KINDS[n[SLOT.contentKind]] ?? null, contentConfidence: n[SLOT.contentConfidence],
    adult: adultKind === 0 ? null : adultKind === 2,
    adultConfidence: n[SLOT.adultConfidence],
    numberingKind: NUMBERING_KINDS[n[SLOT.numberingKind]] ?? null, numberingConfidence: n[SLOT.numberingConfidence],
    packScope: PACK_SCOPES[n[SLOT.packScope]] ?? null, packConfidence: n[SLOT.packConfidence],
    specialKind: SPECIAL_KINDS[n[SLOT.specialKind]] ?? null, specialConfidence: n[SLOT.specialConfidence],
    anime: bit(flags, FLAGS.anime),
    animeConfidence: n[SLOT.animeConfidence],
    certainty: optional(n[SLOT.certainty]),
    needsReview: n[SLOT.needsReview] === 1,
    tokenCount: n[SLOT.tokenCount],
  };
  if (origins !== undefined) record.origins = origins;
  return record;
}

function makeOrigin(field, value, text, begin, end, confidence, unresolved) {
  return { field, value, text, begin, end, confidence, unresolved: unresolved === 1 };
}

module.exports = { makeRecord, makeOrigin, numbers };
