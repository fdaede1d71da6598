#!/usr/bin/python3
"""Trains the Chinese/Japanese detector and writes models/default/chinese_japanese.bin.

Samples are Han-only strings: Chinese words from the jieba dictionary, the
pinyin package's phrases and CC-CEDICT (simplified and traditional forms);
Japanese words from naist-jdic; plus title-like phrases of 2 to 4 words of one
language. Strings found on both sides are dropped. Words are split by a hash
of their text into train (80%), validation (10%) and test (10%); phrases are
made from the words of one split only.

The model is a logistic regression over the library's hashed features (no bias:
the length feature, present once in every string, plays that part), trained
full-batch with Adam, quantised to signed 8-bit weights; the decision threshold
is chosen on the validation split, the accuracy reported on the test split.
"""

import hashlib
import os
import random
import sys

import numpy as np

import binfmt
import build_transliteration
import cj_features
import sources

BUCKETS = 1 << 21
WEIGHT_BITS = 8
EPOCHS = 400
L2 = 1e-6
PHRASES_PER_SIDE = {"train": 160000, "val": 20000, "test": 20000}


def han_only(text):
    return 1 <= len(text) <= 12 and all(sources.is_han(ord(c)) for c in text)


def chinese_words():
    words = set()
    with open(sources.JIEBA_DICT, encoding="utf-8") as f:
        for line in f:
            w = line.split(" ", 1)[0]
            if han_only(w):
                words.add(w)
    words.update(w for w in build_transliteration.pinyin_phrases() if han_only(w))
    for trad, simp, _ in build_transliteration.cedict_entries():
        words.update(w for w in (trad, simp) if han_only(w))
    return words


def japanese_words():
    return {row[0] for row in sources.naist_rows() if han_only(row[0])}


def split_of(text):
    h = int.from_bytes(hashlib.sha1(text.encode("utf-8")).digest()[:4], "little") % 10
    return "test" if h == 0 else "val" if h == 1 else "train"


def phrases(words, count, rng):
    pool = sorted(w for w in words if len(w) <= 6)
    out = set()
    while len(out) < count:
        parts = [rng.choice(pool) for _ in range(rng.randint(2, 4))]
        text = "".join(parts)
        while len(text) > 12:
            parts.pop()
            text = "".join(parts)
        if len(parts) >= 2:
            out.add(text)
    return out


def build_samples():
    zh, ja = chinese_words(), japanese_words()
    both = zh & ja
    zh -= both
    ja -= both
    rng = random.Random(20240601)
    samples = {}
    for split in ("train", "val", "test"):
        zh_split = {w for w in zh if split_of(w) == split}
        ja_split = {w for w in ja if split_of(w) == split}
        zh_split |= phrases(zh_split, PHRASES_PER_SIDE[split], rng) - ja
        ja_split |= phrases(ja_split, PHRASES_PER_SIDE[split], rng) - zh
        texts = sorted(zh_split) + sorted(ja_split)
        labels = np.array([0] * len(zh_split) + [1] * len(ja_split), dtype=np.float64)
        samples[split] = (texts, labels)
    return samples, len(zh), len(ja), len(both)


def row_sums(weights, cols, offsets):
    values = weights[cols]
    sums = np.add.reduceat(values, offsets[:-1]) if len(values) else np.zeros(len(offsets) - 1)
    sums[offsets[:-1] == offsets[1:]] = 0
    return sums


def train(cols, offsets, labels):
    counts = np.diff(offsets)
    rows = np.repeat(np.arange(len(labels)), counts)
    # Balance the two languages.
    pos = labels.sum()
    sample_weight = np.where(labels == 1, 0.5 / pos, 0.5 / (len(labels) - pos))
    w = np.zeros(BUCKETS)
    m = np.zeros(BUCKETS)
    v = np.zeros(BUCKETS)
    lr, b1, b2 = 0.05, 0.9, 0.999
    for t in range(1, EPOCHS + 1):
        z = row_sums(w, cols, offsets)
        p = 1.0 / (1.0 + np.exp(-z))
        g_rows = (p - labels) * sample_weight
        grad = np.bincount(cols, weights=g_rows[rows], minlength=BUCKETS) + L2 * w
        m = b1 * m + (1 - b1) * grad
        v = b2 * v + (1 - b2) * grad * grad
        w -= lr * (m / (1 - b1 ** t)) / (np.sqrt(v / (1 - b2 ** t)) + 1e-9)
    return w


def quantise(w):
    limit = (1 << (WEIGHT_BITS - 1)) - 1
    scale = float(np.abs(w).max()) / limit
    q = np.clip(np.round(w / scale), -limit - 1, limit).astype(np.int64)
    return q, np.float32(scale)


def accuracy(q, cols, offsets, labels, threshold, texts=None):
    sums = row_sums(q.astype(np.float64), cols, offsets)
    decided = (sums >= threshold).astype(np.float64)
    ok = decided == labels
    if texts is None:
        return ok.mean()
    lengths = np.array([len(t) for t in texts])
    sel = (lengths >= 2) & (lengths <= 12)
    return ok[sel].mean(), int(sel.sum())


def main():
    samples, zh_count, ja_count, both = build_samples()
    data = {}
    for split, (texts, _) in samples.items():
        rows, hashes = cj_features.feature_hashes(texts)
        data[split] = cj_features.bucket_rows(rows, hashes, len(texts), BUCKETS)
    cols, offsets = data["train"]
    w = train(cols, offsets, samples["train"][1])
    q, scale = quantise(w)

    vcols, voffsets = data["val"]
    vsums = row_sums(q.astype(np.float64), vcols, voffsets)
    vlabels = samples["val"][1]
    best = None
    for threshold in range(int(vsums.min()) - 1, int(vsums.max()) + 2):
        acc = ((vsums >= threshold) == (vlabels == 1)).mean()
        if best is None or acc > best[0] or (acc == best[0] and abs(threshold) < abs(best[1])):
            best = (acc, threshold)
    threshold = best[1]

    path = os.path.join(sources.MODEL_DIR, "chinese_japanese.bin")
    size = binfmt.write_cj_model(path, BUCKETS, cj_features.CONTIGUOUS_MASK, cj_features.SKIP_MASK,
                                 WEIGHT_BITS, threshold, scale, q)
    test_texts, test_labels = samples["test"]
    tcols, toffsets = data["test"]
    test_acc, test_n = accuracy(q, tcols, toffsets, test_labels, threshold, test_texts)
    print(f"chinese_japanese.bin: {size} bytes, {BUCKETS} buckets of {WEIGHT_BITS} bits, threshold {threshold},"
          f" scale {float(scale):.6g}")
    print(f"  samples: {zh_count} Chinese and {ja_count} Japanese words ({both} on both sides dropped), plus"
          f" phrases; train {len(samples['train'][0])}, validation {len(samples['val'][0])},"
          f" test {len(test_texts)}")
    print(f"  validation accuracy {best[0] * 100:.2f}%; held-out test accuracy on {test_n} Han-only strings of"
          f" 2-12 characters: {test_acc * 100:.2f}%")
    sums = row_sums(q.astype(np.float64), tcols, toffsets)
    ok = (sums >= threshold) == (test_labels == 1)
    lengths = np.array([len(t) for t in test_texts])
    sel = (lengths >= 2) & (lengths <= 12)
    for label, name in ((0, "Chinese"), (1, "Japanese")):
        part = sel & (test_labels == label)
        print(f"  {name}: {ok[part].mean() * 100:.2f}% of {int(part.sum())}")
    print("  by length: " + ", ".join(
        f"{n}: {ok[lengths == n].mean() * 100:.1f}%" for n in range(2, 13) if (lengths == n).any()))


if __name__ == "__main__":
    sys.exit(main())
