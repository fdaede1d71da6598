#!/usr/bin/python3
"""Checks the Python features against the library's: scores random Han strings
with the shipped chinese_japanese.bin in Python and through quorvanite-encode,
and compares the probabilities (they must be identical doubles).

    check_cj_features.py path/to/quorvanite-encode [model dir]
"""

import json
import math
import os
import random
import struct
import subprocess
import sys

import numpy as np

import cj_features
import sources


def load_model(path):
    data = open(path, "rb").read()
    version, buckets, cmask, smask, bits, threshold, scale = struct.unpack_from("<IIIIIif", data, 8)
    assert bits == 8
    weights = np.frombuffer(data, dtype=np.int8, offset=36).astype(np.int64)
    return buckets, cmask, smask, threshold, np.float32(scale), weights


def sigmoid(x):
    return 1.0 / (1.0 + math.exp(-x)) if x >= 0 else math.exp(x) / (1.0 + math.exp(x))


def main():
    tool = sys.argv[1]
    model_dir = sys.argv[2] if len(sys.argv) > 2 else sources.MODEL_DIR
    buckets, cmask, smask, threshold, scale, weights = load_model(os.path.join(model_dir, "chinese_japanese.bin"))
    rng = random.Random(7)
    alphabet = [chr(c) for c in range(0x4E00, 0x4E00 + 60)] + ["\u3400", "\uF900", "\U00020000", "\U0002FA1F"]
    texts = []
    for _ in range(5000):
        n = rng.randint(1, 20)
        texts.append("".join(rng.choice(alphabet) for _ in range(n)))
    out = subprocess.run([tool, "--model", model_dir], input="\n".join(texts) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    mismatches = 0
    for text, line in zip(texts, out):
        got = json.loads(line)["cj"]["probability"]
        hashes = cj_features.features([ord(c) for c in text], cmask, smask)
        bucket_set = sorted(set((h & 0xFFFFFFFF) & (buckets - 1) for h in hashes))
        total = int(sum(weights[b] for b in bucket_set))
        want = sigmoid(float(np.float32(total) * scale))
        if got != want:
            mismatches += 1
            if mismatches < 5:
                print("mismatch", text, got, want)
    print(f"{len(texts)} strings, {mismatches} mismatches")
    return 1 if mismatches or len(out) != len(texts) else 0


if __name__ == "__main__":
    sys.exit(main())
