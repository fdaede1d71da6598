"""Readers of the labelled real names: the shared corpora and guessit's test suites."""
import glob
import json
import os

import yaml

CORPORA_DIR = os.environ.get(
    "QUORVANITE_CORPORA",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpora"))
GUESSIT_TESTS = "/usr/lib/python3/dist-packages/guessit/test"
GUESSIT_FILES = ("episodes.yml", "movies.yml", "various.yml")


def corpora_dir():
    """QUORVANITE_CORPORA, else ../shared/corpora beside the project; None when absent."""
    return os.path.abspath(CORPORA_DIR) if os.path.isdir(CORPORA_DIR) else None


def corpora_records():
    """Yields (source, raw line, record) for every line of the shared corpora."""
    d = corpora_dir()
    if d is None:
        return
    for path in sorted(glob.glob(os.path.join(d, "*.jsonl"))):
        source = os.path.basename(path)[:-len(".jsonl")]
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.strip():
                    yield source, line, json.loads(line)


def guessit_records():
    """Yields (name, expected dict) from guessit's own test suites (full names only)."""
    for fname in GUESSIT_FILES:
        path = os.path.join(GUESSIT_TESTS, fname)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            data = yaml.safe_load(f)
        default = data.get("__default__") or {}
        for key, value in data.items():
            if key == "__default__" or not isinstance(value, dict):
                continue
            if "options" in value:
                continue
            names = key if isinstance(key, (list, tuple)) else [key]
            for name in names:
                if not isinstance(name, str) or name[:1] in "+-":
                    continue
                expected = dict(default)
                expected.update(value)
                yield name, expected
