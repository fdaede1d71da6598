'use strict';
// Single names through the default model: the record's fields, origins and
// their offsets into the name as JavaScript indexes it.
const test = require('node:test');
const assert = require('node:assert/strict');
const q = require('..');

test('fields of typical names', async (t) => {
  const cases = [
    ['[Group] Show - 15 (1080p) [ABCD1234].mkv',
      { releaseGroup: 'Group', title: 'Show', resolution: '1080p', container: 'mkv' }],
    ['The.Show.S01E02-E04.1080p.WEB-DL.DDP5.1.H.264-GRP',
      { title: 'The Show', season: 1, episode: 2, episodeEnd: 4, episodes: [2, 3, 4], source: 'WEB-DL',
        videoCodec: 'H.264', audioCodec: 'DDP', audioChannels: '5.1', releaseGroup: 'GRP',
        numberingKind: 'season_episode' }],
    ['The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP',
      { title: 'The Matrix', year: 1999, resolution: '2160p', source: 'BluRay', videoCodec: 'HEVC',
        tenBit: true, hdr10: true, episodes: [], season: null }],
  ];
  for (const [name, expected] of cases) {
    await t.test(name, () => {
      const record = q.parse(name);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(record[key], value, key);
    });
  }
});

test('a record is a plain object with every documented key', () => {
  const record = q.parse('Some.Movie.2019.720p.WEB-DL-GRP');
  assert.equal(Object.getPrototypeOf(record), Object.prototype);
  for (const key of ['title', 'year', 'season', 'episode', 'episodes', 'absoluteEpisode', 'airDate', 'resolution',
    'source', 'videoCodec', 'audioCodec', 'audioChannels', 'hdr', 'releaseGroup', 'languages', 'subtitleLanguages',
    'container', 'edition', 'contentKind', 'contentConfidence', 'adult', 'adultConfidence', 'numberingKind',
    'numberingConfidence', 'packScope', 'packConfidence', 'specialKind', 'specialConfidence', 'anime',
    'animeConfidence', 'artist', 'album', 'author', 'version', 'architecture', 'volume', 'issue', 'chapter',
    'certainty', 'needsReview']) {
    assert.ok(key in record, key);
  }
  assert.ok(!('origins' in record), 'origins only on request');
  assert.equal(JSON.stringify(JSON.parse(JSON.stringify(record))), JSON.stringify(record));
  for (const key of ['contentConfidence', 'numberingConfidence']) {
    assert.ok(record[key] >= 0 && record[key] <= 1, key);
  }
});

test('origins index the name as given, past trimmed space and multi-unit characters', () => {
  const names = [
    'The.Show.S01E02.1080p.WEB-DL-GRP',
    ' \t  The.Show.S01E02.1080p.WEB-DL-GRP  ',
    '[Group] 進撃の巨人 第2期 - 05 [1080p].mkv',
    '😀 Émission.S02E03.720p-GRP',
  ];
  for (const name of names) {
    const { origins } = q.parse(name, { origins: true });
    const spans = origins.filter((o) => o.begin >= 0);
    assert.ok(spans.length > 0, name);
    for (const origin of spans) {
      assert.equal(name.slice(origin.begin, origin.end), origin.text, `${name}: ${origin.field}`);
    }
    for (const origin of origins.filter((o) => o.begin < 0)) {
      assert.deepEqual([origin.text, origin.end, origin.unresolved], ['', -1, false]);
    }
  }
});

test('a name of only spaces and an empty name give empty records, not errors', () => {
  for (const name of ['', '   ']) {
    const record = q.parse(name);
    assert.equal(record.title, '');
    assert.deepEqual(record.episodes, []);
  }
});

test('an explicit Parser over the default model answers as the module does', () => {
  const parser = new q.Parser({ modelDir: q.defaultModelDir() });
  const name = '[SubsPlease] Sousou no Frieren - 12 (1080p) [ABCD1234].mkv';
  assert.deepEqual(parser.parse(name), q.parse(name));
  assert.equal(parser.modelDir, q.defaultModelDir());
  parser.close();
});
