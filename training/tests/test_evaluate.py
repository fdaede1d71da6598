"""Scoring rules of evaluate.py: loose titles, sets, partial lists, numbers."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from evaluate import compare, macro, score  # noqa: E402


class CompareTest(unittest.TestCase):
    def test_cases(self):
        parsed = {"title": "Marvel's Agents of S.H.I.E.L.D.", "year": 2013, "season": 1,
                  "episode": 4, "episode_end": 6, "quality": "1080p", "release_source": "WEB-DL",
                  "codec": "H.264", "audio": "DDP", "audio_language": ["eng", "fra"],
                  "release_group": "NTb"}
        cases = [
            ("title", "marvels agents of shield", False, True),
            ("title", "Agents of SHIELD", False, False),
            ("year", 2013, False, True),
            ("season", 1, False, True),
            ("episodes", [4, 5, 6], False, True),
            ("episodes", [4, 5], False, False),
            ("resolution", "1080p", False, True),
            ("source", "WEB-DL", False, True),
            ("video_codec", "H.264", False, True),
            ("audio_codec", "DDP", False, True),
            ("languages", ["fra", "eng"], False, True),
            ("languages", ["eng"], False, False),
            ("languages", ["eng"], True, True),
            ("release_group", "ntb", False, True),
            ("release_group", "", False, False),
        ]
        for field, expected, partial, right in cases:
            with self.subTest(field=field, expected=expected):
                self.assertEqual(compare(field, expected, parsed, partial), right)

    def test_languages_include_subtitles_unless_the_set_states_them_apart(self):
        parsed = {"audio_language": ["eng"], "subtitle_language": ["swe", "dan"]}
        self.assertTrue(compare("languages", ["eng", "swe", "dan"], parsed, False, False))
        self.assertFalse(compare("languages", ["eng", "swe", "dan"], parsed, False, True))
        self.assertTrue(compare("languages", ["eng"], parsed, False, True))
        rows = [{"name": "a", "_source": "x", "expect": {"languages": ["swe"]}},
                {"name": "b", "_source": "x", "expect": {"languages": ["swe"], "subtitle_languages": ["swe"]}}]
        parsed = [{"subtitle_language": ["swe"]}, {"subtitle_language": ["swe"]}]
        tallies, _ = score(rows, parsed)
        self.assertEqual(tallies["x"]["languages"], [1, 2])

    def test_absolute_numbers_stand_for_episodes(self):
        parsed = {"absolute_episode": 12}
        self.assertTrue(compare("episode", 12, parsed, False))
        self.assertFalse(compare("episode", 13, parsed, False))

    def test_names_count_only_core_fields(self):
        rows = [{"name": "a", "_source": "x", "expect": {"title": "A", "edition": "Extended"}},
                {"name": "b", "_source": "x", "expect": {"title": "B", "year": 2000}}]
        parsed = [{"title": "A"}, {"title": "B", "year": 1999}]
        tallies, failures = score(rows, parsed)
        self.assertEqual(tallies["overall"]["_names"], [1, 2])
        self.assertEqual(tallies["x"]["title"], [2, 2])
        self.assertEqual([wrong for _, _, wrong in failures], [["year"]])
        self.assertAlmostEqual(macro(tallies["overall"]), 0.5)


if __name__ == "__main__":
    unittest.main()
