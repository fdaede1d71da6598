#!/usr/bin/python3
"""Names per second through the Python binding: one by one, and through the
batch at 1 and 2 worker threads, with the share of the time spent turning C
results into Releases. Each measurement runs whole passes over the names for
at least --seconds.

usage: bench.py [--model DIR] [--seconds S] [FILE]

FILE holds one name per line (a JSON object per line contributes its "name");
without it the validation share of ../shared/corpora is used.
"""
import argparse
import ctypes
import hashlib
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import quorvanite  # noqa: E402
from quorvanite._abi import ResultHandle  # noqa: E402
from quorvanite._library import library  # noqa: E402

CORPORA = Path(__file__).resolve().parent.parent.parent / "shared" / "corpora"


def read_names(path):
    if path:
        lines = Path(path).read_text(encoding="utf-8", errors="surrogateescape").splitlines()
        return [json.loads(line)["name"] if line.startswith("{") else line for line in lines]
    names = []
    for corpus in sorted(CORPORA.glob("*.jsonl")):
        for line in corpus.read_text(encoding="utf-8").splitlines():
            name = json.loads(line)["name"]
            if int(hashlib.sha1(name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 10 == 0:
                names.append(name)
    return names


def measure(label, names, run, seconds):
    run(names)  # warm up: batch workers, caches
    passes = 0
    wall = time.perf_counter()
    cpu = time.process_time()
    while True:
        run(names)
        passes += 1
        elapsed = time.perf_counter() - wall
        if elapsed >= seconds:
            break
    cpu = time.process_time() - cpu
    count = passes * len(names)
    print(f"{label:<34} {count / elapsed:>9.0f} names/s   {elapsed / count * 1e6:7.1f} us/name wall"
          f"   {cpu / count * 1e6:7.1f} us/name CPU")
    return count / elapsed


def main():
    options = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    options.add_argument("--model")
    options.add_argument("--seconds", type=float, default=3.0)
    options.add_argument("file", nargs="?")
    arguments = options.parse_args()
    names = read_names(arguments.file)
    parser = quorvanite.Parser(arguments.model)
    print(f"{len(names)} names, model {parser.model_dir}, library {quorvanite.library_path()}")

    lib = library()
    encoded = [name.encode("utf-8", "surrogateescape") for name in names]
    result = ctypes.POINTER(ResultHandle)()

    def c_only(_):
        for name in encoded:
            lib.rp_parse(parser._handle, name, ctypes.byref(result))
            lib.rp_result_free(result)

    measure("C calls only, one by one", names, c_only, arguments.seconds)
    one = measure("parse(), one by one", names, lambda batch: [parser.parse(n) for n in batch], arguments.seconds)
    for threads in (1, 2):
        rate = measure(f"parse_batch(threads={threads})", names,
                       lambda batch: parser.parse_batch(batch, threads=threads), arguments.seconds)
        print(f"{'':<34} {rate / one:.2f} x one by one")


if __name__ == "__main__":
    main()
