'use strict';
// File paths: the file name with what it lacks taken from its folders, and
// origins that index the path as given.
const test = require('node:test');
const assert = require('node:assert/strict');
const q = require('..');

const skip = !q.hasParsePath && 'the library has no rp_parse_path';

test('a path fills the file name from its folders', { skip }, () => {
  const cases = [
    ['/media/TV/The Show/Season 02/The.Show.S02E05.1080p.WEB-DL-GRP.mkv',
      { title: 'The Show', season: 2, episode: 5, resolution: '1080p', releaseGroup: 'GRP', container: 'mkv' }],
    ['C:\\Downloads\\Movie.2019.1080p.BluRay-GRP\\movie.mkv',
      { year: 2019, resolution: '1080p', source: 'BluRay', releaseGroup: 'GRP' }],
    [' /données/Séries/Émission (2020)/Saison 1/E03.mkv', { title: 'Émission', year: 2020, season: 1, episode: 3 }],
  ];
  for (const [filePath, expected] of cases) {
    const record = q.parsePath(filePath);
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(record[key], value, `${filePath}: ${key}`);
    assert.deepEqual(new q.Parser().parsePath(filePath), record);
  }
});

test('origins of a path index the path as given', { skip }, () => {
  for (const filePath of [' /données/Séries/Émission (2020)/Saison 1/E03.mkv',
    '/😀/Show/Season 1/Show.S01E02.720p-GRP.mkv']) {
    const spans = q.parsePath(filePath, { origins: true }).origins.filter((o) => o.begin >= 0);
    assert.ok(spans.length > 2, filePath);
    for (const origin of spans) assert.equal(filePath.slice(origin.begin, origin.end), origin.text, origin.field);
  }
});

test('a path is checked as a name is', { skip }, () => {
  assert.throws(() => q.parsePath(5), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  assert.throws(() => q.parsePath('/tv/a\0b.mkv'), { name: 'TypeError', code: 'ERR_INVALID_ARG_VALUE' });
});
