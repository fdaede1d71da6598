"""Trains the name segmenter on encoded corpus caches (see dataset.py).

Runs on CPU for a fixed time budget: the learning rate warms up, then follows
a cosine over the budget's wall-clock time, so a run ends on time whatever
the machine's load. Progress goes to stdout (redirect it to a log), and the
run directory gets config.json, last.pt (every evaluation) and best.pt (best
validation score); with --keep-evaluations also eval-STEP.pt at every
evaluation, for average_checkpoints.py.

usage: train.py --train train.npz --valid valid.npz --out runs/NAME [--minutes 60]
                [--config '{"token_channels": 64}'] [--init runs/OTHER/best.pt] [--qat] [--qat-activations]
                [--consistency 1.0]
       train.py --report --init runs/NAME/best.pt --valid valid.npz --train - --out -
"""
import argparse
import json
import math
import os
import sys
import time

# On a shared machine OpenMP threads that spin while waiting for a descheduled
# partner slow training down by an order of magnitude.
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import numpy as np  # noqa: E402
import torch  # noqa: E402
import torch.nn.functional as F  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dataset import EncodedSet, MASKED  # noqa: E402
from model import GLOBAL_FIELDS, Segmenter, count_parameters, multiply_accumulates  # noqa: E402
import quantise  # noqa: E402

GLOBAL_WEIGHT = 0.5


def losses(model, batch, outputs=None):
    split, types, globals_ = outputs if outputs is not None else model(batch)
    boundary = F.cross_entropy(split.reshape(-1, 2), batch["boundary"].reshape(-1),
                               ignore_index=MASKED)
    type_ = F.cross_entropy(types.reshape(-1, types.shape[-1]), batch["type"].reshape(-1),
                            ignore_index=MASKED)
    total = boundary + type_
    parts = {"boundary": boundary.item(), "type": type_.item()}
    for g, logits in enumerate(globals_):
        target = batch["globals"][:, g]
        if (target != MASKED).any():
            loss = F.cross_entropy(logits, target, ignore_index=MASKED)
            total = total + GLOBAL_WEIGHT * loss
            parts[GLOBAL_FIELDS[g][0]] = loss.item()
    parts["total"] = total.item()
    return total, parts


def disagreement(float_outputs, rounded_outputs, batch):
    """Symmetric KL divergence between the type and boundary distributions of
    the float model and of the model with its kernel inputs rounded, over the
    tokens of the names (pads and unknown labels alike)."""
    tokens = (batch["type"] != MASKED) | (batch["boundary"] != MASKED)
    total = 0.0
    for a, b in ((float_outputs[0], rounded_outputs[0]), (float_outputs[1], rounded_outputs[1])):
        log_a = F.log_softmax(a, dim=-1)
        log_b = F.log_softmax(b, dim=-1)
        both = (log_a.exp() * (log_a - log_b) + log_b.exp() * (log_b - log_a)).sum(-1)
        total = total + (both * tokens).sum() / tokens.sum().clamp(min=1)
    return total


@torch.no_grad()
def evaluate(model, data, bags_per_batch=8000):
    """Token accuracies, the share of names whose labelled tokens are all
    right (boundary and type), and global accuracies, on known labels."""
    model.eval()
    counts = {"boundary": [0, 0], "type": [0, 0], "names": [0, 0]}
    for name, _ in GLOBAL_FIELDS:
        counts[name] = [0, 0]
    for indices in data.batches(bags_per_batch, shuffle=False):
        batch = data.collate(indices)
        split, types, globals_ = model(batch)
        b_pred = split.argmax(-1)
        t_pred = types.argmax(-1)
        b_known = batch["boundary"] != MASKED
        t_known = batch["type"] != MASKED
        b_right = (b_pred == batch["boundary"]) | ~b_known
        t_right = (t_pred == batch["type"]) | ~t_known
        # Token 0 always opens a run whatever the head says.
        b_right[:, 0] = True
        counts["boundary"][0] += int((b_right & b_known).sum())
        counts["boundary"][1] += int(b_known.sum())
        counts["type"][0] += int((t_right & t_known).sum())
        counts["type"][1] += int(t_known.sum())
        counts["names"][0] += int((b_right.all(1) & t_right.all(1)).sum())
        counts["names"][1] += len(indices)
        for g, logits in enumerate(globals_):
            target = batch["globals"][:, g]
            known = target != MASKED
            counts[GLOBAL_FIELDS[g][0]][0] += int(((logits.argmax(-1) == target) & known).sum())
            counts[GLOBAL_FIELDS[g][0]][1] += int(known.sum())
    model.train()
    return {key: (right / total if total else float("nan"), total)
            for key, (right, total) in counts.items()}


@torch.no_grad()
def report(model, data, bags_per_batch=8000):
    """Per source: names with every labelled token right; per content class:
    content-kind accuracy (on the names that state it)."""
    model.eval()
    names = {}
    kinds = {}
    classes = GLOBAL_FIELDS[0][1]
    for indices in data.batches(bags_per_batch, shuffle=False):
        batch = data.collate(indices)
        split, types, globals_ = model(batch)
        b_right = (split.argmax(-1) == batch["boundary"]) | (batch["boundary"] == MASKED)
        b_right[:, 0] = True
        t_right = (types.argmax(-1) == batch["type"]) | (batch["type"] == MASKED)
        whole = (b_right.all(1) & t_right.all(1)).tolist()
        predicted = globals_[0].argmax(-1).tolist()
        for row, i in enumerate(indices):
            source = data.sources[i].split("+")[0]
            tally = names.setdefault(source, [0, 0])
            tally[0] += int(whole[row])
            tally[1] += 1
            target = int(batch["globals"][row, 0])
            if target != MASKED:
                tally = kinds.setdefault(classes[target], [0, 0])
                tally[0] += int(predicted[row] == target)
                tally[1] += 1
    model.train()
    for source, (right, total) in sorted(names.items()):
        print("names fully right  %-12s %.4f  (%d)" % (source, right / total, total))
    for kind, (right, total) in sorted(kinds.items()):
        print("content kind       %-18s %.4f  (%d)" % (kind, right / total, total))


def score_of(metrics):
    """One number to pick the best checkpoint: names fully right, then tokens."""
    return metrics["names"][0] + 0.1 * metrics["type"][0]


def format_metrics(metrics):
    return " ".join("%s=%.4f" % (key, value) for key, (value, total) in metrics.items() if total)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--train", required=True)
    parser.add_argument("--valid", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--config", default="{}", help="JSON overrides of the model shape")
    parser.add_argument("--minutes", type=float, default=60.0)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--lr", type=float, default=2e-3)
    parser.add_argument("--weight-decay", type=float, default=0.01)
    parser.add_argument("--bags-per-batch", type=int, default=6000)
    parser.add_argument("--eval-minutes", type=float, default=5.0)
    parser.add_argument("--real-weight", type=int, default=1,
                        help="how many times each real (not synthetic) name comes per epoch")
    parser.add_argument("--init", default=None, help="checkpoint to start from")
    parser.add_argument("--qat", action="store_true", help="train through int8 weight rounding")
    parser.add_argument("--qat-activations", action="store_true",
                        help="also round every int8 kernel's input as the library does")
    parser.add_argument("--consistency", type=float, default=0.0,
                        help="with --qat and --qat-activations: train the float model and the model "
                             "rounded as the library runs it together, plus this weight times their "
                             "disagreement")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep-evaluations", action="store_true",
                        help="also keep every evaluation's weights as eval-STEP.pt, for averaging")
    parser.add_argument("--report", action="store_true",
                        help="only print per-source and per-content-kind results of --init on --valid")
    args = parser.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    if not args.report:
        os.makedirs(args.out, exist_ok=True)

    config = json.loads(args.config)
    if args.init:
        checkpoint = torch.load(args.init)
        config = dict(checkpoint["config"], **config)
    model = Segmenter(config)
    if args.init:
        model.load_state_dict(checkpoint["state"])
    if args.qat:
        quantise.attach_weight_rounding(model)
    if args.consistency > 0 and not (args.qat and args.qat_activations):
        parser.error("--consistency needs --qat and --qat-activations")
    if args.qat_activations:
        quantise.attach_activation_rounding(model)
    if args.consistency > 0:
        # Evaluations measure the float model (no rounding at all); the
        # rounded one, as the library runs it, only takes part in the loss.
        quantise.set_rounding(False)
    if not args.report:
        with open(os.path.join(args.out, "config.json"), "w") as handle:
            json.dump(model.config, handle, indent=1)

    valid = EncodedSet(args.valid)
    if args.report:
        print(format_metrics(evaluate(model, valid)))
        report(model, valid)
        return
    train = EncodedSet(args.train)
    print("train %d names, valid %d names, %d parameters, %.2f M MAC per median name" % (
        len(train), len(valid), count_parameters(model), multiply_accumulates(model.config) / 1e6),
        flush=True)

    decay, no_decay = [], []
    for name, parameter in model.named_parameters():
        (decay if parameter.dim() >= 2 and "position" not in name and "summary" not in name
         else no_decay).append(parameter)
    optimiser = torch.optim.AdamW([{"params": decay, "weight_decay": args.weight_decay},
                                   {"params": no_decay, "weight_decay": 0.0}], lr=args.lr)
    budget = args.minutes * 60.0
    warmup = min(120.0, 0.05 * budget)
    start = time.time()
    last_eval = start
    best = -1.0
    step, seen, epoch = 0, 0, 0
    window_names, window_start = 0, time.time()
    running = {}

    def save(path, metrics):
        torch.save({"config": model.config, "state": quantise.plain_state(model),
                    "metrics": metrics, "step": step, "seen": seen}, path)

    done = False
    while not done:
        epoch += 1
        for indices in train.batches(args.bags_per_batch, shuffle=True, rng=rng,
                                     real_weight=args.real_weight):
            elapsed = time.time() - start
            if elapsed >= budget:
                done = True
                break
            if elapsed < warmup:
                lr = args.lr * max(0.05, elapsed / warmup)
            else:
                lr = args.lr * (0.02 + 0.98 * 0.5 * (1 + math.cos(math.pi * (elapsed - warmup)
                                                                 / (budget - warmup))))
            for group in optimiser.param_groups:
                group["lr"] = lr
            batch = train.collate(indices)
            if args.consistency > 0:
                float_outputs = model(batch)
                quantise.set_rounding(True)
                rounded_outputs = model(batch)
                quantise.set_rounding(False)
                total, parts = losses(model, batch, float_outputs)
                rounded_total, _ = losses(model, batch, rounded_outputs)
                apart = disagreement(float_outputs, rounded_outputs, batch)
                total = total + rounded_total + args.consistency * apart
                parts["rounded"] = rounded_total.item()
                parts["apart"] = apart.item()
            else:
                total, parts = losses(model, batch)
            optimiser.zero_grad(set_to_none=True)
            total.backward()
            torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
            optimiser.step()
            step += 1
            seen += len(indices)
            window_names += len(indices)
            for key, value in parts.items():
                running[key] = 0.98 * running.get(key, value) + 0.02 * value
            if step % 200 == 0:
                now = time.time()
                print("epoch %d step %d seen %d lr %.2e %.0f names/s %s" % (
                    epoch, step, seen, lr, window_names / (now - window_start),
                    " ".join("%s=%.4f" % kv for kv in running.items())), flush=True)
                window_names, window_start = 0, now
            if time.time() - last_eval >= args.eval_minutes * 60:
                metrics = evaluate(model, valid)
                print("eval step %d minutes %.1f %s" % (step, (time.time() - start) / 60,
                                                          format_metrics(metrics)), flush=True)
                save(os.path.join(args.out, "last.pt"), metrics)
                if args.keep_evaluations:
                    save(os.path.join(args.out, "eval-%d.pt" % step), metrics)
                if score_of(metrics) > best:
                    best = score_of(metrics)
                    save(os.path.join(args.out, "best.pt"), metrics)
                last_eval = time.time()
    metrics = evaluate(model, valid)
    print("final step %d epochs %d minutes %.1f %s" % (step, epoch, (time.time() - start) / 60,
                                                     format_metrics(metrics)), flush=True)
    save(os.path.join(args.out, "last.pt"), metrics)
    if score_of(metrics) > best:
        save(os.path.join(args.out, "best.pt"), metrics)
    print("done", flush=True)


if __name__ == "__main__":
    main()
