#!/usr/bin/env node
'use strict';
// Names per second of quorvanite against the JavaScript parsers
// parse-torrent-title and parse-torrent-name, over the names of the labelled
// corpora, and the binding's own cost per name. The peers are not
// dependencies of this package: install them into a folder of their own and
// name it with --peers (or QUORVANITE_BENCH_PEERS); without one they are left
// out.
//
//   mkdir -p "$PEERS" && cd "$PEERS" && npm init -y &&
//     npm install parse-torrent-title parse-torrent-name
//   node node/bench/bench.js --peers "$PEERS" [--corpora DIR] [--rounds N] [--seconds S]
//
// Timings on a shared machine are noisy: every contender runs once per round,
// rounds interleave them, and each one's median round is reported together
// with its ratio to the peers from the same run. CPU time per name (all
// threads of the process) is less disturbed by other load than wall time.
//
// The binding's own cost is `parse` against the library alone: rp_parse and
// rp_result_free in a native hook, over names it converts first. Both run on
// one native parser (the class under Parser, whose parse gives the same
// record), so that they share the model's memory and its caches. Four take
// turns every 64 names, so that all see the same load from the rest of the
// machine, each timed by the process's CPU clock: the hook over the 64 names
// at once, `parse` name by name, the hook name by name, and the hook with no
// name (the call's own cost). The library runs slower called name by name,
// with other work between the names, than in a tight loop, so:
// - parse minus the hook name by name, plus the hook's own call, is the
//   binding's own cost (the call, the options, building the record, its
//   garbage; the name's conversion, which both do, is left out of it);
// - parse minus the native loop adds the library's own slowdown to that.
// Each is the median over the rounds. Both swing with the load on the
// machine, since the binding's code and data meet caches that the library
// has just filled; a record built over and over for the same parsed name
// (a second hook) shows the work alone, with warm caches.
const fs = require('node:fs');
const path = require('node:path');
const { parseArgs } = require('node:util');
const q = require('..');

const binding = require(path.join(__dirname, '..', 'build', 'Release', 'quorvanite.node'));

const repoRoot = path.resolve(__dirname, '..', '..');
const { values: args } = parseArgs({
  options: {
    peers: { type: 'string', default: process.env.QUORVANITE_BENCH_PEERS || '' },
    corpora: { type: 'string', default: path.resolve(repoRoot, '..', 'shared', 'corpora') },
    rounds: { type: 'string', default: '5' },
    seconds: { type: 'string', default: '1' },
  },
});

function corpusNames(dir) {
  const files = fs.readdirSync(dir).filter((file) => file.endsWith('.jsonl')).sort();
  return files.flatMap((file) => fs.readFileSync(path.join(dir, file), 'utf8').split('\n')
    .filter((line) => line.trim()).map((line) => JSON.parse(line).name));
}

function peer(name) {
  if (!args.peers) return null;
  try {
    return require(require.resolve(name, { paths: [args.peers] }));
  } catch {
    return null;
  }
}

const PARSE = 'quorvanite parse';
const CHUNK = 64;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Passes over all names until `seconds` have gone: names per second of wall
// time, and CPU microseconds per name over all of the process's threads.
async function measure(run, names, seconds) {
  let passes = 0;
  const start = process.hrtime.bigint();
  const cpuStart = process.cpuUsage();
  let elapsed = 0;
  do {
    await run(names);
    passes += 1;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  } while (elapsed < seconds);
  const cpu = process.cpuUsage(cpuStart);
  const count = passes * names.length;
  return { rate: count / elapsed, cpuMicros: (cpu.user + cpu.system) / count };
}

// CPU nanoseconds of the process in run().
function cpuNanos(run) {
  const start = process.cpuUsage();
  run();
  const used = process.cpuUsage(start);
  return (used.user + used.system) * 1000;
}

// One pass over the names: CPU microseconds per name of the library in a
// native loop, of parse, of the library called name by name, and of the
// hook's call alone.
function bindingCost(library, names) {
  const nanos = { loop: 0, parse: 0, call: 0, hook: 0 };
  for (let i = 0; i < names.length; i += CHUNK) {
    const chunk = names.slice(i, i + CHUNK);
    nanos.loop += cpuNanos(() => library.parseAndDiscard(chunk));
    nanos.parse += cpuNanos(() => { for (const name of chunk) library.parse(name); });
    nanos.call += cpuNanos(() => { for (const name of chunk) library.parseAndDiscard([name]); });
    nanos.hook += cpuNanos(() => { for (let j = 0; j < chunk.length; j += 1) library.parseAndDiscard([]); });
  }
  return Object.fromEntries(Object.entries(nanos).map(([key, value]) => [key, value / names.length / 1000]));
}

// CPU microseconds of building a record, over every 16th name: each name's
// record is built REPEATS times after one parse, less the parse alone.
const REPEATS = 20;
function recordCost(library, names) {
  const sample = names.filter((name, i) => i % 16 === 0);
  let nanos = 0;
  for (const name of sample) {
    nanos += cpuNanos(() => library.remakeRecord(name, REPEATS)) - cpuNanos(() => library.remakeRecord(name, 0));
  }
  return nanos / (sample.length * REPEATS) / 1000;
}

async function main() {
  const names = corpusNames(args.corpora);
  const ptt = peer('parse-torrent-title');
  const ptn = peer('parse-torrent-name');
  const parser = new q.Parser();
  const library = new binding.Parser(parser.modelDir);
  const contenders = [
    ['parse-torrent-title', ptt && ((list) => { for (const name of list) ptt.parse(name); })],
    ['parse-torrent-name', ptn && ((list) => { for (const name of list) ptn(name); })],
    [PARSE, (list) => { for (const name of list) parser.parse(name); }],
    ['quorvanite parseBatch, 1 thread', (list) => parser.parseBatch(list, { threads: 1 })],
    ['quorvanite parseBatch, 2 threads', (list) => parser.parseBatch(list, { threads: 2 })],
  ].filter(([label, run]) => run || console.log(`${label}: no peer folder holds it (--peers), left out`));

  const rounds = new Map(contenders.map(([label]) => [label, []]));
  for (const [, run] of contenders) await run(names.slice(0, 200)); // warm up, build batch workers
  for (let round = 0; round < Number(args.rounds); round += 1) {
    for (const [label, run] of contenders) rounds.get(label).push(await measure(run, names, Number(args.seconds)));
  }
  const typical = new Map([...rounds].map(([label, list]) => [label, {
    rate: median(list.map((m) => m.rate)), cpuMicros: median(list.map((m) => m.cpuMicros)) }]));

  console.log(`${names.length} names from ${args.corpora}, median of ${args.rounds} rounds, node ${process.version}`);
  const reference = ['parse-torrent-title', 'parse-torrent-name'].filter((label) => typical.has(label));
  console.log(['contender'.padEnd(44), 'names/s'.padStart(10), 'CPU us/name'.padStart(12),
    ...reference.map((r) => `vs ${r}`.padStart(24))].join(''));
  for (const [label, { rate, cpuMicros }] of typical) {
    const ratios = reference.map((r) => `${(rate / typical.get(r).rate).toFixed(2)}x`.padStart(24));
    console.log([label.padEnd(44), rate.toFixed(0).padStart(10), cpuMicros.toFixed(1).padStart(12), ...ratios]
      .join(''));
  }

  const costs = [];
  for (let round = 0; round < Number(args.rounds); round += 1) {
    costs.push({ ...bindingCost(library, names), record: library.remakeRecord ? recordCost(library, names) : NaN });
  }
  const typicalCost = (key) => median(costs.map((c) => c[key])).toFixed(2);
  const own = costs.map((c) => c.parse - c.call + c.hook);
  const withSlowdown = costs.map((c) => c.parse - c.loop);
  console.log(`CPU us/name, median of ${args.rounds} rounds taking turns every ${CHUNK} names:`);
  console.log(`  library alone, native loop          ${typicalCost('loop')}`);
  console.log(`  library alone, called name by name  ${typicalCost('call')} (of which the hook's call ` +
    `${typicalCost('hook')})`);
  console.log(`  parse                               ${typicalCost('parse')}`);
  console.log(`  binding's own cost (parse - library called name by name + the hook's call): ` +
    `${median(own).toFixed(2)} (rounds: ${own.map((d) => d.toFixed(2)).join(' ')})`);
  console.log(`  parse - library in a native loop: ${median(withSlowdown).toFixed(2)} ` +
    `(rounds: ${withSlowdown.map((d) => d.toFixed(2)).join(' ')})`);
  console.log(`  building a record alone, warm: ${typicalCost('record')} ` +
    `(rounds: ${costs.map((c) => c.record.toFixed(2)).join(' ')})`);
  library.close();
  parser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
