// Writes the any-ascii transliteration of every Latin and Cyrillic letter
// outside ASCII that the character map may use, one "hex<TAB>text" line each.
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import path from "node:path";

const modules = process.argv[2];
const anyAscii = (await import(pathToFileURL(path.join(modules, "any-ascii", "any-ascii.js")))).default;

const ranges = [
  [0x0080, 0x2fff], [0xa720, 0xa7ff], [0xab30, 0xab6f], [0xfb00, 0xfb06],
  [0x10780, 0x107bf], [0x1df00, 0x1dfff],
];
const latinLetter = /^[\p{L}]$/u;
const latin = /^\p{Script=Latin}$/u;
const lines = [];
for (const [lo, hi] of ranges) {
  for (let cp = lo; cp <= hi; ++cp) {
    const ch = String.fromCodePoint(cp);
    if (!latinLetter.test(ch)) continue;
    const cyrillic = cp >= 0x0400 && cp <= 0x052f;
    if (!cyrillic && !latin.test(ch)) continue;
    lines.push(cp.toString(16).toUpperCase().padStart(4, "0") + "\t" + anyAscii(ch));
  }
}
process.stdout.write(lines.join("\n") + "\n");
