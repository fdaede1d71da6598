#!/usr/bin/python3
"""Reads an RPSEG2 segmenter artifact back into a PyTorch checkpoint, to continue training from a
shipped model whose checkpoint is gone.

int8 matrices come back as their values times their row scales, so the imported network computes
what the library computes with that file (up to the library's int8 activation rounding); float
entries come back as written. The shape is taken from the artifact's meta.config and checked
against the model's parameter list: every parameter must be in the file with its shape.

usage: import_segmenter_weights.py models/default/segmenter.bin OUT.pt
"""
import argparse
import json
import os
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_segmenter_weights import read_artifact  # noqa: E402
from model import Segmenter  # noqa: E402


def import_artifact(path):
    """(model, checkpoint dict in train.py's format) for an artifact file."""
    entries = read_artifact(path)
    config = json.loads(entries["meta.config"][2])
    model = Segmenter(config)
    types = [line for line in entries["meta.span_types"][2].split("\n") if line]
    if types != list(model.span_types):
        raise ValueError("span types of the artifact differ from the model's: %r" % types)
    state = {}
    for name, tensor in model.state_dict().items():
        if name not in entries:
            raise ValueError("entry %s missing from %s" % (name, path))
        dims, _, values = entries[name]
        if list(tensor.shape) != list(dims):
            raise ValueError("entry %s has shape %r, the model wants %r" % (name, dims, list(tensor.shape)))
        state[name] = torch.tensor(values.copy(), dtype=tensor.dtype)
    model.load_state_dict(state)
    model.eval()
    return model, {"config": model.config, "state": state, "metrics": {}, "step": 0, "seen": 0,
                   "imported_from": os.path.abspath(path)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("artifact")
    parser.add_argument("out")
    args = parser.parse_args()
    _, checkpoint = import_artifact(args.artifact)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    torch.save(checkpoint, args.out)
    print("%s: %d entries from %s" % (args.out, len(checkpoint["state"]), args.artifact))


if __name__ == "__main__":
    main()
