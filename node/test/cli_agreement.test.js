'use strict';
// The package must report what the library's own command-line tool reports
// for the same names: every record is turned into the tool's JSON shape and
// compared key by key. Runs when the checkout's Release build holds the tool
// (scripts/run.sh builds it); the corpora add many real names when present.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const q = require('..');

const root = path.resolve(__dirname, '..', '..');
const tool = process.env.QUORVANITE_CLI || path.join(root, 'build', 'tools', 'quorvanite', 'quorvanite');
const corpora = path.resolve(root, '..', 'shared', 'corpora');

const SAMPLES = [
  'The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP',
  '[Group] 進撃の巨人 第2期 - 05 [1080p].mkv',
  'The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP',
  '  Pink Floyd - The Dark Side of the Moon (1973) [FLAC]\t',
  'Show.2021.03.04.720p.HDTV-GRP',
  'Movie.Directors.Cut.Extended.2010.1080p.BluRay.DV.HDR10+.Atmos-GRP',
];

function names() {
  const list = [...SAMPLES];
  if (fs.existsSync(corpora)) {
    for (const file of fs.readdirSync(corpora).filter((f) => f.endsWith('.jsonl')).sort()) {
      const lines = fs.readFileSync(path.join(corpora, file), 'utf8').split('\n').filter(Boolean);
      lines.forEach((line, i) => { if (i % 4 === 0) list.push(JSON.parse(line).name); });
    }
  }
  // The tool reads one name per line, and leaves a blank one unparsed.
  return list.filter((name) => !/[\n\r]/.test(name) && name.trim() !== '');
}

// Keys the tool writes from record members the C interface does not carry.
const TOOL_ONLY = ['name', 'bit_depth', 'crc32', 'site_banner', 'tracker_tag', 'real_count', 'hybrid', 'three_d',
  'downscaled', 'episode_count'];
const FLAG_KEYS = {
  proper: 'proper', repack: 'repack', remux: 'remux', pack_marker: 'pack', complete: 'complete',
  special_marker: 'special', ai_upscale: 'aiUpscale', light_encode: 'lightEncode', dual_audio: 'dualAudio',
  multi_audio: 'multiAudio', multi_subs: 'multiSubs', english_dub: 'englishDub', hard_subs: 'hardSubs',
  anime: 'anime', fallback: 'fallback',
};

// UTF-16 index of a byte offset into the trimmed name.
function utf16Index(name, byteOffset) {
  if (byteOffset < 0) return -1;
  const lead = name.length - name.replace(/^[\t\n\v\f\r ]+/, '').length;
  return Buffer.from(name).subarray(0, lead + byteOffset).toString().length;
}

// The record in the tool's shape; numbers of confidences as 32-bit floats.
function toolShape(record) {
  const shape = {};
  const put = (key, value) => {
    const empty = value === null || value === '' || value === false || (Array.isArray(value) && !value.length);
    if (!empty) shape[key] = value;
  };
  put('title', record.title);
  put('alternate_title', record.alternativeTitles);
  put('episode_title', record.episodeTitle);
  put('franchise_prefix', record.franchisePrefix);
  put('year', record.year);
  put('air_date', record.airDate);
  put('season', record.season);
  put('season_end', record.seasonEnd);
  put('episode', record.episode);
  put('episode_end', record.episodeEnd);
  put('absolute_episode', record.absoluteEpisode);
  put('absolute_episode_end', record.absoluteEpisodeEnd);
  put('quality', record.resolution);
  put('release_source', record.source);
  put('platform', record.platform);
  put('codec', record.videoCodec);
  put('hdr', record.hdr);
  put('hdr_formats', [['HDR10', record.hdr10], ['DV', record.dolbyVision], ['HDR10+', record.hdr10Plus],
    ['HLG', record.hlg]].filter(([, on]) => on).map(([label]) => label));
  put('audio', record.audioCodec);
  put('audio_channels', record.audioChannels);
  put('audio_profile', record.audioProfile);
  put('audio_language', record.languages);
  put('subtitle_language', record.subtitleLanguages);
  put('subtitle_format', record.subtitleFormat);
  put('edition', record.edition);
  put('editions', record.editions);
  put('release_group', record.releaseGroup);
  put('release_groups', record.releaseGroups);
  put('container', record.container);
  put('medium', record.medium);
  put('artist', record.artist);
  put('album', record.album);
  put('author', record.author);
  put('version', record.version);
  put('architecture', record.architecture);
  put('volume', record.volume);
  put('issue', record.issue);
  put('chapter', record.chapter);
  put('certainty', record.certainty);
  put('needs_review', record.needsReview);
  if (record.revision !== 1) shape.revision = record.revision;
  for (const [key, member] of Object.entries(FLAG_KEYS)) put(key, record[member]);
  put('content_kind', record.contentKind);
  put('adult_kind', record.adult === null ? null : String(record.adult));
  put('numbering_kind', record.numberingKind);
  put('pack_scope', record.packScope);
  put('special_kind', record.specialKind);
  shape.origins = record.origins.map((o) => ({ ...o, confidence: Math.fround(o.confidence) }));
  return shape;
}

function expectedShape(line, record) {
  const expected = JSON.parse(line);
  const name = expected.name;
  for (const key of TOOL_ONLY) delete expected[key];
  // The tool lists a confidence for each verdict the network gave; the
  // record has one for every verdict, so only the tool's are compared.
  const confidences = expected.confidences ?? {};
  delete expected.confidences;
  const members = { content_kind: 'contentConfidence', adult_kind: 'adultConfidence',
    numbering_kind: 'numberingConfidence', pack_scope: 'packConfidence', special_kind: 'specialConfidence',
    anime: 'animeConfidence' };
  for (const [key, value] of Object.entries(confidences)) {
    assert.equal(Math.fround(value), record[members[key]], `${name}: confidence of ${key}`);
  }
  if ('certainty' in expected) expected.certainty = Math.fround(expected.certainty);
  expected.origins = expected.origins.map((o) => ({ ...o, begin: utf16Index(name, o.begin),
    end: utf16Index(name, o.end), confidence: Math.fround(o.confidence) }));
  return expected;
}

test('records agree with the command-line tool', { skip: !fs.existsSync(tool) && `no tool at ${tool}` }, () => {
  const list = names();
  const output = execFileSync(tool, ['parse', '--origins', '--model', q.defaultModelDir()],
    { input: list.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
  const lines = output.split('\n').filter(Boolean);
  assert.equal(lines.length, list.length);
  const records = q.parseBatchSync(list, { origins: true });
  list.forEach((name, i) => {
    assert.deepEqual(toolShape(records[i]), expectedShape(lines[i], records[i]), JSON.stringify(name));
  });
});

// Names of music, books, comics and software, whose fields video names lack.
const NON_VIDEO = [
  'Pink Floyd - The Dark Side of the Moon (1973) [FLAC]',
  'Artist_Name-Album_Title-WEB-2021-GRP',
  'Author Name - The Book Title (2019) (epub)',
  'Comic Title 012 (2020) (Digital) (Group)',
  '[Group] Manga Title v03 c015',
  'Software.Name.v2.4.1.x64.Multilingual-GRP',
  'The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP',
];
// The tool's key, the record's member and the member's value when the tool
// leaves the key out.
const NON_VIDEO_KEYS = [
  ['artist', 'artist', ''], ['album', 'album', ''], ['author', 'author', ''], ['version', 'version', ''],
  ['architecture', 'architecture', ''], ['volume', 'volume', null], ['issue', 'issue', null],
  ['chapter', 'chapter', null], ['certainty', 'certainty', null], ['needs_review', 'needsReview', false],
];

test('non-video fields and the certainty agree with the command-line tool, one by one and in batches',
  { skip: !fs.existsSync(tool) && `no tool at ${tool}` }, () => {
    const output = execFileSync(tool, ['parse', '--model', q.defaultModelDir()],
      { input: NON_VIDEO.join('\n') + '\n', encoding: 'utf8' });
    const lines = output.split('\n').filter(Boolean);
    assert.equal(lines.length, NON_VIDEO.length);
    const batch = q.parseBatchSync(NON_VIDEO);
    NON_VIDEO.forEach((name, i) => {
      const line = JSON.parse(lines[i]);
      const expected = {};
      for (const [key, member, absent] of NON_VIDEO_KEYS) expected[member] = key in line ? line[key] : absent;
      if (expected.certainty !== null) expected.certainty = Math.fround(expected.certainty);
      for (const [kind, record] of [['parse', q.parse(name)], ['parseBatchSync', batch[i]]]) {
        const actual = Object.fromEntries(NON_VIDEO_KEYS.map(([, member]) => [member, record[member]]));
        assert.deepEqual(actual, expected, `${kind} ${name}`);
      }
    });
  });
