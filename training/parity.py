#!/usr/bin/python3
"""Runs the same names through the PyTorch model and through the library
(at float32 and at int8 precision) and reports how often they agree.

The library side is training/native/segmenter_probe.cpp, built here against
the static library of a build folder; it prints each name's encoding and the
network's raw outputs, and the PyTorch model runs on exactly that encoding.
Agreement is counted per token (boundary decision, winning span type), per
name (identical decoded spans) and per global field (winning class).

usage: parity.py CHECKPOINT.pt --weights segmenter.bin --model DIR NAMES [...]
                 [--build build] [--limit 2000] [--rounded]
NAMES are text files of one name per line or JSON-lines files with a "name".
"""
import argparse
import json
import os
import subprocess
import sys

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from export_segmenter_weights import load_checkpoint  # noqa: E402
from dataset import token_labels  # noqa: E402
from model import decode_spans  # noqa: E402
import native_probe  # noqa: E402
import quantise  # noqa: E402


def build_probe(build_dir):
    return native_probe.compile_probe(build_dir, "segmenter_probe.cpp", "segmenter-probe")


def read_names(paths, limit):
    """(names, labelled rows or None per name)."""
    names, rows = [], []
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                line = line.rstrip("\n")
                if not line.strip():
                    continue
                row = json.loads(line) if path.endswith(".jsonl") else {"name": line}
                name = row["name"]
                if "\n" not in name and "\r" not in name:
                    names.append(name)
                    rows.append(row if "spans" in row else None)
    if limit:
        names, rows = names[:limit], rows[:limit]
    return names, rows


def label_accuracy(records, rows, types_of):
    """Share of labelled tokens whose winning type matches the corpus label."""
    right = total = 0
    for record, row in zip(records, rows):
        if not record.get("ok") or row is None:
            continue
        ranges = [tuple(r) for r in record["token_ranges"]]
        _, labels = token_labels(len(row["name"]), ranges, row["spans"], row.get("mask", []))
        for j, (label, probs) in enumerate(zip(labels, types_of(record))):
            if label >= 0:
                total += 1
                right += int(max(range(len(probs)), key=lambda k: (probs[k], -k)) == label)
    return right / total if total else float("nan")


def run_probe(probe, model_dir, weights, names, float32):
    command = [probe, "--model", model_dir, "--weights", weights] + (["--float32"] if float32 else [])
    text = "".join(name + "\n" for name in names).encode("utf-8")
    result = subprocess.run(command, input=text, capture_output=True, check=True)
    return [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]


def torch_outputs(model, record):
    """The PyTorch model on one name's encoding from the probe."""
    tokens = len(record["token_anchors"])
    slots = max(1, tokens)
    toc = torch.tensor([[t if t < slots else -1 for t in record["token_of_character"]]])
    anchors = torch.tensor([record["token_anchors"] or [0]])
    batch = {
        "chars": torch.tensor([record["character_ids"]]),
        "scripts": torch.tensor([record["script_ids"]]),
        "cases": torch.tensor([record["case_ids"]]),
        "token_of_character": toc,
        "bag_mask": torch.ones(1, len(record["character_ids"]), dtype=torch.bool),
        "anchors": anchors,
        "token_count": torch.tensor([slots]),
    }
    with torch.no_grad():
        split, types, globals_ = model(batch)
    boundaries = torch.softmax(split[0, :tokens], -1)[:, 1].tolist()
    type_probs = torch.softmax(types[0, :tokens], -1).tolist()
    return boundaries, type_probs, [torch.softmax(g[0], -1).tolist() for g in globals_]


def compare(model, records):
    counts = {"boundary": [0, 0], "type": [0, 0], "spans": [0, 0], "globals": [0, 0]}
    largest = 0.0
    examples = []
    for record in records:
        if not record.get("ok"):
            continue
        boundaries, types, globals_ = torch_outputs(model, record)
        ranges = [tuple(r) for r in record["token_ranges"]]
        for j in range(1, len(ranges)):
            counts["boundary"][0] += int((boundaries[j] > 0.5) == (record["boundaries"][j] > 0.5))
            counts["boundary"][1] += 1
        for j in range(len(ranges)):
            mine = max(range(len(types[j])), key=lambda k: (types[j][k], -k))
            theirs = max(range(len(record["types"][j])), key=lambda k: (record["types"][j][k], -k))
            counts["type"][0] += int(mine == theirs)
            counts["type"][1] += 1
            largest = max(largest, max(abs(a - b) for a, b in zip(types[j], record["types"][j])))
        mine_spans = [(k, s, e) for k, s, e, _ in decode_spans(boundaries, types, ranges)]
        their_spans = [tuple(span[:3]) for span in record["spans"]]
        same = mine_spans == their_spans
        counts["spans"][0] += int(same)
        counts["spans"][1] += 1
        if not same and len(examples) < 5:
            examples.append((mine_spans, their_spans))
        for mine, theirs in zip(globals_, record["globals"]):
            counts["globals"][0] += int(mine.index(max(mine)) == theirs.index(max(theirs)))
            counts["globals"][1] += 1
    return counts, largest, examples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("checkpoint")
    parser.add_argument("names", nargs="+")
    parser.add_argument("--weights", required=True, help="the exported artifact")
    parser.add_argument("--model", required=True, help="directory of the preprocessing files")
    parser.add_argument("--build", default="build")
    parser.add_argument("--limit", type=int, default=2000)
    parser.add_argument("--bench", action="store_true",
                        help="also measure names per second through the library (int8, one thread)")
    parser.add_argument("--rounded", action="store_true",
                        help="round the PyTorch model's int8 weights and kernel inputs as the "
                             "library does, to check that training simulates it")
    args = parser.parse_args()

    torch.set_num_threads(1)
    probe = build_probe(args.build)
    model, _ = load_checkpoint(args.checkpoint)
    if args.rounded:
        quantise.attach_weight_rounding(model)
        quantise.attach_activation_rounding(model)
    names, rows = read_names(args.names, args.limit)
    print("%d names" % len(names))
    labelled = any(row is not None for row in rows)
    for label, float32 in (("float32", True), ("int8", False)):
        records = run_probe(probe, args.model, args.weights, names, float32)
        counts, largest, examples = compare(model, records)
        kernel = next((r.get("kernel") for r in records if r.get("ok")), "?")
        if labelled:
            if float32:
                print("token type accuracy against the labels: torch %.4f" % label_accuracy(
                    records, rows, lambda record: torch_outputs(model, record)[1]))
            print("token type accuracy against the labels: library %s %.4f" % (
                label, label_accuracy(records, rows, lambda record: record["types"])))
        print("%-8s (kernel %s) " % (label, kernel) + "  ".join(
            "%s %.4f (%d of %d)" % (key, right / total if total else float("nan"), right, total)
            for key, (right, total) in counts.items()) + "  largest type-probability gap %.2e" % largest)
        for mine, theirs in examples[:3]:
            print("   torch %s\n   lib   %s" % (mine, theirs))
    if args.bench:
        text = "".join(name + "\n" for name in names).encode("utf-8")
        result = subprocess.run([probe, "--model", args.model, "--weights", args.weights, "--bench"],
                                input=text, capture_output=True, check=True)
        print("speed (int8, one thread, encode + network): %s" % result.stdout.decode().strip())


if __name__ == "__main__":
    main()
