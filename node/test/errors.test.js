'use strict';
// Failures become JavaScript errors: TypeError and RangeError for bad
// arguments, Error with the library's code for what the library refuses. None
// of them, nor NUL characters or very long names, may take the process down.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const q = require('..');

const NOT_STRINGS = [5, null, undefined, {}, ['a'], Symbol('a'), 10n, () => 'a', true, new String('a')];

test('a name that is not a string is a TypeError', async () => {
  for (const value of NOT_STRINGS) {
    const expected = { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' };
    assert.throws(() => q.parse(value), expected);
    assert.throws(() => q.parseBatchSync([value]), expected);
    await assert.rejects(q.parseBatch(['fine', value]), { ...expected, message: /names\[1\]/ });
  }
  for (const value of ['a', 5, null, {}]) {
    assert.throws(() => q.parseBatchSync(value), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
    await assert.rejects(q.parseBatch(value), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  }
});

test('a name with a NUL character is refused, not cut short', async () => {
  const expected = { name: 'TypeError', code: 'ERR_INVALID_ARG_VALUE' };
  for (const name of ['The.Show\0.S01E02.1080p', '\0', 'Movie.2019\0']) {
    assert.throws(() => q.parse(name), expected);
    assert.throws(() => q.parseBatchSync(['fine', name]), expected);
    await assert.rejects(q.parseBatch([name]), expected);
  }
  assert.equal(q.parse('[Group] Show - 15 (1080p) [ABCD1234].mkv').releaseGroup, 'Group', 'still parses');
});

test('names of 16 KiB and beyond parse without harm', async () => {
  const base = 'The.Show.S01E02.1080p.WEB-DL-GRP.';
  const names = [
    base + 'x'.repeat(16384 - base.length),   // the longest name the network reads
    base + 'x'.repeat(16385 - base.length),   // one byte more: the library falls back
    '語'.repeat(16384 / 3 + 1),               // 16 KiB of UTF-8 from fewer UTF-16 units
    '😀'.repeat(4097),                          // surrogate pairs
    'a.'.repeat(64 * 1024),
  ];
  const records = names.map((name) => q.parse(name, { origins: true }));
  assert.equal(records[0].fallback, false);
  assert.equal(records[1].fallback, true);
  for (const record of records) assert.equal(typeof record.title, 'string');
  assert.deepEqual(await q.parseBatch(names, { threads: 2, origins: true }), records);
});

test('options are checked', async () => {
  for (const options of [5, 'origins', []]) {
    assert.throws(() => q.parse('x', options), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  }
  for (const threads of [-1, 1.5, 257, NaN, Infinity]) {
    assert.throws(() => q.parseBatchSync(['x'], { threads }), { name: 'RangeError', code: 'ERR_OUT_OF_RANGE' });
    await assert.rejects(q.parseBatch(['x'], { threads }), { name: 'RangeError' });
  }
  assert.throws(() => q.parseBatchSync(['x'], { threads: '2' }), { name: 'TypeError' });
});

function modelCopy(t, change) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvanite-model-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const file of fs.readdirSync(q.defaultModelDir())) {
    if (file.endsWith('.bin')) fs.copyFileSync(path.join(q.defaultModelDir(), file), path.join(dir, file));
  }
  change(dir);
  return dir;
}

test('the library\'s failures carry its status as code and status', (t) => {
  const cases = [
    ['an empty directory name', '', 'RP_ERROR_ARGUMENT', 1, /model directory is required/],
    ['a directory without the model', os.tmpdir(), 'RP_ERROR_MODEL_FILES', 2, /required model files/],
    ['a missing file', modelCopy(t, (dir) => fs.rmSync(path.join(dir, 'character_map.bin'))),
      'RP_ERROR_MODEL_FILES', 2, /required model files/],
    ['a truncated network', modelCopy(t, (dir) => fs.truncateSync(path.join(dir, 'segmenter.bin'), 100)),
      'RP_ERROR_MODEL_LOAD', 3, /segmenter/],
  ];
  for (const [what, modelDir, code, status, message] of cases) {
    assert.throws(() => new q.Parser({ modelDir }), (error) => {
      assert.ok(error instanceof Error, what);
      assert.deepEqual([error.code, error.status], [code, status], what);
      assert.match(error.message, message, what);
      return true;
    });
  }
});

test('a Parser needs a string model directory', () => {
  assert.throws(() => new q.Parser({ modelDir: 5 }), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  assert.throws(() => new q.Parser(5), { name: 'TypeError' });
  assert.throws(() => new q.Parser({ modelDir: 'a\0b' }), { name: 'TypeError', code: 'ERR_INVALID_ARG_VALUE' });
});

test('accuracy takes "exact" or "fast" only', () => {
  const before = q.getAccuracy();
  assert.throws(() => q.setAccuracy('quick'), { name: 'TypeError', code: 'ERR_INVALID_ARG_VALUE' });
  assert.throws(() => q.setAccuracy(1), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE' });
  assert.equal(q.getAccuracy(), before);
});
