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
full-batch with Adam on the training strings and on copies of them without the
features no other training string has, quantised to signed 8-bit weights; the
decision threshold is chosen on the validation split, the accuracy reported on
the test split.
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
EPOCHS = 300
LEARNING_RATE = 0.1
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


def balanced_weights(labels):
    """Sample weights giving each language half of the loss."""
    pos = labels.sum()
    return np.where(labels == 1, 0.5 / pos, 0.5 / (len(labels) - pos))


def held_out_copies(texts):
    """Bucket rows of the texts without the features that no other text has.

    A held-out word brings only the features it shares with training strings
    (its own were never trained and land on buckets trained for others). With
    the full strings alone, the loss is met by the features that single out each
    training word and the shared ones stay undertrained; these copies make the
    shared features decide every training string on their own too.
    """
    rows, hashes = cj_features.feature_hashes(texts)
    pairs = np.unique(rows * (1 << 32) + hashes)
    rows, hashes = pairs >> 32, pairs & 0xFFFFFFFF
    _, inverse, counts = np.unique(hashes, return_inverse=True, return_counts=True)
    shared = counts[inverse] > 1
    return cj_features.bucket_rows(rows[shared], hashes[shared], len(texts), BUCKETS)


class Trainer:
    """Full-batch Adam on the weighted logistic loss.

    The gradient sums go over the features in bucket order (computed once),
    which is much faster than scattering them by row and gives the same sums
    in a fixed order.
    """

    def __init__(self, cols, offsets, labels):
        self.cols, self.offsets, self.labels = cols, offsets, labels
        rows = np.repeat(np.arange(len(labels), dtype=np.int64), np.diff(offsets))
        order = np.argsort(cols, kind="stable")
        self.rows_by_bucket = rows[order]
        self.buckets, self.bucket_starts = np.unique(cols[order], return_index=True)

    def run(self, sample_weight, epochs):
        w = np.zeros(BUCKETS)
        m = np.zeros(BUCKETS)
        v = np.zeros(BUCKETS)
        b1, b2 = 0.9, 0.999
        for t in range(1, epochs + 1):
            z = row_sums(w, self.cols, self.offsets)
            p = 1.0 / (1.0 + np.exp(-z))
            g_rows = (p - self.labels) * sample_weight
            grad = L2 * w
            grad[self.buckets] += np.add.reduceat(g_rows[self.rows_by_bucket], self.bucket_starts)
            m = b1 * m + (1 - b1) * grad
            v = b2 * v + (1 - b2) * grad * grad
            w -= LEARNING_RATE * (m / (1 - b1 ** t)) / (np.sqrt(v / (1 - b2 ** t)) + 1e-9)
        return w


def train(texts, cols, offsets, labels):
    copies_cols, copies_offsets = held_out_copies(texts)
    all_cols = np.concatenate([cols, copies_cols])
    all_offsets = np.concatenate([offsets, copies_offsets[1:] + offsets[-1]])
    all_labels = np.concatenate([labels, labels])
    return Trainer(all_cols, all_offsets, all_labels).run(balanced_weights(all_labels), EPOCHS)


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


def best_threshold(sums, labels):
    """The threshold (in weight units) right on most strings; the smallest in size among equals."""
    best = None
    for threshold in range(int(sums.min()) - 1, int(sums.max()) + 2):
        acc = ((sums >= threshold) == (labels == 1)).mean()
        if best is None or acc > best[0] or (acc == best[0] and abs(threshold) < abs(best[1])):
            best = (acc, threshold)
    return best


def main():
    samples, zh_count, ja_count, both = build_samples()
    data = {}
    for split, (texts, _) in samples.items():
        rows, hashes = cj_features.feature_hashes(texts)
        data[split] = cj_features.bucket_rows(rows, hashes, len(texts), BUCKETS)
    texts, labels = samples["train"]
    cols, offsets = data["train"]
    w = train(texts, cols, offsets, labels)
    q, scale = quantise(w)

    val_texts, val_labels = samples["val"]
    vcols, voffsets = data["val"]
    _, threshold = best_threshold(row_sums(q.astype(np.float64), vcols, voffsets), val_labels)
    val_acc, _ = accuracy(q, vcols, voffsets, val_labels, threshold, val_texts)

    path = os.path.join(sources.MODEL_DIR, "chinese_japanese.bin")
    size = binfmt.write_cj_model(path, BUCKETS, cj_features.CONTIGUOUS_MASK, cj_features.SKIP_MASK,
                                 WEIGHT_BITS, threshold, scale, q)
    test_texts, test_labels = samples["test"]
    tcols, toffsets = data["test"]
    test_acc, test_n = accuracy(q, tcols, toffsets, test_labels, threshold, test_texts)
    print(f"chinese_japanese.bin: {size} bytes, {BUCKETS} buckets of {WEIGHT_BITS} bits, threshold {threshold},"
          f" scale {float(scale):.6g}")
    print(f"  samples: {zh_count} Chinese and {ja_count} Japanese words ({both} on both sides dropped), plus"
          f" phrases; train {len(texts)}, validation {len(val_texts)}, test {len(test_texts)}")
    print(f"  on Han-only strings of 2-12 characters: validation accuracy {val_acc * 100:.2f}%;"
          f" held-out test accuracy on {test_n}: {test_acc * 100:.2f}%")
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
