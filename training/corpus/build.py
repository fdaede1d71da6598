"""Builds the segmenter's training corpus.

Writes <work>/corpus/train.jsonl and valid.jsonl (one labelled name per line) and, for the
evaluation tool, <work>/valid/<source>.jsonl: the validation names of every real source in the
corpora schema. Deterministic for a given seed.
"""
import argparse
import collections
import json
import os
import random
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import guessit_schema  # noqa: E402
import mapper_check  # noqa: E402
import real  # noqa: E402
import sources  # noqa: E402
import synth  # noqa: E402
import titles  # noqa: E402
import vocab as V  # noqa: E402
from builder import cleanup, merge_ranges  # noqa: E402
from schema import GLOBAL_NAMES, SPAN_TYPE_SET, check_globals  # noqa: E402
from split import is_validation  # noqa: E402
from tokens import word_tokens  # noqa: E402


def record(name, source, spans, mask, glob, kind=None):
    out = {"name": name, "source": source, "spans": spans, "mask": mask, "globals": glob}
    if kind:
        out["kind"] = kind
    return out


def finalize(ex, expect=None, stats=None):
    """Label repairs shared by every source, then the check of stated numbers (real names)."""
    mapper_check.repair_markers(ex["name"], ex["spans"])
    if expect:
        wrong = mapper_check.disagreements(ex["name"], ex["spans"], expect)
        if wrong:
            kinds = {"season": {"season_marker", "season_episode_marker"},
                     "episode": {"episode_marker", "season_episode_marker"}}
            bad = set().union(*(kinds[w] for w in wrong))
            ex["mask"].extend([s, e] for s, e, t in ex["spans"] if t in bad)
            ex["spans"] = [sp for sp in ex["spans"] if sp[2] not in bad]
            ex["mask"] = merge_ranges(ex["mask"])
            if stats is not None:
                stats["real: markers masked (stated numbers not reproduced)"] += 1
    return ex


def validate(ex):
    """Raises ValueError for a malformed example (spans off the text, overlaps, bad labels)."""
    name = ex["name"]
    last = 0
    for s, e, t in ex["spans"]:
        if t not in SPAN_TYPE_SET:
            raise ValueError("unknown span type %r in %r" % (t, name))
        if not (0 <= s < e <= len(name)) or s < last:
            raise ValueError("bad span %r in %r" % ((s, e, t), name))
        last = e
    for s, e in ex["mask"]:
        if not (0 <= s < e <= len(name)):
            raise ValueError("bad mask %r in %r" % ((s, e), name))
    check_globals(ex["globals"])


# Suites whose tests use a stand-in title ("Show Name") for every series: taught as a title
# 200 times, it would become a title the network expects. Such title spans are masked; the
# perturbed copies that swap in another title keep theirs.
PLACEHOLDER_TITLES = {"show name", "some show", "show", "series name", "the show name"}


def mask_placeholder_titles(ex):
    kept = []
    for s, e, t in ex["spans"]:
        if t == "MAIN" and re.sub(r"[\W_]+", " ", ex["name"][s:e]).strip().lower() in PLACEHOLDER_TITLES:
            ex["mask"].append([s, e])
        else:
            kept.append([s, e, t])
    ex["spans"] = kept
    ex["mask"] = merge_ranges(ex["mask"])
    return ex


# ----- perturbations of real training names -------------------------------------------------
def _shift(ex, at, delta):
    for sp in ex["spans"]:
        if sp[0] >= at:
            sp[0] += delta
        if sp[1] >= at:
            sp[1] += delta
    for m in ex["mask"]:
        if m[0] >= at:
            m[0] += delta
        if m[1] >= at:
            m[1] += delta


def replace_span(ex, index, text):
    s, e, t = ex["spans"][index]
    ex["name"] = ex["name"][:s] + text + ex["name"][e:]
    delta = len(text) - (e - s)
    ex["spans"][index][1] = e + delta
    for i, sp in enumerate(ex["spans"]):
        if i != index:
            if sp[0] >= e:
                sp[0] += delta
            if sp[1] >= e:
                sp[1] += delta
    for m in ex["mask"]:
        if m[0] >= e:
            m[0] += delta
        if m[1] >= e:
            m[1] += delta


_GROUP_POOLS = {
    "fansub": V.GROUPS_FANSUB, "cjk": V.GROUPS_CJK, "scene": V.GROUPS_SCENE + V.GROUPS_GAME + V.GROUPS_MUSIC,
}
_RESOLUTIONS = ["480p", "576p", "720p", "1080p", "2160p", "1080i", "720P", "1080P"]


def _swap_value(out, rnd):
    """Another release group, year or resolution in the place of one: the network must read the
    slot from its context, not remember the value."""
    name = out["name"]
    slots = [(i, t) for i, (s, e, t) in enumerate(out["spans"]) if t in ("release_group", "year", "resolution")]
    if not slots:
        return None
    i, t = rnd.choice(slots)
    old = name[out["spans"][i][0]:out["spans"][i][1]]
    if t == "year":
        if not re.fullmatch(r"(19|20)\d\d", old):
            return None
        new = str(rnd.randint(1950, 2025))
    elif t == "resolution":
        if not re.fullmatch(r"\d{3,4}[pPi]", old):
            return None
        new = rnd.choice(_RESOLUTIONS)
    else:
        if re.search(r"[\u3040-\u9fff]", old):
            pool = _GROUP_POOLS["cjk"]
        elif re.fullmatch(r"[A-Z0-9]+", old):
            pool = V.GROUPS_SCENE + V.GROUPS_GAME
        elif re.fullmatch(r"[\w-]+", old):
            pool = _GROUP_POOLS["fansub"] + V.GROUPS_SCENE
        else:
            return None
        new = rnd.choice(pool)
        if " " in new or (re.fullmatch(r"[A-Z0-9]+", old) and not re.fullmatch(r"[A-Z0-9]+", new)):
            return None
    replace_span(out, i, new)
    return out


def perturb(ex, rnd, pools):
    """A copy of a real example with one or two small label-preserving changes, or None."""
    out = _perturb_once(ex, rnd, pools)
    if out is not None and rnd.random() < 0.5:
        again = _perturb_once(out, rnd, pools)
        out = again if again is not None else out
    return out


def _perturb_once(ex, rnd, pools):
    out = json.loads(json.dumps(ex))
    name = out["name"]
    choice = rnd.randrange(6)
    if choice >= 4:
        out = _swap_value(out, rnd)
        if out is None:
            return None
        out["spans"], out["mask"] = cleanup(out["name"], out["spans"], out["mask"])
        return out
    if choice == 0:
        # another title in the same separator style
        mains = [i for i, sp in enumerate(out["spans"]) if sp[2] == "MAIN"]
        if not mains:
            return None
        i = mains[0]
        old = name[out["spans"][i][0]:out["spans"][i][1]]
        sep = "." if "." in old and " " not in old else "_" if "_" in old and " " not in old else " "
        new = pools.latin_title(rnd)
        new = synth.styled(new, sep) if sep != " " else new
        if not new or not re.match(r"\w", new[0]) or not re.search(r"\w$", new):
            return None
        replace_span(out, i, new)
    elif choice == 1:
        out["name"] = "".join(c.lower() if c < "\x80" else c for c in name)
    elif choice == 2:
        if " " in name and "." not in name.replace(".mkv", ""):
            table = {" ": "."}
        elif "." in name and " " not in name:
            table = {".": " "}
        else:
            return None
        ext = re.search(r"\.[A-Za-z0-9]{2,4}$", name)
        cut = ext.start() if ext else len(name)
        chars = list(name)
        for k, c in enumerate(chars[:cut]):
            if c in table and (k == 0 or not chars[k - 1].isdigit() or not chars[k + 1:k + 2] or not chars[k + 1].isdigit()):
                chars[k] = table[c]
        out["name"] = "".join(chars)
    else:
        ext = re.search(r"\.[A-Za-z0-9]{2,4}$", name)
        if not ext or not out["spans"] or out["spans"][-1][2] != "file_extension":
            return None
        cut = ext.start()
        out["name"] = name[:cut]
        out["spans"] = out["spans"][:-1]
        out["mask"] = [[s, min(e, cut)] for s, e in out["mask"] if s < cut]
    if out["name"] != out["name"].strip():
        return None
    # the token cut may change with the text: recheck alignment
    out["spans"], out["mask"] = cleanup(out["name"], out["spans"], out["mask"])
    return out


# ----- main ---------------------------------------------------------------------------------
def main():
    ap = argparse.ArgumentParser(description=__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--work", default=os.path.join(here, "..", "work"))
    ap.add_argument("--synthetic", type=int, default=200000)
    ap.add_argument("--real-copies", type=int, default=6, help="perturbed copies per real training name")
    ap.add_argument("--seed", type=int, default=20240611)
    args = ap.parse_args()
    t0 = time.time()
    work = os.path.abspath(args.work)
    os.makedirs(os.path.join(work, "corpus"), exist_ok=True)
    os.makedirs(os.path.join(work, "valid"), exist_ok=True)
    rnd = random.Random(args.seed)
    pools = titles.TitlePools(args.seed)

    train, valid = [], []
    valid_lines = collections.defaultdict(list)
    stats = collections.Counter()

    # real names
    aligner = real.Aligner()
    seen = set()
    real_inputs = [(src, line, rec["name"], rec.get("expect", {})) for src, line, rec in sources.corpora_records()]
    for name, exp in sources.guessit_records():
        base = guessit_schema.basename(name)
        if base is None:
            stats["guessit: no usable basename"] += 1
            continue
        conv = guessit_schema.to_corpora(base, exp)
        real_inputs.append(("guessit", json.dumps(conv, ensure_ascii=False), base, conv["expect"]))
    for src, line, name, exp in real_inputs:
        key = (src, name)
        is_valid = is_validation(name)
        if is_valid:
            valid_lines[src].append(line)
        if key in seen:
            continue
        seen.add(key)
        res = aligner.align(name, exp, src)
        if res is None:
            stats["real dropped"] += 1
            continue
        spans, mask, glob = res
        ex = finalize(record(name, src, spans, mask, glob), exp, stats)
        validate(ex)
        copies = [] if is_valid else [perturb(ex, rnd, pools) for _ in range(args.real_copies)]
        ex = mask_placeholder_titles(ex)
        if is_valid:
            valid.append(ex)
            continue
        train.append(ex)
        for p in copies:
            if p is not None and not is_validation(p["name"]):
                p["source"] = src + "+perturbed"
                finalize(p)
                mask_placeholder_titles(p)
                validate(p)
                train.append(p)

    # synthetic names
    for ex in synth.generate(pools, args.synthetic, args.seed):
        finalize(ex)
        validate(ex)
        (valid if is_validation(ex["name"]) else train).append(ex)

    rnd.shuffle(train)
    with open(os.path.join(work, "corpus", "train.jsonl"), "w", encoding="utf-8") as f:
        for ex in train:
            f.write(json.dumps(ex, ensure_ascii=False) + "\n")
    with open(os.path.join(work, "corpus", "valid.jsonl"), "w", encoding="utf-8") as f:
        for ex in valid:
            f.write(json.dumps(ex, ensure_ascii=False) + "\n")
    for src, lines in valid_lines.items():
        with open(os.path.join(work, "valid", src + ".jsonl"), "w", encoding="utf-8") as f:
            for line in lines:
                f.write(line + "\n")
    print_stats(train, valid, valid_lines, stats, aligner.stats, time.time() - t0)


def print_stats(train, valid, valid_lines, stats, align_stats, seconds):
    def table(title, counter, total=None):
        print("\n" + title)
        for k, v in sorted(counter.items(), key=lambda kv: (-kv[1], kv[0])):
            print("  %-34s %8d%s" % (k, v, "  %5.1f%%" % (100.0 * v / total) if total else ""))

    for label, rows in (("train", train), ("valid", valid)):
        by_source = collections.Counter(ex["source"] for ex in rows)
        table("%s: %d names by source" % (label, len(rows)), by_source)
    kinds = collections.Counter(ex.get("kind", "-") for ex in train if ex["source"] == "synthetic")
    table("synthetic train names by kind", kinds)
    content = collections.Counter(str(ex["globals"]["content_kind"]) for ex in train)
    table("train content_kind", content, len(train))
    spans = collections.Counter(t for ex in train for _, _, t in ex["spans"])
    table("train span types", spans)
    tok_total = tok_masked = 0
    real_total = real_masked = 0
    for ex in train:
        toks = word_tokens(ex["name"])
        masked = sum(1 for s, e in toks if any(ms < e and s < me for ms, me in ex["mask"]))
        tok_total += len(toks)
        tok_masked += masked
        if ex["source"] != "synthetic":
            real_total += len(toks)
            real_masked += masked
    print("\nmasked tokens: %.2f%% of all train tokens, %.2f%% of real-name tokens"
          % (100.0 * tok_masked / max(1, tok_total), 100.0 * real_masked / max(1, real_total)))
    unknown = collections.Counter()
    for ex in train:
        for k in GLOBAL_NAMES:
            if ex["globals"][k] is None:
                unknown[k] += 1
    table("train globals unknown (masked)", unknown, len(train))
    table("validation files (corpora schema)", collections.Counter({k: len(v) for k, v in valid_lines.items()}))
    table("alignment notes", collections.Counter(dict(stats, **align_stats)))
    print("\nbuilt in %.0f s" % seconds)


if __name__ == "__main__":
    main()
