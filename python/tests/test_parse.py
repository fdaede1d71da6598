"""One name at a time: the Release against the library's own accessors,
names as text and bytes, and the errors."""
import ctypes
import itertools
import shutil
import tempfile
import unittest
from pathlib import Path

from support import SAMPLE_NAMES, SHIPPED_MODEL, TINY_MODEL, library_or_skip, tiny_model_or_skip

import quorvanite
from quorvanite import vocabulary as vocab
from quorvanite._abi import Origin as RawOrigin
from quorvanite._abi import ResultHandle
from quorvanite._library import library
from quorvanite.models import is_complete

# Names put together from parts, so that the test network's arbitrary spans
# fall on many kinds of text.
VARIED_NAMES = SAMPLE_NAMES + [
    ".".join(parts) for parts in itertools.islice(itertools.product(
        ["Show", "[Grp] 名前", "Film Title", "Артист"],
        ["S02E05", "2019", "2021.03.04", "- 12", "Vol.3", "S01-S04"],
        ["720p", "2160p.HDR10+.DV", "10bit.HEVC", "DTS-HD.MA.5.1", "FLAC"],
        ["WEB-DL-GRP", "BluRay.REMUX", "MULTi.VOSTFR", "[ABCD1234].mkv"]), 0, None, 3)
]

_INT_FIELDS = ["year", "season", "season_end", "episode", "episode_end", "absolute_episode", "episode_count",
               "token_count", "absolute_episode_end"]
_STR_FIELDS = {0: "title", 3: "platform", 5: "audio_codec", 6: "hdr", 8: "release_group", 9: "container",
               12: "audio_channels", 13: "audio_profile", 1: "screen_size", 2: "source", 4: "video_codec",
               7: "edition", 10: "medium", 11: "subtitle_format"}
_FLAG_FIELDS = list(quorvanite._abi.FLAG_BITS)
_CONFIDENCES = ["content_confidence", "adult_confidence", "numbering_confidence", "pack_confidence",
                "special_confidence", "anime_confidence"]
_LISTS = {"edition": "editions", "alternative_title": "alternative_titles", "release_group": "release_groups",
          "language": "audio_languages", "subtitle_language": "subtitle_languages"}
_VERDICTS = {"content": ("content_kind", vocab.CONTENT_KINDS), "numbering": ("numbering_kind", vocab.NUMBERING_KINDS),
             "pack": ("pack_scope", vocab.PACK_SCOPES), "special": ("special_kind", vocab.SPECIAL_KINDS),
             "adult": ("adult_kind", vocab.ADULT_KINDS)}


def _accessors(lib):
    """The indexed accessors the binding does not use, with their prototypes."""
    result = ctypes.POINTER(ResultHandle)
    handle = lib.handle
    for name in ["rp_date_value", "rp_hdr_formats"]:
        getattr(handle, name).restype, getattr(handle, name).argtypes = ctypes.c_uint32, [result]
    for name in _VERDICTS:
        getattr(handle, f"rp_{name}").restype, getattr(handle, f"rp_{name}").argtypes = ctypes.c_int, [result]
    for name in _LISTS:
        function = getattr(handle, f"rp_{name}_count")
        function.restype, function.argtypes = ctypes.c_size_t, [result]
    handle.rp_origin_at.restype = ctypes.c_int
    handle.rp_origin_at.argtypes = [result, ctypes.c_size_t, ctypes.POINTER(RawOrigin)]
    return handle


def _text(raw):
    return raw.decode("utf-8", "surrogateescape") if raw else ""


class ReleaseMatchesAccessors(unittest.TestCase):
    """The Release is read mostly from the flat view; the library's indexed
    accessors must tell the same for every field, which also proves the view's
    layout."""

    def test_every_field_agrees(self):
        library_or_skip()
        models = [model for model in (TINY_MODEL, str(SHIPPED_MODEL)) if is_complete(model)]
        if not models:
            self.skipTest("no complete model directory")
        for model in models:
            with self.subTest(model=model):
                self.check_agreement(quorvanite.Parser(model))

    def check_agreement(self, parser):
        lib = library()
        c = _accessors(lib)
        result = ctypes.POINTER(ResultHandle)()
        for name in VARIED_NAMES:
            release = parser.parse(name)
            self.assertEqual(lib.rp_parse(parser._handle, name.encode(), ctypes.byref(result)), 0)
            try:
                with self.subTest(name=name):
                    for index, field in enumerate(_INT_FIELDS):
                        self.assertEqual(lib.rp_int(result, index), getattr(release, field) or 0, field)
                    for index, field in _STR_FIELDS.items():
                        self.assertEqual(_text(lib.rp_str(result, index)), getattr(release, field) or "", field)
                    for field, bit in quorvanite._abi.FLAG_BITS.items():
                        self.assertEqual(bool(lib.rp_flag(result, bit)), getattr(release, field), field)
                    for index, field in enumerate(_CONFIDENCES):
                        self.assertEqual(lib.rp_verdict_confidence(result, index), getattr(release, field), field)
                    for function, (field, keys) in _VERDICTS.items():
                        self.assertEqual(vocab.lookup(keys, getattr(c, f"rp_{function}")(result)),
                                         getattr(release, field), field)
                    for function, field in _LISTS.items():
                        self.assertEqual(getattr(c, f"rp_{function}_count")(result), len(getattr(release, field)))
                    date = release.air_date or (0, 0, 0)
                    self.assertEqual(c.rp_date_value(result), date[0] & 0xFFFF | date[1] << 16 | date[2] << 24)
                    hdr = [release.hdr10, release.dolby_vision, release.hdr10_plus, release.hlg]
                    self.assertEqual(c.rp_hdr_formats(result), sum(bit << i for i, bit in enumerate(hdr)))
                    self.assertEqual(release.editions[:1], (release.edition,) if release.edition else ())
                    raw = RawOrigin()
                    for index, origin in enumerate(release.origins):
                        self.assertEqual(c.rp_origin_at(result, index, ctypes.byref(raw)), 0)
                        self.assertEqual(
                            (vocab.field_key(raw.field), _text(raw.value), _text(raw.text), raw.begin, raw.end,
                             raw.confidence, bool(raw.unresolved)), tuple(origin))
                    self.assertNotEqual(c.rp_origin_at(result, len(release.origins), ctypes.byref(raw)), 0)
            finally:
                lib.rp_result_free(result)


class Names(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parser = quorvanite.Parser(tiny_model_or_skip())

    def test_text_and_bytes_give_the_same_release_of_the_trimmed_name(self):
        for name in SAMPLE_NAMES:
            with self.subTest(name=name):
                release = self.parser.parse(name)
                self.assertEqual(release, self.parser.parse(name.encode()))
                self.assertEqual(release.name, name.strip(" \t\n\v\f\r"))

    def test_origin_offsets_point_at_their_text_even_in_invalid_utf8(self):
        names = [name.encode() for name in SAMPLE_NAMES] + [b"Bad\xff\xfe.Name.S01E01.720p", b"\xc3(.2019"]
        for name in names:
            with self.subTest(name=name):
                release = self.parser.parse(name)
                trimmed = name.strip(b" \t\n\v\f\r")
                self.assertEqual(release.name.encode("utf-8", "surrogateescape"), trimmed)
                for origin in release.origins:
                    if origin.begin < 0:  # a verdict
                        self.assertEqual((origin.text, origin.end), ("", -1))
                    else:
                        self.assertEqual(origin.text.encode("utf-8", "surrogateescape"),
                                         trimmed[origin.begin:origin.end])

    def test_origin_of_gives_the_first_record_of_a_field(self):
        release = self.parser.parse(SAMPLE_NAMES[0])
        for origin in release.origins:
            self.assertIs(release.origin_of(origin.field), next(o for o in release.origins if o.field == origin.field))
        self.assertIsNone(release.origin_of("no_such_field"))

    def test_names_the_library_cannot_take_are_refused_before_it(self):
        for name, error in [("a\0b", ValueError), (b"a\0", ValueError), (42, TypeError), (None, TypeError)]:
            with self.subTest(name=name):
                with self.assertRaises(error):
                    self.parser.parse(name)
                with self.assertRaises(error):
                    self.parser.parse_batch(["fine", name])


class Errors(unittest.TestCase):
    def setUp(self):
        self.model = tiny_model_or_skip()
        self.scratch = Path(tempfile.mkdtemp(prefix="quorvanite-model-"))
        self.addCleanup(shutil.rmtree, self.scratch)

    def broken_model(self, file, content):
        directory = self.scratch / file
        shutil.copytree(self.model, directory)
        (directory / file).write_bytes(content)
        return directory

    def test_model_directory_failures_carry_status_and_message(self):
        segmenter = Path(self.model, "segmenter.bin").read_bytes()
        cases = [
            ("", quorvanite.Status.ARGUMENT, "model directory is required"),
            (self.scratch, quorvanite.Status.MODEL_FILES, "model directory does not contain all four required"),
            (self.broken_model("segmenter.bin", segmenter[:1000]), quorvanite.Status.MODEL_LOAD,
             "segmenter weights: "),
            (self.broken_model("character_map.bin", b"junk"), quorvanite.Status.MODEL_LOAD, "character map"),
        ]
        for directory, status, message in cases:
            with self.subTest(directory=directory):
                with self.assertRaises(quorvanite.QuorvaniteError) as caught:
                    quorvanite.Parser(directory)
                self.assertEqual(caught.exception.status, status)
                self.assertIn(message, caught.exception.message)
                self.assertIn(message, str(caught.exception))

    def test_accuracy_is_set_checked_and_read_back(self):
        parser = quorvanite.Parser(self.model)
        self.addCleanup(quorvanite.set_accuracy, quorvanite.Accuracy.EXACT)
        for setting, expected in [("fast", quorvanite.Accuracy.FAST), (0, quorvanite.Accuracy.EXACT),
                                  (quorvanite.Accuracy.FAST, quorvanite.Accuracy.FAST), ("EXACT", 0)]:
            quorvanite.set_accuracy(setting)
            self.assertEqual(quorvanite.get_accuracy(), expected)
            parser.parse(SAMPLE_NAMES[1])
        with self.assertRaises(quorvanite.QuorvaniteError) as caught:
            quorvanite.set_accuracy(2)
        self.assertEqual((caught.exception.status, caught.exception.message),
                         (quorvanite.Status.ARGUMENT, "invalid accuracy value"))
        with self.assertRaises(ValueError):
            quorvanite.set_accuracy("slow")
        self.assertEqual(quorvanite.get_accuracy(), quorvanite.Accuracy.EXACT)

    def test_a_closed_parser_refuses_work_and_its_releases_live_on(self):
        with quorvanite.Parser(self.model) as parser:
            release = parser.parse(SAMPLE_NAMES[0])
        self.assertEqual(release.name, SAMPLE_NAMES[0])
        parser.close()  # closing twice is harmless
        for call in (lambda: parser.parse("x"), lambda: parser.parse_batch(["x"])):
            with self.assertRaisesRegex(ValueError, "closed"):
                call()

    def test_negative_thread_count_is_refused(self):
        with self.assertRaises(ValueError):
            quorvanite.Parser(self.model).parse_batch(["x"], threads=-1)


if __name__ == "__main__":
    unittest.main()
