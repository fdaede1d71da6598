// Parses every line of a names file with parse-torrent-name and writes one
// JSON object per name to standard output, as `quorvanite parse` does.
//   node bench/ptn_parse.mjs PTN_FOLDER NAMES_FILE
import { createRequire } from "node:module";
import { readFileSync, writeSync } from "node:fs";
import { join } from "node:path";

const [folder, file] = process.argv.slice(2);
const ptn = createRequire(join(folder, "package.json"))("parse-torrent-name");
const names = readFileSync(file, "utf8").split("\n");
if (names.length && names[names.length - 1] === "") names.pop();
let out = [];
let size = 0;
for (const name of names) {
    const line = JSON.stringify({ name, ...ptn(name) });
    out.push(line);
    size += line.length;
    if (size > 1 << 16) {
        writeSync(1, out.join("\n") + "\n");
        out = [];
        size = 0;
    }
}
if (out.length) writeSync(1, out.join("\n") + "\n");
