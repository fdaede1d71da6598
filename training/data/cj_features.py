"""The Chinese/Japanese detector's hashed features, as the library computes them.

`features(text)` is the plain reference; `hash_many` hashes many symbol
sequences of one length at once with numpy (same FNV-1a 64-bit).
"""

import numpy as np

PAD_BEFORE, PAD_AFTER = 0x110000, 0x110001
TAG_NGRAM, TAG_SKIP2, TAG_SKIP3, TAG_LENGTH, TAG_REPEAT = 0x110002, 0x110003, 0x110004, 0x110005, 0x110006
LENGTH_BASE = 0x120000
CONTIGUOUS_MASK = 30  # n-grams of 1 to 4 characters
SKIP_MASK = 12        # skip pairs at distances 2 and 3

FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
MASK64 = (1 << 64) - 1


def fnv(symbols):
    h = FNV_OFFSET
    for value in [len(symbols)] + list(symbols):
        for shift in (0, 8, 16, 24):
            h = ((h ^ ((value >> shift) & 0xFF)) * FNV_PRIME) & MASK64
    return h


def feature_sequences(cps, contiguous_mask=CONTIGUOUS_MASK, skip_mask=SKIP_MASK):
    n = len(cps)
    out = []
    padded = [PAD_BEFORE] + list(cps) + [PAD_AFTER]
    for k in (1, 2, 3, 4):
        if contiguous_mask >> k & 1 and n + 2 >= k:
            for j in range(0, n + 2 - k + 1):
                out.append((TAG_NGRAM,) + tuple(padded[j:j + k]))
    for d, tag in ((2, TAG_SKIP2), (3, TAG_SKIP3)):
        if skip_mask >> d & 1 and d < n:
            for i in range(d, n):
                out.append((tag, cps[i - d], cps[i]))
    out.append((TAG_LENGTH, LENGTH_BASE + min(n, 12)))
    if len(set(cps)) < n:
        out.append((TAG_REPEAT,))
    return out


def features(cps, contiguous_mask=CONTIGUOUS_MASK, skip_mask=SKIP_MASK):
    """Sorted, distinct feature hashes of a code point sequence."""
    return sorted(set(fnv(s) for s in feature_sequences(cps, contiguous_mask, skip_mask)))


def hash_many(sequences):
    """Hashes of equal-length symbol sequences given as an (M, L) uint32 array."""
    seqs = np.asarray(sequences, dtype=np.uint64)
    m, length = seqs.shape
    h = np.full(m, FNV_OFFSET, dtype=np.uint64)
    prime = np.uint64(FNV_PRIME)
    columns = [np.full(m, length, dtype=np.uint64)] + [seqs[:, i] for i in range(length)]
    with np.errstate(over="ignore"):
        for col in columns:
            for shift in (0, 8, 16, 24):
                h = (h ^ ((col >> np.uint64(shift)) & np.uint64(0xFF))) * prime
    return h


def feature_hashes(texts):
    """(row, low 32 bits of the hash) of every feature of every text."""
    by_length = {}
    owners = {}
    for row, text in enumerate(texts):
        for seq in feature_sequences([ord(c) for c in text]):
            by_length.setdefault(len(seq), []).append(seq)
            owners.setdefault(len(seq), []).append(row)
    all_rows, all_hashes = [], []
    for length in sorted(by_length):
        hashes = hash_many(np.array(by_length[length], dtype=np.uint64))
        all_hashes.append((hashes & np.uint64(0xFFFFFFFF)).astype(np.int64))
        all_rows.append(np.array(owners[length], dtype=np.int64))
    return np.concatenate(all_rows), np.concatenate(all_hashes)


def bucket_rows(rows, hashes, count, buckets):
    """Distinct bucket indices per text: (flat indices, row offsets)."""
    pairs = np.unique(rows * buckets + (hashes & (buckets - 1)))
    rows, cols = pairs // buckets, pairs % buckets
    offsets = np.searchsorted(rows, np.arange(count + 1))
    return cols, offsets
