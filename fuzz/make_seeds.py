#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus-<target>/ (git-ignored).

Names come from the labelled corpora; model seeds are the real model files,
truncated at a range of lengths and with single bits flipped, beside the
tests' tiny valid model files written by fuzz_seed_models.
"""
import argparse
import hashlib
import json
import pathlib
import random
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

MODEL_TARGETS = {
    "segmenter": ["segmenter.bin"],
    "character_map": ["character_map.bin"],
    "cj_model": ["chinese_japanese.bin"],
    "transliteration": ["transliteration_japanese.bin", "transliteration_chinese.bin"],
    "certainty": ["certainty.bin"],
}


def write_seed(folder: pathlib.Path, data: bytes) -> None:
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def name_seeds(folder: pathlib.Path, corpora: pathlib.Path) -> int:
    names = set()
    for path in sorted(corpora.glob("*.jsonl")):
        for line in path.read_text(encoding="utf-8").splitlines():
            if line.strip():
                names.add(json.loads(line)["name"])
    for name in names:
        write_seed(folder, name.encode("utf-8"))
    return len(names)


def truncations(data: bytes):
    size = len(data)
    lengths = {0, 1, 4, 7, 8, 11, 12, 16, 24, 32, 36, 48, 64, 100, 256, 1024, 4096, 65536,
               size // 4, size // 2, size - 1}
    for length in sorted(lengths):
        if 0 <= length < size:
            yield data[:length]


def bit_flips(data: bytes, rng: random.Random, count: int):
    # Half in the header and directory, where a flip changes structure; half
    # anywhere.
    for i in range(count):
        limit = min(len(data), 512) if i % 2 == 0 else len(data)
        position = rng.randrange(limit)
        flipped = bytearray(data)
        flipped[position] ^= 1 << rng.randrange(8)
        yield bytes(flipped)


def model_seeds(folder: pathlib.Path, files, model_dirs, flips: int, rng: random.Random) -> int:
    written = 0
    for model_dir in model_dirs:
        for file_name in files:
            path = model_dir / file_name
            if not path.is_file():
                continue
            data = path.read_bytes()
            seeds = [data, *truncations(data), *bit_flips(data, rng, flips)]
            for seed in seeds:
                write_seed(folder, seed)
            written += len(seeds)
    return written


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=str(ROOT / "build-fuzz"), help="the fuzz build folder")
    parser.add_argument("--models", default=str(ROOT / "models" / "default"), help="the real model directory")
    parser.add_argument("--corpora", default=str(ROOT.parent / "shared" / "corpora"))
    parser.add_argument("--flips", type=int, default=24, help="bit-flipped variants per model file")
    args = parser.parse_args()
    rng = random.Random(12)

    with tempfile.TemporaryDirectory() as tiny:
        tiny_dir = pathlib.Path(tiny)
        writer = pathlib.Path(args.build) / "fuzz_seed_models"
        model_dirs = [pathlib.Path(args.models)]
        if writer.is_file():
            subprocess.run([str(writer), str(tiny_dir)], check=True)
            model_dirs.append(tiny_dir)
        else:
            print(f"note: {writer} not built, no tiny model seeds", file=sys.stderr)

        for target, files in MODEL_TARGETS.items():
            folder = HERE / f"corpus-{target}"
            folder.mkdir(exist_ok=True)
            count = model_seeds(folder, files, model_dirs, args.flips, rng)
            print(f"corpus-{target}: {count} seeds")

    corpora = pathlib.Path(args.corpora)
    for target in ("parse_name", "parse_path"):
        folder = HERE / f"corpus-{target}"
        folder.mkdir(exist_ok=True)
        if corpora.is_dir():
            print(f"corpus-{target}: {name_seeds(folder, corpora)} seeds")
        else:
            print(f"note: no corpora at {corpora}, corpus-{target} starts empty", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
