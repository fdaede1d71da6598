"""Averages the weights of several checkpoints of one run (same shape).

The last evaluations of a run with a decaying learning rate sit around one
minimum; their mean usually generalises better than any one of them. The
result is a checkpoint like train.py's, so export_segmenter_weights.py and
train.py --report --init take it as they are.

usage: average_checkpoints.py --out avg.pt runs/NAME/eval-8000.pt runs/NAME/eval-8400.pt ...
"""
import argparse

import torch


def average(paths):
    checkpoints = [torch.load(path) for path in paths]
    first = checkpoints[0]
    for path, checkpoint in zip(paths, checkpoints):
        if checkpoint["config"] != first["config"]:
            raise SystemExit("%s has another shape than %s" % (path, paths[0]))
        if checkpoint["state"].keys() != first["state"].keys():
            raise SystemExit("%s has other weights than %s" % (path, paths[0]))
    state = {}
    for key, value in first["state"].items():
        if value.is_floating_point():
            state[key] = sum(c["state"][key].double() for c in checkpoints).div(len(checkpoints)).to(value.dtype)
        else:
            state[key] = value.clone()
    return {"config": first["config"], "state": state, "metrics": {},
            "step": max(c.get("step", 0) for c in checkpoints),
            "seen": max(c.get("seen", 0) for c in checkpoints),
            "averaged": list(paths)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True)
    parser.add_argument("checkpoints", nargs="+")
    args = parser.parse_args()
    torch.save(average(args.checkpoints), args.out)


if __name__ == "__main__":
    main()
