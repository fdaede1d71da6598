#!/usr/bin/python3
"""Runs the quorvanite command-line tool over a tiny model directory and checks
its JSON lines, its input handling and its errors.

usage: test_cli.py --tool PATH --encode-tool PATH --tiny-model PATH
"""
import argparse
import json
import os
import select
import subprocess
import sys
import tempfile
import unittest

ARGS = None

RECORD_KEYS = {
    "name", "title", "alternate_title", "episode_title", "franchise_prefix", "year", "air_date", "season",
    "season_end", "episode", "episode_end", "episode_count", "absolute_episode", "absolute_episode_end",
    "quality", "release_source", "platform", "codec", "bit_depth", "hdr", "hdr_formats", "audio",
    "audio_channels", "audio_profile", "audio_language", "subtitle_language", "subtitle_format", "edition",
    "editions", "release_group", "release_groups", "container", "medium", "crc32", "site_banner", "tracker_tag",
    "revision", "real_count", "proper", "repack", "remux", "pack_marker", "complete", "special_marker",
    "ai_upscale", "hybrid", "light_encode", "three_d", "downscaled", "dual_audio", "multi_audio", "multi_subs",
    "english_dub", "hard_subs", "anime", "fallback", "content_kind", "adult_kind", "numbering_kind",
    "pack_scope", "special_kind", "confidences", "origins", "artist", "album", "author", "version",
    "architecture", "volume", "issue", "chapter", "certainty", "needs_review",
}
VERDICT_KEYS = {"content_kind", "adult_kind", "numbering_kind", "pack_scope", "special_kind", "anime"}
# what --format guessit may write: guessit's own keys
GUESSIT_KEYS = {
    "title", "alternative_title", "year", "season", "episode", "absolute_episode", "episode_title", "date",
    "screen_size", "source", "video_codec", "color_depth", "audio_codec", "audio_channels", "audio_profile",
    "edition", "other", "episode_details", "language", "subtitle_language", "release_group", "website", "crc32",
    "container", "type",
}

NAMES = [
    "The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP",
    "[Group] \u9032\u6483\u306e\u5de8\u4eba - 05 [1080p].mkv",
    "The.Matrix.1999.2160p.UHD.BluRay.x265.10bit.HDR.DTS-HD.MA.5.1-GRP",
    "  Movie Title (2019) 720p  ",
    # whole names in brackets, which an option list would split at commas
    "[Group] Show, Part - 01 [1080p]",
    "[a,b]",
]


def run(args, stdin=b"", env=None, check=True):
    result = subprocess.run([ARGS.tool] + args, input=stdin, capture_output=True, env=env, timeout=120)
    if check and result.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (args, result.returncode, result.stderr.decode()))
    return result


def json_lines(output):
    # Strict decoding: every byte written must be UTF-8.
    return [json.loads(line) for line in output.decode("utf-8", errors="strict").splitlines()]


class ParseCommand(unittest.TestCase):
    def parse(self, args, stdin=b""):
        return json_lines(run(["parse", "--model", ARGS.model] + args, stdin).stdout)

    def test_names_from_arguments_give_one_record_each_with_known_keys(self):
        records = self.parse(NAMES)
        self.assertEqual([r["name"] for r in records], NAMES)
        for record in records:
            self.assertLessEqual(set(record), RECORD_KEYS)
            for value in record.values():
                self.assertNotIn(value, ("", [], None, False))
            self.assertLessEqual(set(record.get("confidences", {})), VERDICT_KEYS)
        self.assertTrue(any("confidences" in r for r in records))

    def test_standard_input_keeps_every_line_and_strips_carriage_returns(self):
        records = self.parse([], b"first\r\nsecond\n\n\r\nlast")
        self.assertEqual([r["name"] for r in records], ["first", "second", "", "", "last"])
        self.assertEqual(records[2], {"name": ""})

    def test_guessit_format_gives_guessit_keys_for_every_line(self):
        lines = self.parse(["--format", "guessit"], ("\n".join(NAMES) + "\n\n").encode())
        self.assertEqual(len(lines), len(NAMES) + 1)
        for line in lines:
            self.assertLessEqual(set(line), GUESSIT_KEYS)
            self.assertIn(line["type"], ("episode", "movie"))
            for value in line.values():
                self.assertNotIn(value, ("", [], None))
        self.assertEqual(lines[-1], {"type": "movie"})
        with_threads = self.parse(["--format", "guessit", "--threads", "2"] + NAMES)
        self.assertEqual(with_threads, lines[:-1])

    def test_invalid_utf8_is_parsed_and_replaced_alike_everywhere(self):
        raw = b"Bad\xff\xfeName.S01E01.\xc3"
        records = self.parse(["--origins"], raw + b"\n")
        self.assertEqual(len(records), 1)
        self.assertEqual(records[0]["name"], raw.decode("utf-8", errors="replace"))
        analysis = json_lines(run(["analyze", "--model", ARGS.model], raw + b"\n").stdout)
        self.assertEqual(analysis[0]["name"], records[0]["name"])

    def test_threads_give_the_same_lines_in_input_order(self):
        names = [("%s.%d" % (NAMES[i % len(NAMES)], i)) * (1 + i % 3) for i in range(150)]
        stdin = "".join(n + "\n" for n in names).encode()
        single = run(["parse", "--model", ARGS.model, "--origins"], stdin).stdout
        for threads in ("1", "2", "3"):
            batch = run(["parse", "--model", ARGS.model, "--origins", "--threads", threads], stdin).stdout
            self.assertEqual(batch, single, "threads " + threads)
        self.assertEqual([r["name"] for r in json_lines(single)], names)

    def test_origins_point_at_their_text(self):
        for name, record in zip(NAMES, self.parse(["--origins"] + NAMES)):
            trimmed = name.strip().encode()
            self.assertIn("origins", record)
            for origin in record["origins"]:
                self.assertEqual(set(origin), {"field", "value", "text", "begin", "end", "confidence",
                                               "unresolved"})
                if origin["begin"] >= 0:
                    self.assertEqual(trimmed[origin["begin"]:origin["end"]].decode(), origin["text"])

    def test_paths_name_their_records_and_point_into_the_path(self):
        paths = ["/data/tv/Some Show (2019)/Season 02/Some Show - S02E05.mkv",
                 "D:\\Movies\\Film (1995)\\VIDEO_TS\\VTS_01_1.VOB", "/downloads/x/7f3a9c0d12.mkv", "////"]
        stdin = "".join(p + "\n" for p in paths).encode()
        single = run(["parse", "--model", ARGS.model, "--paths", "--origins"], stdin).stdout
        records = json_lines(single)
        self.assertEqual([r["name"] for r in records], paths)
        for path, record in zip(paths, records):
            for origin in record.get("origins", []):
                if origin["begin"] >= 0:
                    self.assertEqual(path.encode()[origin["begin"]:origin["end"]].decode(), origin["text"])
        batch = run(["parse", "--model", ARGS.model, "--paths", "--origins", "--threads", "2"], stdin).stdout
        self.assertEqual(batch, single)

    def test_answers_each_line_before_waiting_for_the_next(self):
        tool = subprocess.Popen([ARGS.tool, "parse", "--model", ARGS.model], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            for name in NAMES[:2]:
                tool.stdin.write(name.encode() + b"\n")
                tool.stdin.flush()
                ready, _, _ = select.select([tool.stdout], [], [], 60)
                self.assertTrue(ready, "no answer to " + name)
                self.assertEqual(json.loads(tool.stdout.readline())["name"], name)
        finally:
            tool.stdin.close()
            tool.wait(timeout=60)
        self.assertEqual(tool.returncode, 0)

    def test_accuracy_and_model_from_the_environment(self):
        env = dict(os.environ, QUORVANITE_MODEL_DIR=ARGS.model)
        exact = run(["parse", NAMES[0]], env=env).stdout
        fast = run(["parse", "--accuracy", "fast", NAMES[0]], env=env).stdout
        self.assertEqual(json_lines(exact)[0]["name"], json_lines(fast)[0]["name"])
        self.assertNotEqual(run(["parse", "--accuracy", "sloppy", NAMES[0]], env=env, check=False).returncode, 0)


class Errors(unittest.TestCase):
    def test_missing_or_incomplete_model_directories_fail_with_the_library_message(self):
        with tempfile.TemporaryDirectory() as empty:
            for directory in (os.path.join(empty, "absent"), empty):
                result = run(["parse", "--model", directory, "x"], check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, b"")
                message = result.stderr.decode()
                self.assertTrue(message.startswith("quorvanite: "), message)
                self.assertGreater(len(message.strip()), len("quorvanite: "))

    def test_bad_arguments_fail(self):
        for args in (["parse", "--threads", "-1", "x"], ["parse", "--format", "yaml", "x"], ["frobnicate"], [],
                     ["parse", "--bogus", "x"], ["analyze", "-z"], ["encode", "extra"]):
            self.assertNotEqual(run(args, check=False).returncode, 0, args)
        # After "--" a name may start with a dash.
        records = json_lines(run(["parse", "--model", ARGS.model, "--", "-dash-", "--x"]).stdout)
        self.assertEqual([r["name"] for r in records], ["-dash-", "--x"])


class AnalyzeAndEncode(unittest.TestCase):
    def test_analysis_lists_typed_spans_with_offsets_and_verdicts(self):
        analyses = json_lines(run(["analyze", "--model", ARGS.model] + NAMES).stdout)
        self.assertEqual([a["name"] for a in analyses], NAMES)
        for name, analysis in zip(NAMES, analyses):
            self.assertTrue(analysis["segmented"])
            trimmed = name.strip().encode()
            for span in analysis["spans"]:
                self.assertEqual(set(span), {"type", "begin", "end", "text", "confidence"})
                self.assertLessEqual(0, span["begin"])
                self.assertLessEqual(span["begin"], span["end"])
                self.assertEqual(trimmed[span["begin"]:span["end"]].decode(), span["text"])
            self.assertLessEqual(set(analysis["verdicts"]), VERDICT_KEYS)
            for verdict in analysis["verdicts"].values():
                self.assertEqual(set(verdict), {"label", "confidence"})

    def test_encode_writes_what_the_encoder_tool_writes(self):
        stdin = "".join(n + "\n" for n in NAMES).encode() + b"\xff\n" + b"x" * 20000 + b"\n"
        for flags in ([], ["--bags"]):
            ours = run(["encode", "--model", ARGS.model] + flags, stdin).stdout
            theirs = subprocess.run([ARGS.encode_tool, "--model", ARGS.model] + flags, input=stdin,
                                    capture_output=True, check=True).stdout
            self.assertEqual(ours, theirs)
            self.assertEqual(len(ours.splitlines()), len(NAMES) + 2)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--encode-tool", required=True)
    parser.add_argument("--tiny-model", required=True)
    ARGS, rest = parser.parse_known_args()
    with tempfile.TemporaryDirectory() as directory:
        ARGS.model = os.path.join(directory, "model")
        subprocess.run([ARGS.tiny_model, ARGS.model], check=True)
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
