"""Encoded, labelled names for training, cached as one numpy file per corpus split.

Names are encoded by the library's own encoder (the quorvanite-encode tool),
never by Python code, so training sees exactly the input the library computes.
Labels come from the corpus's code-point spans, mapped onto the network's
outputs:

- type of token j: the span type of the span that covers the token's code
  points, "O" (0) when none does; masked (-1) when the token straddles two
  spans, a span and a gap, or a masked range of the corpus line;
- boundary of token j: 1 when token j starts a new run (its span differs
  from the previous token's span; a token after a span that starts a gap
  opens a run too, so the gap is not merged into the span), 0 when it
  continues the run; masked when either token is masked; token 0 is always 1;
- one class index per global field, -1 when the corpus does not know it.

usage: dataset.py --encoder BIN --model DIR corpus.jsonl [...] --out cache.npz
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from model import GLOBAL_FIELDS, SPAN_TYPES  # noqa: E402

TYPE_INDEX = {name: index for index, name in enumerate(SPAN_TYPES)}
MASKED = -1

# Arrays of one bag per element, of one token per element, and of one name per element.
BAG_ARRAYS = ("chars", "scripts", "cases", "token_of_character")
TOKEN_ARRAYS = ("anchors", "range_start", "range_end", "boundary", "type")


def encode_names(encoder, model_dir, names):
    """Runs the encoder tool over names; returns one dict (or None when refused) per name."""
    text = "".join(name + "\n" for name in names).encode("utf-8")
    result = subprocess.run([encoder, "--model", model_dir], input=text, capture_output=True,
                            check=True)
    lines = result.stdout.decode("utf-8").splitlines()
    if len(lines) != len(names):
        raise RuntimeError("encoder gave %d lines for %d names" % (len(lines), len(names)))
    out = []
    for line in lines:
        record = json.loads(line)
        out.append(record if record.get("ok") else None)
    return out


def global_class(field_classes, value):
    if value is None:
        return MASKED
    if isinstance(value, bool):
        value = "true" if value else "false"
    value = str(value)
    return field_classes.index(value) if value in field_classes else MASKED


def token_labels(code_point_count, ranges, spans, masks):
    """Boundary and type labels per token from code-point spans (see module text)."""
    owner = np.full(code_point_count, -1, dtype=np.int64)
    types = [0]
    for start, end, type_name in spans:
        if type_name == "O":
            continue
        if type_name not in TYPE_INDEX:
            raise ValueError("unknown span type %r" % type_name)
        types.append(TYPE_INDEX[type_name])
        owner[max(0, start):min(end, code_point_count)] = len(types) - 1
    unknown = np.zeros(code_point_count, dtype=bool)
    for start, end in masks:
        unknown[max(0, start):min(end, code_point_count)] = True

    token_owner, token_known = [], []
    for start, end in ranges:
        owners = set(owner[start:end].tolist())
        known = len(owners) == 1 and not unknown[start:end].any()
        token_owner.append(owners.pop() if len(owners) == 1 else -2)
        token_known.append(known)

    boundary, type_ = [], []
    for j, (span, known) in enumerate(zip(token_owner, token_known)):
        type_.append(types[span if span >= 0 else 0] if known else MASKED)
        if j == 0:
            boundary.append(1)
        elif known and token_known[j - 1]:
            boundary.append(1 if span != token_owner[j - 1] else 0)
        else:
            boundary.append(MASKED)
    return boundary, type_


def build_cache(encoder, model_dir, corpus_paths, limit=None):
    rows = []
    for path in corpus_paths:
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                line = line.strip()
                if not line:
                    continue
                row = json.loads(line)
                name = row["name"]
                if "\n" in name or "\r" in name or "\0" in name:
                    continue
                rows.append(row)
                if limit and len(rows) >= limit:
                    break
    encoded = []
    chunk = 20000
    for first in range(0, len(rows), chunk):
        encoded.extend(encode_names(encoder, model_dir, [r["name"] for r in rows[first:first + chunk]]))

    arrays = {key: [] for key in BAG_ARRAYS + TOKEN_ARRAYS}
    bag_offsets, token_offsets, globals_, names, sources = [0], [0], [], [], []
    skipped = 0
    for row, enc in zip(rows, encoded):
        if enc is None:
            skipped += 1
            continue
        ranges = enc["token_ranges"]
        try:
            boundary, type_ = token_labels(len(enc["code_points"]), ranges, row.get("spans", []),
                                           row.get("mask", []))
        except ValueError:
            skipped += 1
            continue
        arrays["chars"].extend(enc["character_ids"])
        arrays["scripts"].extend(enc["script_ids"])
        arrays["cases"].extend(enc["case_ids"])
        arrays["token_of_character"].extend(enc["token_of_character"])
        arrays["anchors"].extend(enc["token_anchors"])
        arrays["range_start"].extend(r[0] for r in ranges)
        arrays["range_end"].extend(r[1] for r in ranges)
        arrays["boundary"].extend(boundary)
        arrays["type"].extend(type_)
        bag_offsets.append(len(arrays["chars"]))
        token_offsets.append(len(arrays["anchors"]))
        labels = row.get("globals") or {}
        globals_.append([global_class(classes, labels.get(field)) for field, classes in GLOBAL_FIELDS])
        names.append(row["name"])
        sources.append(row.get("source", ""))
    cache = {key: np.asarray(values, dtype=np.int16 if key in ("chars", "scripts", "cases")
                              else np.int32) for key, values in arrays.items()}
    cache["bag_offsets"] = np.asarray(bag_offsets, dtype=np.int64)
    cache["token_offsets"] = np.asarray(token_offsets, dtype=np.int64)
    cache["globals"] = np.asarray(globals_, dtype=np.int8).reshape(-1, len(GLOBAL_FIELDS))
    cache["names"] = np.asarray(names, dtype=object)
    cache["sources"] = np.asarray(sources, dtype=object)
    return cache, skipped


def save_cache(path, cache):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    np.savez(path, **cache)


class EncodedSet:
    """An encoded corpus split in memory, cut into padded batches."""

    def __init__(self, path):
        data = np.load(path, allow_pickle=True)
        self.arrays = {key: data[key] for key in data.files}
        self.bag_offsets = self.arrays["bag_offsets"]
        self.token_offsets = self.arrays["token_offsets"]
        self.names = list(self.arrays["names"])
        self.sources = list(self.arrays["sources"])

    def __len__(self):
        return len(self.names)

    def bag_count(self, i):
        return int(self.bag_offsets[i + 1] - self.bag_offsets[i])

    def batches(self, bags_per_batch, shuffle, rng=None, max_names=256, real_weight=1):
        """Lists of name indices, of names of similar length, at most about
        bags_per_batch padded bags each; shuffled when asked. Names from real
        sources (not "synthetic") come real_weight times."""
        lengths = np.diff(self.bag_offsets)
        order = np.arange(len(self))
        if real_weight > 1:
            real = np.array([not s.startswith("synthetic") for s in self.sources])
            order = np.repeat(order, np.where(real, real_weight, 1))
        if shuffle:
            noise = rng.uniform(0, 4, size=len(order))
            order = order[np.argsort(lengths[order] + noise, kind="stable")]
        else:
            order = order[np.argsort(lengths[order], kind="stable")]
        batches, current, longest = [], [], 0
        for i in order:
            n = int(lengths[i])
            if current and (max(longest, n) * (len(current) + 1) > bags_per_batch
                            or len(current) >= max_names):
                batches.append(current)
                current, longest = [], 0
            current.append(int(i))
            longest = max(longest, n)
        if current:
            batches.append(current)
        if shuffle:
            rng.shuffle(batches)
        return batches

    def collate(self, indices):
        a = self.arrays
        count = len(indices)
        bags = [self.bag_count(i) for i in indices]
        tokens = [int(self.token_offsets[i + 1] - self.token_offsets[i]) for i in indices]
        n_max, t_max = max(bags), max(1, max(tokens))
        chars = np.zeros((count, n_max), dtype=np.int64)
        scripts = np.zeros((count, n_max), dtype=np.int64)
        cases = np.zeros((count, n_max), dtype=np.int64)
        toc = np.full((count, n_max), -1, dtype=np.int64)
        bag_mask = np.zeros((count, n_max), dtype=bool)
        anchors = np.zeros((count, t_max), dtype=np.int64)
        boundary = np.full((count, t_max), MASKED, dtype=np.int64)
        types = np.full((count, t_max), MASKED, dtype=np.int64)
        for row, i in enumerate(indices):
            b0, b1 = self.bag_offsets[i], self.bag_offsets[i + 1]
            t0, t1 = self.token_offsets[i], self.token_offsets[i + 1]
            n, t = b1 - b0, t1 - t0
            chars[row, :n] = a["chars"][b0:b1]
            scripts[row, :n] = a["scripts"][b0:b1]
            cases[row, :n] = a["cases"][b0:b1]
            slot = a["token_of_character"][b0:b1].astype(np.int64)
            slot[slot >= max(1, t)] = -1
            toc[row, :n] = slot
            bag_mask[row, :n] = True
            anchors[row, :t] = a["anchors"][t0:t1]
            boundary[row, :t] = a["boundary"][t0:t1]
            types[row, :t] = a["type"][t0:t1]
        return {
            "chars": torch.from_numpy(chars), "scripts": torch.from_numpy(scripts),
            "cases": torch.from_numpy(cases), "token_of_character": torch.from_numpy(toc),
            "bag_mask": torch.from_numpy(bag_mask), "anchors": torch.from_numpy(anchors),
            "token_count": torch.tensor([max(1, t) for t in tokens], dtype=torch.int64),
            "boundary": torch.from_numpy(boundary), "type": torch.from_numpy(types),
            "globals": torch.from_numpy(a["globals"][indices].astype(np.int64)),
        }


def model_fingerprint(model_dir):
    digest = hashlib.sha256()
    for name in sorted(os.listdir(model_dir)):
        if name.endswith(".bin") and name != "segmenter.bin":
            digest.update(name.encode())
            with open(os.path.join(model_dir, name), "rb") as handle:
                digest.update(handle.read())
    return digest.hexdigest()[:16]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--encoder", required=True, help="path of quorvanite-encode")
    parser.add_argument("--model", required=True, help="model directory (preprocessing files)")
    parser.add_argument("--out", required=True)
    parser.add_argument("--limit", type=int, default=None)
    parser.add_argument("corpus", nargs="+")
    args = parser.parse_args()
    cache, skipped = build_cache(args.encoder, args.model, args.corpus, args.limit)
    cache["model_fingerprint"] = np.asarray(model_fingerprint(args.model))
    save_cache(args.out, cache)
    types = cache["type"]
    print("%d names, %d bags, %d tokens (%d masked types), %d skipped -> %s" % (
        len(cache["names"]), len(cache["chars"]), len(types), int((types < 0).sum()), skipped,
        args.out))


if __name__ == "__main__":
    main()
