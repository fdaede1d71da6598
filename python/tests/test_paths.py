"""Parser.parse_path: a file path as text, the record named by the path, spans
into its bytes, and folders filling what the file name leaves out."""
import pathlib
import unittest

from support import shipped_model_or_skip, tiny_model_or_skip

import quorvanite

PATHS = [
    "/data/tv/Some Show (2019)/Season 02/Some Show - S02E05 - Title.mkv",
    "D:\\Movies\\Some Film (1995)\\VIDEO_TS\\VTS_01_1.VOB",
    "\\\\nas\\video\\Show\\Season 2\\show.s02e07.hdtv.x264-grp.mkv",
    "/downloads/complete/Some.Show.S03.1080p.WEB-DL-GRP/7f3a9c0d12.mkv",
    "/tv/Caf\u00e9 Show/",
    "",
]


class ParsePath(unittest.TestCase):
    def test_the_record_names_the_path_and_its_spans_lie_in_it(self):
        with quorvanite.Parser(tiny_model_or_skip()) as parser:
            for path in PATHS:
                release = parser.parse_path(path)
                self.assertEqual(release.name, path)
                raw = path.encode()
                for origin in release.origins:
                    if origin.begin >= 0:
                        self.assertEqual(raw[origin.begin:origin.end].decode(), origin.text)

    def test_takes_path_objects_and_bytes(self):
        with quorvanite.Parser(tiny_model_or_skip()) as parser:
            text = parser.parse_path("/tv/Show/Season 2/Show - 03.mkv")
            self.assertEqual(parser.parse_path(pathlib.PurePosixPath("/tv/Show/Season 2/Show - 03.mkv")), text)
            self.assertEqual(parser.parse_path(b"/tv/Show/Season 2/Show - 03.mkv"), text)
            with self.assertRaises(ValueError):
                parser.parse_path("/tv/a\0b.mkv")

    def test_folders_fill_in_with_the_shipped_model(self):
        with quorvanite.Parser(shipped_model_or_skip()) as parser:
            release = parser.parse_path(PATHS[0])
            self.assertEqual((release.title, release.year, release.season, release.episode),
                             ("Some Show", 2019, 2, 5))
            hashed = parser.parse_path(PATHS[3])
            self.assertEqual((hashed.title, hashed.season, hashed.release_group), ("Some Show", 3, "GRP"))


if __name__ == "__main__":
    unittest.main()
