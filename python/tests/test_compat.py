"""quorvanite.compat.guessit: guessit's keys and spellings, the same from
Python as from 'quorvanite parse --format guessit', and spelled as guessit
spells them on the corpora names."""
import datetime
import json
import os
import subprocess
import sys
import unittest

from support import (PYTHON_DIR, REPOSITORY, SAMPLE_NAMES, TINY_MODEL, run_python, shipped_model_or_skip,
                     tiny_model_or_skip)
from test_cli import CORPORA, validation_names

import quorvanite
from quorvanite import compat

# Every key guessit 3 can return; compat gives a subset of them.
GUESSIT_KEYS = {
    "title", "alternative_title", "year", "season", "episode", "episode_title", "date", "screen_size", "source",
    "video_codec", "audio_codec", "audio_channels", "audio_profile", "color_depth", "release_group", "container",
    "language", "subtitle_language", "other", "edition", "type", "crc32", "episode_count", "season_count",
    "absolute_episode", "episode_details", "website", "streaming_service", "proper_count", "mimetype", "part",
    "version", "cd", "cd_count", "disc", "bonus", "bonus_title", "film", "film_title", "country", "size",
    "video_profile", "frame_rate", "uuid", "week", "aspect_ratio", "bit_rate", "audio_bit_rate", "video_bit_rate",
    "episode_format", "video_api",
}


def tool_lines(model, names):
    tool = os.environ.get("QUORVANITE_CLI")
    if not tool or not os.access(tool, os.X_OK):
        raise unittest.SkipTest("no quorvanite tool: set QUORVANITE_CLI (run_tests.sh does)")
    run = subprocess.run([tool, "parse", "--format", "guessit", "--model", model], input="\n".join(names) + "\n",
                         capture_output=True, text=True, errors="surrogateescape", timeout=600, check=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def tool_and_python_differ(model, names):
    """The names on which the tool's line and to_json(compat.guessit) differ."""
    names = [name for name in names if name.strip(" \t\n\v\f\r") and "\n" not in name]
    with quorvanite.Parser(model) as parser:
        ours = [compat.to_json(compat.guessit(name, parser)) for name in names]
    return [(name, tool, python) for name, tool, python in zip(names, tool_lines(model, names), ours)
            if tool != python]


class ToolAndPythonAgree(unittest.TestCase):
    def test_tiny_model_names(self):
        # random weights: every field turns up with odd values
        model = tiny_model_or_skip()
        names = SAMPLE_NAMES + validation_names()
        self.assertEqual(tool_and_python_differ(model, names), [])

    def test_shipped_model_names(self):
        model = shipped_model_or_skip()
        self.assertEqual(tool_and_python_differ(model, SAMPLE_NAMES + validation_names()), [])

    def test_generated_header_matches_the_table(self):
        run = subprocess.run([sys.executable, str(REPOSITORY / "tools/generators/tables/guessit_table.py"),
                              "--check"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)


class Spellings(unittest.TestCase):
    """A name for each path of the table, read with the shipped model."""

    CASES = [
        ("The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
         {"title": "The Show", "season": 1, "episode": 2, "screen_size": "1080p", "source": "Web",
          "audio_codec": "Dolby Digital Plus", "audio_channels": "5.1", "video_codec": "H.264",
          "release_group": "GRP", "type": "episode"}),
        ("Show.S01E01-E03.1080p.WEBRip.x265-GRP",
         {"episode": [1, 2, 3], "source": "Web", "other": "Rip", "video_codec": "H.265"}),
        ("Movie.Title.2019.2160p.UHD.BluRay.REMUX.HDR10.TrueHD.7.1.Atmos-FGT",
         {"title": "Movie Title", "year": 2019, "source": "Ultra HD Blu-ray",
          "audio_codec": ["Dolby TrueHD", "Dolby Atmos"], "other": ["Remux", "HDR10"], "type": "movie"}),
        ("Movie.2010.720p.BDRip.DTS-HD.MA.5.1.x264-GRP",
         {"source": "Blu-ray", "other": "Rip", "audio_codec": "DTS-HD", "audio_profile": "Master Audio"}),
        ("[SubsPlease] Sousou no Frieren - 17 (1080p) [A1B2C3D4].mkv",
         {"episode": 17, "release_group": "SubsPlease", "crc32": "A1B2C3D4", "container": "mkv", "type": "episode"}),
        ("The.Daily.Show.2024.03.14.720p.WEB.h264-EDITH", {"date": datetime.date(2024, 3, 14), "type": "episode"}),
        ("Show.S01-S03.1080p.10bit.x265", {"season": [1, 2, 3], "color_depth": "10-bit"}),
        ("Movie.2019.FRENCH.1080p.BluRay.x264-GRP", {"language": "fr"}),
    ]

    def test_names(self):
        with quorvanite.Parser(shipped_model_or_skip()) as parser:
            for name, expected in self.CASES:
                with self.subTest(name=name):
                    guess = compat.guessit(name, parser)
                    plain = compat.to_json(guess)
                    self.assertEqual({key: plain.get(key) for key in expected}, compat.to_json(expected))

    def test_only_guessit_keys_and_no_verdicts(self):
        with quorvanite.Parser(tiny_model_or_skip()) as parser:
            for name in SAMPLE_NAMES:
                with self.subTest(name=name):
                    guess = compat.guessit(name, parser)
                    self.assertLessEqual(set(guess), GUESSIT_KEYS)
                    self.assertIn(guess["type"], ("episode", "movie"))
                    self.assertNotIn(None, guess.values())

    def test_languages_are_babelfish_objects_when_babelfish_is_there(self):
        try:
            from babelfish import Language
        except ImportError:
            self.skipTest("needs babelfish (python3-babelfish)")
        with quorvanite.Parser(shipped_model_or_skip()) as parser:
            guess = compat.guessit("Movie.2019.FRENCH.1080p.BluRay.x264-GRP", parser)
        self.assertEqual(guess["language"], Language("fra"))

    def test_without_a_parser_the_process_parser_of_the_default_model_is_used(self):
        code = ("from quorvanite import compat\nfrom quorvanite.process_parser import process_parser\n"
                "guess = compat.guessit('A.Film.2001.720p')\nparser = process_parser()\n"
                "print(parser.model_dir, guess == compat.guessit('A.Film.2001.720p', parser), "
                "process_parser() is parser)")
        run = run_python(code, QUORVANITE_MODEL_DIR=tiny_model_or_skip())
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.split(), [TINY_MODEL, "True", "True"])


class AgainstGuessit(unittest.TestCase):
    """Where guessit and compat.guessit mean the same value, they spell it
    alike (compat_check.py prints the whole report)."""

    def test_spelled_alike_on_the_corpora(self):
        try:
            import guessit  # noqa: F401
        except ImportError:
            self.skipTest("needs guessit (python3-guessit)")
        if not sorted(CORPORA.glob("*.jsonl")):
            self.skipTest(f"no corpora in {CORPORA}")
        model = shipped_model_or_skip()
        sys.path.insert(0, str(PYTHON_DIR))
        import compat_check

        names = compat_check.names_of(sorted(CORPORA.glob("*.jsonl")), every=10)
        with quorvanite.Parser(model) as parser:
            counts, differ = compat_check.measure(names, parser)
        alike = sum(count[True] for count in counts.values())
        total = sum(count[True] + count[False] for count in counts.values())
        self.assertGreater(total, 1000)
        self.assertGreaterEqual(alike / total, 0.95, differ.most_common(20))
        for field in ("source", "video_codec", "audio_codec", "screen_size", "other", "language"):
            with self.subTest(field=field):
                count = counts[field]
                self.assertGreaterEqual(count[True] / max(count[True] + count[False], 1), 0.95,
                                        [entry for entry in differ.most_common() if entry[0][0] == field])


if __name__ == "__main__":
    unittest.main()
