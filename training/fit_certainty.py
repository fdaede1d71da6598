#!/usr/bin/python3
"""Fits the certainty calibrator (certainty.bin) of a model directory.

The certainty of a parse is the estimated probability that every core field it
states is right (title, year, season, episode, resolution, source, video and
audio codec, group, languages, scored as evaluate.py scores them, `partial`
lists as minimums).

certainty-probe (native/certainty_probe.cpp, built against --build) parses the
labelled names with the directory's five model files and writes the features
of each parse; a name is "right" when evaluate.py finds every stated core
field right. An L2-regularised logistic regression over the standardised
features gives a score; it is fitted on the corpora's training-split names and
the validation names (--validation-only: the latter alone). Everything that
makes the score a probability is fitted on validation names only (the shared
corpora's and guessit's suites', split as the corpus builder splits them:
names the segmenter never trained on), each scored by weights fitted without
it (5 folds): the L2 strength, the Platt scaling (stored as a table) and the
review threshold, below which --flag-share of them fall. Per-field isotonic
tables calibrate the origins' confidences on the same names.

Reported first, per source, on validation names no part was fitted on: they
are cut in two halves by a hash, each half scored by the calibrator fitted
without it. Then everything is refitted on all names and written.
Deterministic: no randomness; two runs give identical files.

usage: fit_certainty.py [--build build] [--model models/default] [--out MODEL/certainty.bin]
                        [--flag-share 0.10] [--report-only] [--validation-only] [--no-guessit]
"""
import argparse
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile
from collections import defaultdict

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "corpus"))

import evaluate  # noqa: E402
import native_probe  # noqa: E402
import sources  # noqa: E402
from split import is_validation  # noqa: E402

MODEL_FILES = ("segmenter.bin", "character_map.bin", "chinese_japanese.bin", "transliteration_japanese.bin",
               "transliteration_chinese.bin")
MAGIC = b"QVCERTTY"
VERSION = 1
# Field values of the library (vocabulary.hpp) whose origins get a table, and
# the core field evaluate.py scores them by.
ORIGIN_FIELDS = {0: "title", 4: "year", 6: "season", 7: "episode", 11: "resolution", 12: "source",
                 15: "video_codec", 26: "audio_codec", 27: "languages", 35: "release_group"}
LAMBDAS = (0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0)
FOLDS = 5


# ---------------------------------------------------------------- data

def labelled_rows(with_guessit, with_training):
    """The validation names of the shared corpora and, when python3-guessit is installed, of
    guessit's own suites (converted as the corpus builder converts them); with_training adds the
    corpora's training-split names."""
    rows, seen = [], set()

    def add(source, record):
        name = record["name"]
        if (source, name) not in seen and "\n" not in name:
            seen.add((source, name))
            rows.append(dict(record, _source=source, _validation=is_validation(name)))

    for source, _, record in sources.corpora_records():
        if is_validation(record["name"]) or with_training:
            add(record.get("source") or source, record)
    if with_guessit:
        try:
            import guessit_schema
        except ImportError:
            print("python3-guessit is not installed: guessit's names left out")
            return rows
        for name, expected in sources.guessit_records():
            base = guessit_schema.basename(name)
            if base is not None and is_validation(base):
                add("guessit", guessit_schema.to_corpora(base, expected))
    return rows


def probe_lines(build, model, names):
    """The probe's lines for names, parsed with the directory's five model files only, so that
    features and origin confidences are the raw ones whatever calibrator the directory ships."""
    probe = native_probe.compile_probe(build, "certainty_probe.cpp", "certainty-probe")
    with tempfile.TemporaryDirectory() as bare:
        for file_name in MODEL_FILES:
            os.symlink(os.path.abspath(os.path.join(model, file_name)), os.path.join(bare, file_name))
        text = "".join(name + "\n" for name in names).encode("utf-8")
        out = subprocess.run([probe, "--model", bare], input=text, capture_output=True, check=True)
    lines = [json.loads(line) for line in out.stdout.decode("utf-8").splitlines()]
    header, lines = lines[0], lines[1:]
    if len(lines) != len(names):
        raise RuntimeError("the probe gave %d lines for %d names" % (len(lines), len(names)))
    return header["feature_names"], lines


def field_verdicts(row, parsed):
    """{core field: right} for the core fields the row states."""
    expect = row.get("expect", {})
    partial = set(row.get("partial", []))
    out = {}
    for field, key in evaluate.stated_fields(expect):
        if field in evaluate.CORE_FIELDS:
            out[field] = evaluate.compare(key, expect[key], parsed, key in partial, "subtitle_languages" in expect)
    return out


def half_of(name):
    """0 or 1 by a hash of the name independent of the validation split's."""
    return int(hashlib.sha1(b"certainty half:" + name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 2


# ---------------------------------------------------------------- models

def sigmoid(z):
    return 1.0 / (1.0 + np.exp(-np.clip(z, -30, 30)))


def logistic(x, y, lam, weights=None):
    """L2-regularised logistic regression by Newton's method; the intercept is not penalised."""
    n, d = x.shape
    xb = np.hstack([np.ones((n, 1)), x])
    w = np.zeros(d + 1)
    sample = np.ones(n) if weights is None else weights
    penalty = np.full(d + 1, lam)
    penalty[0] = 0.0
    for _ in range(100):
        p = sigmoid(xb @ w)
        grad = xb.T @ (sample * (p - y)) + penalty * w
        hess = (xb * (sample * p * (1 - p))[:, None]).T @ xb + np.diag(penalty) + 1e-9 * np.eye(d + 1)
        step = np.linalg.solve(hess, grad)
        w -= step
        if np.max(np.abs(step)) < 1e-10:
            break
    return w


def fold_of(n, folds):
    return np.arange(n) % folds


def log_loss(p, y):
    p = np.clip(p, 1e-6, 1 - 1e-6)
    return float(-np.mean(y * np.log(p) + (1 - y) * np.log(1 - p)))


class Fitted:
    """Standardisation, logistic weights, Platt scaling and threshold.

    The logistic weights are fitted on every name given; the Platt scaling and the threshold only
    on the validation names among them, scored by weights fitted without them (5 folds), so the
    probability is the one of names the segmenter never saw."""

    def __init__(self, x, y, validation, flag_share):
        order = np.argsort(np.array([hashlib.sha1(row.tobytes()).hexdigest() for row in x]), kind="stable")
        x, y, validation = x[order], y[order], validation[order]
        self.center = x.mean(axis=0)
        spread = x.std(axis=0)
        self.scale = np.where(spread > 1e-6, 1.0 / np.where(spread > 1e-6, spread, 1.0), 0.0)
        z = (x - self.center) * self.scale
        folds = np.full(len(y), -1)
        folds[validation] = fold_of(int(validation.sum()), FOLDS)
        best = None
        for lam in LAMBDAS:
            out = self._out_of_fold(z, y, folds, lam)
            loss = log_loss(sigmoid(out[validation]), y[validation])
            if best is None or loss < best[0] - 1e-9:
                best = (loss, lam, out[validation])
        _, self.lam, out_scores = best
        self.w = logistic(z, y, self.lam)
        self.platt = logistic(out_scores[:, None], y[validation], 1e-3)
        self.threshold = float(np.quantile(self.calibrate(out_scores), flag_share))

    @staticmethod
    def _out_of_fold(z, y, folds, lam):
        out = np.zeros(len(y))
        for k in range(FOLDS):
            test = folds == k
            w = logistic(z[~test], y[~test], lam)
            out[test] = w[0] + z[test] @ w[1:]
        return out

    def score(self, x):
        return self.w[0] + ((x - self.center) * self.scale) @ self.w[1:]

    def calibrate(self, score):
        return sigmoid(self.platt[0] + self.platt[1] * score)

    def certainty(self, x):
        return self.calibrate(self.score(x))

    def raw_weights(self):
        """Intercept and weights on the features as the library computes them."""
        weights = self.w[1:] * self.scale
        return self.w[0] - float(weights @ self.center), weights

    def table(self, knots=65):
        """The Platt curve as knots over the scores where it moves; flat beyond them."""
        a, b = self.platt
        if abs(b) < 1e-9:
            return np.array([-1.0, 1.0]), np.full(2, sigmoid(a))
        # Scores where the probability is 0.001 and 0.999.
        ends = sorted(((np.log(1 / 0.999 - 1) * -1 - a) / b, (np.log(1 / 0.001 - 1) * -1 - a) / b))
        xs = np.linspace(ends[0], ends[1], knots)
        return xs, self.calibrate(xs)


def isotonic(x, y):
    """Pool-adjacent-violators: the non-decreasing fit of y over sorted x, as (knots, values)."""
    order = np.argsort(x, kind="stable")
    xs, ys = x[order], y[order].astype(float)
    blocks = []  # [sum, count, x_low, x_high]
    for xv, yv in zip(xs, ys):
        blocks.append([yv, 1.0, xv, xv])
        while len(blocks) > 1 and blocks[-2][0] / blocks[-2][1] > blocks[-1][0] / blocks[-1][1]:
            s, c, _, hi = blocks.pop()
            blocks[-1][0] += s
            blocks[-1][1] += c
            blocks[-1][3] = hi
    knots, values = [], []
    for s, c, lo, hi in blocks:
        for xv in ((lo,) if lo == hi else (lo, hi)):
            if knots and xv <= knots[-1]:
                continue
            knots.append(float(xv))
            values.append(s / c)
    return np.array(knots), np.array(values)


def origin_tables(lines, verdicts, min_names=30):
    """Per field, the share of right values by origin confidence (isotonic), for fields with enough names."""
    tables = {}
    for field, core in sorted(ORIGIN_FIELDS.items()):
        conf, right = [], []
        for line, verdict in zip(lines, verdicts):
            if core not in verdict:
                continue
            values = [c for f, c in line["origins"] if f == field]
            if values:
                conf.append(min(values))
                right.append(float(verdict[core]))
        if len(conf) < min_names:
            continue
        knots, values = isotonic(np.array(conf), np.array(right))
        # A little of the field's mean in every step: a few names never make a confidence of 0 or 1.
        mean = float(np.mean(right))
        values = (values * len(conf) + mean * 2) / (len(conf) + 2)
        knots = np.clip(knots, 0.0, 1.0)
        if len(knots) == 1:
            knots, values = np.array([0.0, 1.0]), np.array([values[0], values[0]])
        keep = np.concatenate([[True], np.diff(knots) > 0])
        tables[field] = (knots[keep], np.maximum.accumulate(values[keep]))
    return tables


# ---------------------------------------------------------------- measures

def origin_pairs(lines, verdicts):
    """(field, raw confidence, right) of every origin of a field that a table may calibrate."""
    out = []
    for line, verdict in zip(lines, verdicts):
        for field, confidence in line["origins"]:
            core = ORIGIN_FIELDS.get(field)
            if core in verdict:
                out.append((field, confidence, float(verdict[core])))
    return out


def apply_tables(tables, pairs):
    return np.array([np.interp(c, *tables[f]) if f in tables else c for f, c, _ in pairs])


def auroc(p, y):
    pos, neg = p[y == 1], p[y == 0]
    if len(pos) == 0 or len(neg) == 0:
        return float("nan")
    greater = (pos[:, None] > neg[None, :]).sum() + 0.5 * (pos[:, None] == neg[None, :]).sum()
    return float(greater / (len(pos) * len(neg)))


def calibration_error(p, y, bins=10):
    edges = np.minimum((p * bins).astype(int), bins - 1)
    return float(sum(abs(p[edges == b].mean() - y[edges == b].mean()) * (edges == b).sum()
                     for b in range(bins) if (edges == b).any()) / len(p))


def report(title, groups):
    print("\n" + title)
    print("%-10s %6s %7s %7s %7s %8s %8s" % ("source", "names", "right", "AUROC", "ECE", "flagged", "caught"))
    for source, (p, y, flagged) in groups:
        wrong = y == 0
        caught = flagged[wrong].mean() if wrong.any() else float("nan")
        print("%-10s %6d %7.3f %7.3f %7.3f %8.3f %8.3f" % (source, len(y), y.mean(), auroc(p, y),
                                                           calibration_error(p, y), flagged.mean(), caught))


def grouped(rows, p, y, flagged):
    by_source = defaultdict(list)
    for i, row in enumerate(rows):
        by_source[row["_source"]].append(i)
    out = [(s, (p[ix], y[ix], flagged[ix])) for s, ix in sorted(by_source.items())]
    return out + [("overall", (p, y, flagged))]


# ---------------------------------------------------------------- file

def fnv1a64(path):
    value = 14695981039346656037
    with open(path, "rb") as handle:
        for byte in handle.read():
            value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def write_file(path, identity, fitted, tables):
    intercept, weights = fitted.raw_weights()
    xs, ys = fitted.table()
    out = bytearray(MAGIC)
    out += struct.pack("<IIQff", VERSION, len(weights), identity, fitted.threshold, intercept)
    out += struct.pack("<%df" % len(weights), *weights)
    out += struct.pack("<I", len(xs)) + struct.pack("<%df" % len(xs), *xs) + struct.pack("<%df" % len(ys), *ys)
    out += struct.pack("<I", len(tables))
    for field, (knots, values) in sorted(tables.items()):
        out += struct.pack("<BI", field, len(knots))
        out += struct.pack("<%df" % len(knots), *knots) + struct.pack("<%df" % len(values), *values)
    with open(path, "wb") as handle:
        handle.write(out)
    return len(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--model", default="models/default")
    ap.add_argument("--out", help="where to write the calibrator (default: MODEL/certainty.bin)")
    ap.add_argument("--flag-share", type=float, default=0.10,
                    help="share of validation names the review threshold flags")
    ap.add_argument("--report-only", action="store_true", help="measure on held-out halves, write nothing")
    ap.add_argument("--no-guessit", action="store_true", help="the shared corpora's names only")
    ap.add_argument("--validation-only", action="store_true",
                    help="fit the weights on validation names only, not also on the training-split names")
    args = ap.parse_args()

    if sources.corpora_dir() is None:
        sys.exit("fit_certainty.py: the shared corpora are absent (set QUORVANITE_CORPORA)")
    all_rows = labelled_rows(not args.no_guessit, not args.validation_only)
    names, all_lines = probe_lines(args.build, args.model, [row["name"] for row in all_rows])
    all_x = np.array([line["features"] for line in all_lines], dtype=np.float64)
    all_verdicts = [field_verdicts(row, line) for row, line in zip(all_rows, all_lines)]
    all_y = np.array([float(all(v.values())) for v in all_verdicts])
    validation = np.array([row["_validation"] for row in all_rows])
    print("%d labelled names (%d validation), %d features; every stated core field right: %.3f of the "
          "validation names, %.3f of the others" % (len(all_y), validation.sum(), len(names),
                                                    all_y[validation].mean(), all_y[~validation].mean()
                                                    if (~validation).any() else float("nan")))

    # Each validation half scored by the model fitted on the other (and on the training-split names).
    half = np.array([half_of(row["name"]) if row["_validation"] else -1 for row in all_rows])
    held_out = np.zeros(len(all_y))
    flagged = np.zeros(len(all_y), dtype=bool)
    for h in (0, 1):
        fit = half != h
        fitted = Fitted(all_x[fit], all_y[fit], validation[fit], args.flag_share)
        held_out[half == h] = fitted.certainty(all_x[half == h])
        flagged[half == h] = held_out[half == h] < fitted.threshold
        print("fitted without half %d: L2 %.1f, threshold %.3f" % (h, fitted.lam, fitted.threshold))
    rows = [row for row in all_rows if row["_validation"]]
    held_out, y, flagged = held_out[validation], all_y[validation], flagged[validation]
    report("validation names, each half scored by the model fitted without it", grouped(rows, held_out, y, flagged))
    b = half[validation] == 1
    report("half 1 only (fitted without it)", [("overall", (held_out[b], y[b], flagged[b]))])
    # Origin confidences: each half's calibrated by the tables fitted on the other half.
    val_lines = [line for line, v in zip(all_lines, validation) if v]
    val_verdicts = [verdict for verdict, v in zip(all_verdicts, validation) if v]
    val_half = half[validation]
    raw, calibrated, right = [], [], []
    for h in (0, 1):
        tables = origin_tables([l for l, k in zip(val_lines, val_half) if k != h],
                               [v for v, k in zip(val_verdicts, val_half) if k != h])
        pairs = origin_pairs([l for l, k in zip(val_lines, val_half) if k == h],
                             [v for v, k in zip(val_verdicts, val_half) if k == h])
        raw += [c for _, c, _ in pairs]
        calibrated += list(apply_tables(tables, pairs))
        right += [r for _, _, r in pairs]
    raw, calibrated, right = np.array(raw), np.array(calibrated), np.array(right)
    print("\norigin confidences of core fields (%d, %.3f right), calibration error over 10 bins: raw %.3f, "
          "calibrated by the other half's tables %.3f" % (len(right), right.mean(), calibration_error(raw, right),
                                                          calibration_error(calibrated, right)))
    if args.report_only:
        return 0

    fitted = Fitted(all_x, all_y, validation, args.flag_share)
    lines = [line for line, v in zip(all_lines, validation) if v]
    verdicts = [verdict for verdict, v in zip(all_verdicts, validation) if v]
    tables = origin_tables(lines, verdicts)
    out = args.out or os.path.join(args.model, "certainty.bin")
    size = write_file(out, fnv1a64(os.path.join(args.model, "segmenter.bin")), fitted, tables)
    print("\nweights fitted on %d names, scaling and threshold on %d validation names: L2 %.1f, threshold %.3f, "
          "origin tables for fields %s; wrote %s (%d bytes)"
          % (len(all_y), validation.sum(), fitted.lam, fitted.threshold, sorted(tables), out, size))
    for name, weight in sorted(zip(names, fitted.w[1:]), key=lambda t: -abs(t[1])):
        print("  %-26s %+.3f per standard deviation" % (name, weight))
    return 0


if __name__ == "__main__":
    sys.exit(main())
