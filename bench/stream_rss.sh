#!/usr/bin/env bash
# Streams a million names through `quorvanite parse --threads 2` on standard
# input and prints the tool's resident memory as the names go by: after
# warm-up it should stay flat. A benchmark, not a test: it prints figures and
# exits 0 unless the tool fails.
#
#   bench/stream_rss.sh BUILD [CORPORA_DIR]
#
# Environment: NAMES (default 1000000), THREADS (default 2), and
# QUORVANITE_MODEL_DIR as the tool reads it.
#
# The names are the labelled corpora's, repeated and perturbed so that no two
# are alike (separators swapped, digits changed, a numbered group appended):
# a cache that grows with distinct names shows up here. Resident memory
# (VmRSS, and the peak VmHWM) is read from /proc when the tool has written
# the line of the Nth name, N in 10K, 50K, 100K, 250K, 500K, 750K and 10K
# before the end (the tool may have exited by the last line).
set -euo pipefail

usage="usage: stream_rss.sh BUILD [CORPORA_DIR]"
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?$usage}
corpora=${2:-$here/../shared/corpora}
tool="$build/tools/quorvanite/quorvanite"
[ -x "$tool" ] || { echo "stream_rss.sh: $tool is not built" >&2; exit 2; }

exec /usr/bin/python3 - "$tool" "$corpora" "${NAMES:-1000000}" "${THREADS:-2}" <<'EOF'
import glob, json, random, subprocess, sys, threading, time

tool, corpora, total, threads = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
base = []
for path in sorted(glob.glob(corpora + "/*.jsonl")):
    for line in open(path, encoding="utf-8"):
        if line.strip():
            # One name a line: a name with a line break in it would be two.
            base.append(" ".join(json.loads(line)["name"].splitlines()))
if not base:
    sys.exit(f"stream_rss.sh: no names in {corpora}")

def perturbed(index, rng):
    name = base[index % len(base)]
    if index >= len(base):  # the first round is the corpora as they are
        separator = rng.choice(". _")
        name = name.replace(".", separator) if separator != "." else name.replace(" ", ".")
        name = "".join(rng.choice("0123456789") if c.isdigit() and rng.random() < 0.3 else c for c in name)
        name += f"-G{index}"
    return name

def feed(stdin):
    rng = random.Random(7)
    chunk = []
    for i in range(total):
        chunk.append(perturbed(i, rng))
        if len(chunk) == 4096:
            stdin.write(("\n".join(chunk) + "\n").encode("utf-8"))
            chunk.clear()
    if chunk:
        stdin.write(("\n".join(chunk) + "\n").encode("utf-8"))
    stdin.close()

def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) // 1024
    return values

process = subprocess.Popen([tool, "parse", "--threads", threads], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, bufsize=1 << 20)
feeder = threading.Thread(target=feed, args=(process.stdin,))
feeder.start()
marks = sorted({m for m in (10_000, 50_000, 100_000, 250_000, 500_000, 750_000, total - 10_000) if 0 < m < total})
print(f"{total} names ({len(base)} distinct in the corpora, perturbed after the first round), "
      f"--threads {threads}")
print(f"{'names':>9} {'seconds':>8} {'VmRSS MiB':>10} {'VmHWM MiB':>10}")
started = time.monotonic()
lines = 0
rows = []
for _ in process.stdout:
    lines += 1
    if marks and lines == marks[0]:
        marks.pop(0)
        m = memory(process.pid)
        rows.append((lines, m["VmRSS"]))
        print(f"{lines:>9} {time.monotonic() - started:>8.1f} {m['VmRSS']:>10} {m['VmHWM']:>10}", flush=True)
feeder.join()
code = process.wait()
if code != 0 or lines != total:
    sys.exit(f"stream_rss.sh: the tool exited {code} after {lines} of {total} lines")
if rows:
    print(f"growth from {rows[0][0]} names to {rows[-1][0]}: {rows[-1][1] - rows[0][1]:+d} MiB")
EOF
