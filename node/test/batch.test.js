'use strict';
// Batches: the same records as one-by-one parsing, in the order given, from the
// Promise and the synchronous form, with any thread count.
const test = require('node:test');
const assert = require('node:assert/strict');
const q = require('..');

// Lengths differ widely, so the library's longest-first buckets reorder them.
const NAMES = [
  'A.Movie.2019.720p.BluRay.x264-X',
  '[Group] Show - 15 (1080p) [ABCD1234].mkv',
  'x',
  'The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP',
  'Pink Floyd - The Dark Side of the Moon (1973) [FLAC]',
  '流浪地球 第二季 1080p WEB-DL',
  'Adobe.Photoshop.2024.v25.1.x64-GRP',
  '',
  'The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP',
];
const MANY = Array.from({ length: 150 }, (_, i) => `${NAMES[i % NAMES.length]}${i % 3 ? '' : ` ${i}`}`);

function oneByOne(names, options) {
  return names.map((name) => q.parse(name, options));
}

test('parseBatch gives the records of parse, in the order given', async (t) => {
  const expected = oneByOne(MANY, { origins: true });
  for (const threads of [undefined, 1, 2, 3]) {
    await t.test(`threads ${threads}`, async () => {
      assert.deepEqual(await q.parseBatch(MANY, { threads, origins: true }), expected);
    });
  }
});

test('parseBatchSync gives the same records', () => {
  assert.deepEqual(q.parseBatchSync(NAMES, { threads: 2 }), oneByOne(NAMES));
  assert.deepEqual(q.parseBatchSync([]), []);
});

test('an empty list resolves to an empty array', async () => {
  assert.deepEqual(await q.parseBatch([]), []);
});

test('batches in flight at once each get their own names back', async () => {
  const parser = new q.Parser();
  const lists = [MANY, NAMES, MANY.slice().reverse(), NAMES.slice(2)];
  const pending = lists.map((names, i) => parser.parseBatch(names, { threads: 1 + (i % 2) }));
  // The JavaScript thread goes on parsing single names meanwhile.
  assert.equal(parser.parse(NAMES[1]).releaseGroup, 'Group');
  const results = await Promise.all(pending);
  results.forEach((records, i) => assert.deepEqual(records.map((r) => r.title), oneByOne(lists[i]).map((r) => r.title)));
  parser.close();
});

test('closing a parser while its batch runs lets the batch finish', async () => {
  const parser = new q.Parser();
  const pending = parser.parseBatch(MANY, { threads: 2 });
  parser.close();
  assert.equal((await pending).length, MANY.length);
  assert.throws(() => parser.parse('x'), { code: 'ERR_PARSER_CLOSED' });
  await assert.rejects(parser.parseBatch(['x']), { code: 'ERR_PARSER_CLOSED' });
});

test('worker threads parse with their own parsers, and may be terminated mid-batch', async () => {
  const { Worker } = require('node:worker_threads');
  const code = `
    const q = require(${JSON.stringify(require.resolve('..'))});
    const { parentPort, workerData } = require('node:worker_threads');
    parentPort.postMessage({ group: q.parse(workerData.name).releaseGroup });
    q.parseBatch(workerData.names, { threads: 2 }).then((r) => parentPort.postMessage({ done: r.length }));`;
  const names = Array.from({ length: 2000 }, (_, i) => `Some.Show.S01E${i}.1080p.WEB-DL-GRP`);
  const workers = [0, 1, 2].map(() => new Worker(code, { eval: true, workerData: { name: NAMES[1], names } }));
  const first = await Promise.all(workers.map((worker) => new Promise((resolve) => worker.once('message', resolve))));
  assert.deepEqual(first, [{ group: 'Group' }, { group: 'Group' }, { group: 'Group' }]);
  // The batches are running now; the process must outlive their workers.
  await Promise.all(workers.map((worker) => worker.terminate()));
  assert.equal(q.parse(NAMES[1]).releaseGroup, 'Group');
});
