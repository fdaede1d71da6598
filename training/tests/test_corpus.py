"""Checks of the corpus builder: spans sit on whole tokens, never overlap, the split is stable."""
import os
import random
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus"))

try:  # the builder reads guessit's suites (YAML) and converts them with guessit's own reader
    import guessit  # noqa: F401
    import yaml  # noqa: F401
except ImportError as missing:
    raise unittest.SkipTest("the corpus builder needs python3-guessit and python3-yaml (%s)" % missing)

import build  # noqa: E402
import guessit_schema  # noqa: E402
import mapper_check  # noqa: E402
import real  # noqa: E402
import synth  # noqa: E402
import titles  # noqa: E402
from schema import GLOBAL_CLASSES, SPAN_TYPES  # noqa: E402
from split import is_validation  # noqa: E402
from tokens import word_tokens, is_aligned  # noqa: E402


def check_example(test, ex):
    name = ex["name"]
    last_end = 0
    for s, e, t in ex["spans"]:
        test.assertIn(t, SPAN_TYPES[1:], name)
        test.assertTrue(is_aligned(name, s, e), "span %r cuts a token of %r" % (name[s:e], name))
        test.assertGreaterEqual(s, last_end, "overlap in %r" % name)
        last_end = e
    for s, e in ex["mask"]:
        test.assertTrue(0 <= s < e <= len(name))
    for field, value in ex["globals"].items():
        if value is not None:
            test.assertIn(value, GLOBAL_CLASSES[field])
    build.validate(ex)


class TokenTest(unittest.TestCase):
    def test_tokens_as_the_encoder_cuts_them(self):
        cases = [
            ("Ab.12", [(0, 2), (3, 5)]),
            ("Hello! x", [(0, 6), (7, 8)]),
            ("1920x1080", [(0, 4), (4, 5), (5, 9)]),
            ("第05話", [(0, 1), (1, 3), (3, 4)]),
            ("進撃の巨人 S2", [(0, 5), (6, 7), (7, 8)]),
            ("-.-", []),
        ]
        for text, want in cases:
            self.assertEqual(word_tokens(text), want, text)

    def test_alignment(self):
        self.assertTrue(is_aligned("The.Matrix.1999", 0, 10))
        self.assertFalse(is_aligned("The.Matrix.1999", 0, 9))    # cuts Matrix
        self.assertFalse(is_aligned("The.Matrix.1999", 3, 10))   # starts on a dot
        self.assertTrue(is_aligned("DDP5.1", 3, 6))              # digits after letters


class SyntheticTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pools = titles.TitlePools(3)

    def test_every_kind_gives_well_formed_examples(self):
        gen = synth.Gen(self.pools, 11)
        for kind, _ in synth.Gen.KINDS:
            made = 0
            for _ in range(60):
                ex = gen.one(kind)
                if ex is None:
                    continue
                made += 1
                check_example(self, ex)
                self.assertIsNotNone(ex["globals"]["content_kind"])
            self.assertGreater(made, 40, kind)

    def test_generation_is_deterministic(self):
        a = synth.generate(self.pools, 50, seed=5)
        b = synth.generate(self.pools, 50, seed=5)
        self.assertEqual(a, b)

    def test_span_texts_are_what_was_composed(self):
        gen = synth.Gen(self.pools, 2)
        seen = 0
        for _ in range(300):
            ex = gen.one("series")
            if ex is None:
                continue
            for s, e, t in ex["spans"]:
                if t == "season_episode_marker":
                    self.assertRegex(ex["name"][s:e], r"(?i)^(s\d+e\d+|\d+x\d+|s\d+[ ._-]?e\d+|cap[ .]\d{3,4}|[^\W\d_]+[ ._]\d+[ ._][^\W\d_]+[ ._]?\d+)(-s\d+e\d+)?$")
                    seen += 1
        self.assertGreater(seen, 50)

    def test_colons_and_technical_parentheses_are_labelled_one_way(self):
        """A colon never opens a subtitle part (it stays inside the title), and a technical
        parenthesis ends with the group unless a bracket after it names the group."""
        gen = synth.Gen(self.pools, 4)
        group_last_in_paren = encoder_before_bracket = 0
        for _ in range(3000):
            ex = gen.one("movie")
            if ex is None:
                continue
            name, spans = ex["name"], ex["spans"]
            for i, (s, e, t) in enumerate(spans):
                if t == "subtitle_part":
                    self.assertFalse(name[:s].rstrip().endswith(":"), name)
                if t == "release_group" and name[e:e + 1] == ")":
                    group_last_in_paren += 1
                if t == "other" and re.match(r"\[|\) *\[", name[e:]):
                    self.assertTrue([x for x in spans[i + 1:] if x[2] == "release_group"], name)
                    encoder_before_bracket += 1
        self.assertGreater(group_last_in_paren, 10)
        self.assertGreater(encoder_before_bracket, 10)


class FamiliesTest(unittest.TestCase):
    """The families real names use: markers with words are one span the mapper reads, versions
    are never numbering, tracker tags follow the group, non-video kinds keep their kind."""

    @classmethod
    def setUpClass(cls):
        cls.pools = titles.TitlePools(3)
        cls.gen = synth.Gen(cls.pools, 21)

    def examples(self, kind, count=400):
        out = [self.gen.one(kind) for _ in range(count)]
        return [ex for ex in out if ex is not None]

    def test_word_markers_are_one_span_the_mapper_reads(self):
        readable = 0
        for ex in self.examples("season_words"):
            for s, e, t in ex["spans"]:
                text = ex["name"][s:e]
                if t == "season_marker":
                    first, _, _, found = mapper_check.marker_numbers(text)
                    self.assertRegex(text, r"\d", ex["name"])
                    readable += int(found)
                elif t == "episode_marker":
                    self.assertTrue(mapper_check.episode_marker(text)[4], ex["name"])
                elif t == "season_episode_marker":
                    season, first, _, _, found = mapper_check.season_episode_marker(text)
                    self.assertTrue(found and season > 0, ex["name"])
            # the markers' words are inside their spans, never left outside
            outside = "".join(ex["name"][a:b] for a, b in zip([0] + [e for _, e, _ in ex["spans"]],
                                                              [s for s, _, _ in ex["spans"]] + [len(ex["name"])]))
            self.assertNotRegex(outside, r"(?i)temporada|stagione|saison|staffel|sezon|seizoen|сезон|시즌|episod|folge|серия", ex["name"])
        self.assertGreater(readable, 50)

    def test_versions_are_never_numbering_or_years(self):
        for kind in ("package_software", "scene_game", "software", "game"):
            for ex in self.examples(kind, 200):
                self.assertIn(ex["globals"]["content_kind"], ("software", "game"))
                for s, e, t in ex["spans"]:
                    if re.search(r"(?i)^v?\d+(\.\d+)+$|^v\d{4,}$|^build", ex["name"][s:e]):
                        self.assertEqual(t, "other", ex["name"])

    def test_tracker_tags_follow_the_group(self):
        seen = 0
        for ex in self.examples("odd_groups"):
            types = [t for _, _, t in ex["spans"]]
            if "tracker_tag" in types:
                self.assertEqual(types[types.index("tracker_tag") - 1], "release_group", ex["name"])
                seen += 1
        self.assertGreater(seen, 50)

    def test_albums_stay_music_with_the_artist_in_the_title(self):
        for ex in self.examples("scene_music", 200):
            self.assertEqual(ex["globals"]["content_kind"], "music")
            main = [ex["name"][s:e] for s, e, t in ex["spans"] if t == "MAIN"]
            self.assertEqual(len(main), 1, ex["name"])
            self.assertRegex(main[0], r"-", ex["name"])

    def test_placeholder_titles_are_masked(self):
        ex = {"name": "Show.Name.S01E02.720p-GRP", "spans": [[0, 9, "MAIN"], [10, 16, "season_episode_marker"]],
              "mask": []}
        build.mask_placeholder_titles(ex)
        self.assertEqual([t for _, _, t in ex["spans"]], ["season_episode_marker"])
        self.assertEqual(ex["mask"], [[0, 9]])


class RealTest(unittest.TestCase):
    def test_expected_values_are_placed(self):
        al = real.Aligner()
        name = "The.Walking.Dead.S05E03.720p.HDTV.x264-ASAP[ettv].mkv"
        spans, mask, glob = al.align(name, {"title": "The Walking Dead", "season": 5, "episode": 3,
                                            "release_group": "ASAP"}, "ptn")
        got = {(name[s:e], t) for s, e, t in spans}
        for want in [("The.Walking.Dead", "MAIN"), ("S05E03", "season_episode_marker"),
                     ("720p", "resolution"), ("HDTV", "source_type"), ("x264", "codec"),
                     ("ASAP", "release_group"), ("ettv", "tracker_tag"), ("mkv", "file_extension")]:
            self.assertIn(want, got)
        self.assertEqual(glob["content_kind"], "series")
        self.assertEqual(glob["numbering_kind"], "season_episode")
        check_example(self, build.record(name, "ptn", spans, mask, glob))

    def test_stated_values_are_labelled_as_the_mapper_reads_them(self):
        al = real.Aligner()
        cases = [
            ("A.Good.Day.2013.SWESUB.DANSUB.720p", {"title": "A Good Day", "languages": ["swe", "dan"]},
             [("SWESUB", "subtitle_language"), ("DANSUB", "subtitle_language")]),
            ("Show.S01E01.es.ass", {"title": "Show", "languages": ["spa"]}, [("es", "subtitle_language")]),
            ("Dumbo.2019.1080p.Dual.Lat", {"title": "Dumbo", "languages": ["spa"]}, [("Lat", "audio_language")]),
            ("Subs/6_Greek.srt", {"languages": ["ell"]}, [("Greek", "subtitle_language")]),
            ("Series.and.a.Title.1013.720p.HDTV", {"title": "Series and a Title", "season": 10, "episode": 13},
             [("1013", "season_episode_marker")]),
            ("Series [HDTV][Cap.402](website.com).avi", {"title": "Series", "season": 4, "episode": 2},
             [("Cap.402", "season_episode_marker")]),
            ("True Blood Season 1, 2, 3 & 4 BDRip", {"title": "True Blood", "seasons": [1, 2, 3, 4]},
             [("Season 1, 2, 3 & 4", "season_marker")]),
            ("Show - 01 ~ 12 [1080p]", {"title": "Show", "episodes": list(range(1, 13))}, [("01 ~ 12", "episode_marker")]),
            ("EastEnders_20200116_1930.mp4", {"title": "EastEnders", "air_date": "2020-01-16"}, [("20200116", "year")]),
            ("Blade Runner 2049 (2017)", {"title": "Blade Runner 2049", "year": 2017},
             [("Blade Runner 2049", "MAIN"), ("2017", "year")]),
            ("Show.S01E01.720p.HDTV.x264-aAF-RakuvUS-Obfuscated", {"title": "Show", "release_group": "aAF"},
             [("aAF", "release_group"), ("RakuvUS", "tracker_tag"), ("Obfuscated", "tracker_tag")]),
            ("Show (2025) S01 (2160p DV ATVP Webrip x265 10bit EAC3 5 1 Atmos - Goki)[TAoE]",
             {"title": "Show", "release_group": "TAoE"}, [("Goki", "other"), ("TAoE", "release_group")]),
            ("Movie (2003) (2160p BluRay X265 HEVC 10bit HDR AAC 7.1 Tigole) [QxR]",
             {"title": "Movie", "release_group": "QxR"}, [("Tigole", "other"), ("QxR", "release_group")]),
        ]
        for name, expect, wants in cases:
            with self.subTest(name=name):
                spans, mask, glob = al.align(name, expect, "ptt")
                got = {(name[s:e], t) for s, e, t in spans}
                for want in wants:
                    self.assertIn(want, got)
                check_example(self, build.record(name, "ptt", spans, mask, glob))

    def test_a_language_the_suite_does_not_state_is_not_taught(self):
        name = "inside.out.2.2024.d.ru.ua.ts.mkv"
        spans, _, _ = real.Aligner().align(name, {"title": "inside out 2", "languages": ["rus"]}, "ptt")
        self.assertNotIn(("ua", "audio_language"), {(name[s:e], t) for s, e, t in spans})

    def test_folders_and_a_hashed_file_name_are_outside_every_span_and_not_masked(self):
        name = "C:\\Test\\Some.Release.S01E01.720p.WEB-DL.H.264-Mercury\\0e895c37245186812cb08aab1529cf8ee389dd05"
        spans, mask, _ = real.Aligner().align(name, {"title": "Some Release", "release_group": "Mercury"}, "sonarr")
        start = name.index("0e89")
        self.assertFalse([sp for sp in spans if sp[1] > start])
        self.assertFalse([m for m in mask if m[1] > start])
        self.assertFalse([m for m in mask if m[0] < name.index("Some")])   # C:\Test\

    def test_unplaceable_title_drops_the_name(self):
        self.assertIsNone(real.Aligner().align("Some.Movie.2010.720p", {"title": "Other Film"}, "vfp"))

    def test_perturbation_keeps_labels_on_their_text(self):
        al = real.Aligner()
        name = "Movie.Title.2019.1080p.BluRay.x264-GRP.mkv"
        spans, mask, glob = al.align(name, {"title": "Movie Title", "year": 2019}, "radarr")
        ex = build.record(name, "radarr", spans, mask, glob)
        pools = titles.TitlePools(1)
        rnd = random.Random(4)
        for _ in range(40):
            p = build.perturb(ex, rnd, pools)
            if p is None:
                continue
            check_example(self, p)
            kinds = {t: p["name"][s:e] for s, e, t in p["spans"]}
            # A copy may swap the year for another one; the label stays on a year.
            self.assertRegex(kinds.get("year"), r"^(?:19|20)\d\d$")
            self.assertIn(kinds.get("codec"), ("x264",))


class GuessitSchemaTest(unittest.TestCase):
    def test_only_values_the_file_name_states_are_kept(self):
        path = "Series/Californication/Season 2/Californication.2x05.Vaginatown.HDTV.XviD-0TV.avi"
        base = guessit_schema.basename(path)
        self.assertEqual(base, "Californication.2x05.Vaginatown.HDTV.XviD-0TV.avi")
        rec = guessit_schema.to_corpora(base, {"title": "Californication", "season": 2, "episode": 5,
                                               "episode_title": "Vaginatown", "source": "HDTV",
                                               "video_codec": "Xvid", "release_group": "0TV",
                                               "container": "avi", "year": 2007, "type": "episode"})
        want = {"title": "Californication", "season": 2, "episode": 5, "episode_title": "Vaginatown",
                "source": "HDTV", "video_codec": "XviD", "release_group": "0TV", "container": "avi",
                "kind": "episode"}
        self.assertEqual(rec["expect"], want)   # the year is only in a folder name: dropped
        # a hashed file name states nothing but its container
        rec = guessit_schema.to_corpora("afaae96ae7a140e0981ced2a79221751.mkv",
                                        {"screen_size": "1080p", "video_codec": "H.265", "container": "mkv"})
        self.assertEqual(rec["expect"], {"container": "mkv"})


class MapperCheckTest(unittest.TestCase):
    def test_combined_markers_are_typed_so_the_mapper_reads_them_right(self):
        # the combined reader reads the letters (S1E2 is season 1, episode 2), so no marker is retyped
        cases = [("S01E02", "season_episode_marker"), ("1x02", "season_episode_marker"),
                 ("S1E01", "season_episode_marker"), ("S1E2", "season_episode_marker"),
                 ("S01E1", "season_episode_marker"), ("S10E5", "season_episode_marker"),
                 ("1x2", "season_episode_marker")]
        for text, want in cases:
            spans = [[0, len(text), "season_episode_marker"]]
            mapper_check.repair_markers(text, spans)
            self.assertEqual(spans[0][2], want, text)

    def test_numbering_read_back(self):
        name = "Show.S01E01E02.720p"
        spans = [[5, 11, "season_episode_marker"], [11, 14, "episode_marker"]]
        self.assertEqual(mapper_check.numbering(name, spans), (1, {1, 2}))
        name = "Show S01E01-E03"
        self.assertEqual(mapper_check.numbering(name, [[5, 8, "season_marker"], [8, 15, "episode_marker"]]),
                         (1, {1, 2, 3}))
        # the same text as one marker of either type reads the season and the run
        self.assertEqual(mapper_check.numbering(name, [[5, 15, "season_episode_marker"]]), (1, {1, 2, 3}))
        self.assertEqual(mapper_check.numbering(name, [[5, 15, "episode_marker"]]), (1, {1, 2, 3}))
        # a year season cut from its episode reads the episode after it
        name = "Show/S2023E05.mkv"
        self.assertEqual(mapper_check.numbering(name, [[5, 10, "season_episode_marker"], [10, 13, "episode_marker"]]),
                         (2023, {5}))

    def test_marker_forms_read_as_the_converters_read_them(self):
        # (text, episode_marker reading, season_episode_marker reading) as (season, first, last)
        cases = [
            ("S01E02-E03", (1, 2, 3), (1, 2, 3)),
            ("S01E01-S01E05", (1, 1, 5), (1, 1, 5)),
            ("S42 E10591", (42, 10591, 0), (42, 10591, 0)),
            ("Ep10688 - Ep10692", (0, 10688, 10692), None),
            ("S2016E231", (2016, 231, 0), (2016, 231, 0)),
            ("Part.Two", (0, 2, 0), (0, 0, 0)),
            ("Pt.I", (0, 1, 0), (0, 1, 0)),
            ("Part Two Three", (0, 0, 0), (0, 0, 0)),
            ("Season One", (0, 0, 0), None),
            ("Bones", (0, 0, 0), None),
            ("Cd2 Of 3", (0, 2, 0), None),
            ("3iz6", (0, 3, 0), None),
            ("5of9", (0, 5, 0), None),
            ("EP #1.2", (1, 2, 0), None),
            ("01 ~ 12", (0, 1, 12), None),
            ("Temporada 4 Cap.408", (4, 8, 0), (4, 8, 0)),
            ("Temporada 15 Cap.1503_1506", (15, 3, 6), (15, 3, 6)),
            ("Stagione 3 Episodio 4", (3, 4, 0), (3, 4, 0)),
            ("2 \u0441\u0435\u0437\u043e\u043d 5 \u0441\u0435\u0440\u0438\u044f", (2, 5, 0), (2, 5, 0)),
            ("\u7b2c\u4e8c\u5b63 \u7b2c\u5341\u4e8c\u96c6", (2, 12, 0), (2, 12, 0)),
            ("Cap.201", None, (2, 1, 0)),
            ("\u7b2c\u4e8c\u671f", (0, 2, 0), None),
        ]
        for text, as_episode, as_combined in cases:
            if as_episode is not None:
                self.assertEqual(mapper_check.episode_marker(text)[:3], as_episode, text)
            if as_combined is not None:
                self.assertEqual(mapper_check.season_episode_marker(text)[:3], as_combined, text)


class LanguageReadTest(unittest.TestCase):
    def test_language_codes_as_the_converter_reads_them(self):
        cases = [("SWESUB", ["swe"]), ("Latino", ["spa"]), ("Portuguese-BR", ["por"]), ("Napisy PL", ["pol"]),
                 ("EngJpn", ["eng", "jpn"]), ("nob", ["nor"]), ("Español", ["spa"]), ("Subs", []),
                 ("legendas", []), ("ar", ["ara"]), ("Ar", [])]
        for text, want in cases:
            self.assertEqual(mapper_check.language_codes(text), want, text)

    def test_dates_as_the_converter_reads_them(self):
        cases = [("2021.03.14", "2021-03-14"), ("20200116", "2020-01-16"), ("21.03.14", "2021-03-14"),
                 ("850612", "1985-06-12"), ("10-30-2010", "2010-10-30"), ("31.13.04", None),
                 ("14.03.2024", "2024-03-14"), ("30-04-2024", "2024-04-30"), ("12.31.2020", "2020-12-31"),
                 ("5 January 2019", "2019-01-05"), ("3rd Feb 2020", "2020-02-03"),
                 ("Tuesday March 4 2025", "2025-03-04"), ("14. März 2024", "2024-03-14"),
                 ("4 de marzo de 2025", "2025-03-04"), ("16-Feb-17", "2017-02-16"), ("10-19-12", "2012-10-19"),
                 ("11/21/17", "2017-11-21"), ("2012.16.02", "2012-02-16"), ("1.2.3.2024", None)]
        for text, want in cases:
            self.assertEqual(mapper_check.date_of(text), want, text)

    def test_hard_cases_label_only_readable_languages(self):
        gen = synth.Gen(titles.TitlePools(2), 5)
        for kind in ["language_tags"] * 60 + ["subtitle_track"] * 20:
            ex = gen.one(kind)
            if ex is None:
                continue
            check_example(self, ex)
            codes = [mapper_check.language_codes(ex["name"][s:e]) for s, e, t in ex["spans"]
                     if t in ("audio_language", "subtitle_language")]
            self.assertTrue(any(codes), ex["name"])


class SplitTest(unittest.TestCase):
    def test_split_is_stable_and_about_a_tenth(self):
        names = ["name %d" % i for i in range(5000)]
        first = [is_validation(n) for n in names]
        self.assertEqual(first, [is_validation(n) for n in names])
        share = sum(first) / len(names)
        self.assertTrue(0.08 < share < 0.12, share)
        # fixed values: a changed hash would silently move names between the splits
        self.assertEqual([n for n in names[:30] if is_validation(n)], ["name 3", "name 20", "name 25"])


if __name__ == "__main__":
    unittest.main()
