"""Shared set-up of the binding's tests: where the package, the library and
the model directories are, and names that exercise many paths."""
import os
import subprocess
import sys
import unittest
from pathlib import Path

PYTHON_DIR = Path(__file__).resolve().parent.parent
REPOSITORY = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))

import quorvanite  # noqa: E402
from quorvanite.models import is_complete  # noqa: E402

# Written by run_tests.sh with the tiny-model tool: a random-weight network
# that speaks the whole schema, so its fields are arbitrary but deterministic.
TINY_MODEL = os.environ.get("QUORVANITE_TEST_MODEL_DIR") or None
SHIPPED_MODEL = REPOSITORY / "models" / "default"

SAMPLE_NAMES = [
    "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
    "Movie.Title.2019.2160p.UHD.BluRay.REMUX.HDR10.DV.TrueHD.7.1.Atmos-FGT",
    "[SubsPlease] Sousou no Frieren - 17 (1080p) [A1B2C3D4].mkv",
    "[Group] 進撃の巨人 第2期 - 05 [1080p].mkv",
    "让子弹飞.Let.the.Bullets.Fly.2010.1080p.BluRay.x264.DTS-WiKi",
    "Шерлок.Sherlock.S04.COMPLETE.720p.BluRay.x264-DEMAND",
    "The.Daily.Show.2024.03.14.Guest.Name.720p.WEB.h264-EDITH",
    "Artist - Album (2020) [FLAC 24bit]",
    "Some.Software.v2.1.3.Multilingual.x64-GROUP",
    "Title.S01-S03.Complete.Extended.Directors.Cut.PROPER.REPACK.1080p",
    "  \tpadded name 1999 \n",
    "",
    "x",
    "a" * 300,
]


def library_or_skip():
    try:
        return quorvanite.library_path()
    except quorvanite.LibraryError as error:
        raise unittest.SkipTest(f"no library: {error}") from None


def tiny_model_or_skip():
    library_or_skip()
    if not is_complete(TINY_MODEL):
        raise unittest.SkipTest("no test model: set QUORVANITE_TEST_MODEL_DIR (run_tests.sh does)")
    return TINY_MODEL


def shipped_model_or_skip():
    library_or_skip()
    if not is_complete(SHIPPED_MODEL):
        raise unittest.SkipTest(f"{SHIPPED_MODEL} does not hold all five model files")
    return str(SHIPPED_MODEL)


def run_python(code, **environment):
    """Runs code in a fresh interpreter (the library is loaded once per
    process) with the package importable; None removes a variable."""
    env = dict(os.environ)
    env["PYTHONPATH"] = str(PYTHON_DIR)
    for key, value in environment.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = str(value)
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
