"""Through Python a name gives the same fields as through the command-line
tool: the validation share of the labelled corpora (or the sample names when
the corpora are absent), over every model directory at hand."""
import hashlib
import json
import os
import struct
import subprocess
import unittest
from pathlib import Path

from support import REPOSITORY, SAMPLE_NAMES, SHIPPED_MODEL, TINY_MODEL, library_or_skip

import quorvanite
from quorvanite.models import is_complete

CORPORA = REPOSITORY.parent / "shared" / "corpora"
# The tool's record has these flags; the C interface has no way to read them.
NOT_IN_C_INTERFACE = {"hybrid", "three_d", "downscaled"}


def validation_names():
    """The names the training never sees: a tenth of the corpora, by hash."""
    names = []
    for corpus in sorted(CORPORA.glob("*.jsonl")):
        for line in corpus.read_text(encoding="utf-8").splitlines():
            name = json.loads(line)["name"]
            if int(hashlib.sha1(name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 10 == 0:
                names.append(name)
    return names


def tool_record(release):
    """The tool's JSON record for a Release, key for key."""
    record = {"name": release.name}

    def put(key, value):
        if value not in (None, "", (), False):
            record[key] = list(value) if isinstance(value, tuple) else value

    def first_origin(field):
        origin = release.origin_of(field)
        return (origin.value or origin.text) if origin else None

    put("title", release.title)
    put("alternate_title", release.alternative_titles)
    put("episode_title", release.episode_title)
    put("franchise_prefix", release.franchise_prefix)
    if release.air_date:
        put("air_date", "%04d-%02d-%02d" % release.air_date)
    for key in ("year", "season", "season_end", "episode", "episode_end", "episode_count", "absolute_episode",
                "absolute_episode_end"):
        if getattr(release, key) is not None:
            record[key] = getattr(release, key)
    put("quality", release.screen_size)
    put("release_source", release.source)
    put("platform", release.platform)
    put("codec", release.video_codec)
    depth = release.origin_of("bit_depth")
    put("bit_depth", depth.value if depth and depth.value else "10bit" if release.ten_bit else None)
    put("hdr", release.hdr)
    put("hdr_formats", tuple(label for label, present in (("HDR10", release.hdr10), ("DV", release.dolby_vision),
                                                          ("HDR10+", release.hdr10_plus), ("HLG", release.hlg))
                             if present))
    put("audio", release.audio_codec)
    put("audio_channels", release.audio_channels)
    put("audio_profile", release.audio_profile)
    put("audio_language", release.audio_languages)
    put("subtitle_language", release.subtitle_languages)
    put("subtitle_format", release.subtitle_format)
    put("edition", release.edition)
    put("editions", release.editions)
    put("release_group", release.release_group)
    put("release_groups", release.release_groups)
    put("container", release.container)
    put("medium", release.medium)
    for field in ("crc32", "site_banner", "tracker_tag"):
        put(field, first_origin(field))
    if release.revision != 1:
        record["revision"] = release.revision
    if release.real_count != 0:
        record["real_count"] = release.real_count
    for key, member in (("proper", "proper"), ("repack", "repack"), ("remux", "remux"), ("pack_marker", "pack"),
                        ("complete", "complete"), ("special_marker", "special"), ("ai_upscale", "ai_upscale"),
                        ("light_encode", "light_encode"), ("dual_audio", "dual_audio"),
                        ("multi_audio", "multi_audio"), ("multi_subs", "multi_subs"),
                        ("english_dub", "english_dub"), ("hard_subs", "hard_subs"), ("anime", "anime"),
                        ("fallback", "fallback")):
        put(key, getattr(release, member))
    for key in ("content_kind", "adult_kind", "numbering_kind", "pack_scope", "special_kind"):
        put(key, getattr(release, key))
    for key in ("artist", "album", "author", "version", "architecture"):
        put(key, getattr(release, key))
    for key in ("volume", "issue", "chapter"):
        if getattr(release, key) is not None:
            record[key] = getattr(release, key)
    if release.certainty > 0:  # the tool leaves out a certainty the model does not state
        record["certainty"] = release.certainty
    put("needs_review", release.needs_review)
    record["origins"] = [dict(origin._asdict()) for origin in release.origins]
    return record


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def comparable_tool_record(line):
    """The tool's record without what Python cannot have, with its
    shortest-decimal floats turned back into the library's 32-bit floats;
    the confidences are compared separately."""
    record = json.loads(line)
    record["name"] = record["name"].strip(" \t\n\v\f\r")
    for key in NOT_IN_C_INTERFACE:
        record.pop(key, None)
    for origin in record.get("origins", []):
        origin["confidence"] = as_float32(origin["confidence"])
    if "certainty" in record:
        record["certainty"] = as_float32(record["certainty"])
    return record, record.pop("confidences", {})


CONFIDENCE_MEMBERS = {"content_kind": "content_confidence", "adult_kind": "adult_confidence",
                      "numbering_kind": "numbering_confidence", "pack_scope": "pack_confidence",
                      "special_kind": "special_confidence", "anime": "anime_confidence"}


class SameFieldsAsTheTool(unittest.TestCase):
    def test_validation_names(self):
        library_or_skip()
        tool = os.environ.get("QUORVANITE_CLI")
        if not tool or not Path(tool).is_file():
            self.skipTest("no command-line tool: set QUORVANITE_CLI (run_tests.sh does)")
        models = [model for model in (TINY_MODEL, str(SHIPPED_MODEL)) if is_complete(model)]
        if not models:
            self.skipTest("no complete model directory")
        # The tool gives a line of only whitespace nothing but its name; the
        # library analyses it all the same.
        names = [name for name in (validation_names() or SAMPLE_NAMES)
                 if name.strip() and "\n" not in name and "\r" not in name]
        for model in models:
            with self.subTest(model=model):
                self.compare(tool, model, names)

    def compare(self, tool, model, names):
        run = subprocess.run([tool, "parse", "--origins", "--model", model], input="\n".join(names) + "\n",
                             capture_output=True, text=True, timeout=600, check=True)
        lines = run.stdout.splitlines()
        self.assertEqual(len(lines), len(names))
        parser = quorvanite.Parser(model)
        releases = parser.parse_batch(names, threads=2)
        for name, line, release in zip(names, lines, releases):
            expected, confidences = comparable_tool_record(line)
            with self.subTest(name=name):
                self.assertEqual(tool_record(release), expected)
                for key, value in confidences.items():
                    self.assertEqual(getattr(release, CONFIDENCE_MEMBERS[key]), as_float32(value), key)


# Music, books, comics and software, and a film for contrast.
NON_VIDEO_NAMES = [
    "Pink Floyd - The Dark Side of the Moon (1973) [FLAC 24-96]",
    "VA - Now That's What I Call Music! 100 (2018) [MP3 320]",
    "Brandon Sanderson - The Way of Kings (2010) [EPUB]",
    "One Piece v105 (2023) (Digital) (1r0n)",
    "Saga #054 (2018) (Digital)",
    "Berserk Chapter 364 [English]",
    "Adobe.Photoshop.2024.v25.0.0.37.x64.Multilingual-GROUP",
    "Some.Software.v2.1.3.Multilingual.ARM64-GROUP",
    "Movie.Title.2019.2160p.UHD.BluRay.REMUX.HDR10.DV.TrueHD.7.1.Atmos-FGT",
]
# The tool leaves a key out when its value is empty; the Release then holds these.
NON_VIDEO_KEYS = {"artist": "", "album": "", "author": "", "version": "", "architecture": "", "volume": None,
                  "issue": None, "chapter": None, "certainty": 0.0, "needs_review": False}


class NonVideoFieldsAsTheTool(unittest.TestCase):
    def test_same_values_as_the_tool_json(self):
        library_or_skip()
        tool = os.environ.get("QUORVANITE_CLI")
        if not tool or not Path(tool).is_file():
            self.skipTest("no command-line tool: set QUORVANITE_CLI (run_tests.sh does)")
        models = [model for model in (TINY_MODEL, str(SHIPPED_MODEL)) if is_complete(model)]
        if not models:
            self.skipTest("no complete model directory")
        for model in models:
            run = subprocess.run([tool, "parse", "--model", model], input="\n".join(NON_VIDEO_NAMES) + "\n",
                                 capture_output=True, text=True, timeout=120, check=True)
            parser = quorvanite.Parser(model)
            for name, line in zip(NON_VIDEO_NAMES, run.stdout.splitlines(), strict=True):
                record = json.loads(line)
                expected = {key: record.get(key, empty) for key, empty in NON_VIDEO_KEYS.items()}
                expected["certainty"] = as_float32(expected["certainty"])
                release = parser.parse(name)
                with self.subTest(model=model, name=name):
                    self.assertEqual({key: getattr(release, key) for key in NON_VIDEO_KEYS}, expected)


if __name__ == "__main__":
    unittest.main()
