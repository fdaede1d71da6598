#!/usr/bin/env node
'use strict';
// Names per second of quorvanite against the JavaScript parsers
// parse-torrent-title and parse-torrent-name, over the names of the labelled
// corpora. The peers are not dependencies of this package: install them into
// a folder of their own and name it with --peers (or QUORVANITE_BENCH_PEERS):
//
//   mkdir -p /work/scratch-js && cd /work/scratch-js && npm init -y &&
//     npm install parse-torrent-title parse-torrent-name
//   node node/bench/bench.js --peers /work/scratch-js [--corpora DIR] [--rounds N] [--seconds S]
//
// Timings on a shared machine are noisy: every contender runs once per round,
// rounds interleave them, and each one's best round is reported together with
// its ratio to the peers from the same run. CPU time per name (all threads of
// the process) is less disturbed by other load than wall time.
const fs = require('node:fs');
const path = require('node:path');
const { parseArgs } = require('node:util');
const q = require('..');

const repoRoot = path.resolve(__dirname, '..', '..');
const { values: args } = parseArgs({
  options: {
    peers: { type: 'string', default: process.env.QUORVANITE_BENCH_PEERS || '/work/scratch-js' },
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
  try {
    return require(require.resolve(name, { paths: [args.peers] }));
  } catch {
    return null;
  }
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

async function main() {
  const names = corpusNames(args.corpora);
  const ptt = peer('parse-torrent-title');
  const ptn = peer('parse-torrent-name');
  const parser = new q.Parser();
  const contenders = [
    ['parse-torrent-title', ptt && ((list) => { for (const name of list) ptt.parse(name); })],
    ['parse-torrent-name', ptn && ((list) => { for (const name of list) ptn(name); })],
    ['quorvanite parse', (list) => { for (const name of list) parser.parse(name); }],
    ['quorvanite parseBatch, 1 thread', (list) => parser.parseBatch(list, { threads: 1 })],
    ['quorvanite parseBatch, 2 threads', (list) => parser.parseBatch(list, { threads: 2 })],
  ].filter(([label, run]) => run || console.log(`${label}: not found under ${args.peers}, left out`));

  const best = new Map(contenders.map(([label]) => [label, { rate: 0, cpuMicros: Infinity }]));
  for (const [, run] of contenders) await run(names.slice(0, 200)); // warm up, build batch workers
  for (let round = 0; round < Number(args.rounds); round += 1) {
    for (const [label, run] of contenders) {
      const { rate, cpuMicros } = await measure(run, names, Number(args.seconds));
      const kept = best.get(label);
      best.set(label, { rate: Math.max(kept.rate, rate), cpuMicros: Math.min(kept.cpuMicros, cpuMicros) });
    }
  }

  console.log(`${names.length} names from ${args.corpora}, best of ${args.rounds} rounds, node ${process.version}`);
  const reference = ['parse-torrent-title', 'parse-torrent-name'].filter((label) => best.has(label));
  console.log(['contender'.padEnd(34), 'names/s'.padStart(10), 'CPU us/name'.padStart(12),
    ...reference.map((r) => `vs ${r}`.padStart(24))].join(''));
  for (const [label, { rate, cpuMicros }] of best) {
    const ratios = reference.map((r) => `${(rate / best.get(r).rate).toFixed(2)}x`.padStart(24));
    console.log([label.padEnd(34), rate.toFixed(0).padStart(10), cpuMicros.toFixed(1).padStart(12), ...ratios]
      .join(''));
  }
  parser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
