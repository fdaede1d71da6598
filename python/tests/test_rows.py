"""Rows of plain values straight from the library's records hold what the
Releases of the same names hold."""
import unittest

from support import SAMPLE_NAMES, tiny_model_or_skip

import quorvanite
from quorvanite import rows

try:
    import pandas
except ImportError:  # Debian's python3-pandas
    pandas = None


def plain(release, column):
    """The row's form of a Release's field."""
    value = getattr(release, column)
    if column == "air_date":
        return "%04d-%02d-%02d" % value if value else None
    return list(value) if isinstance(value, tuple) else value


class Rows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parser = quorvanite.Parser(tiny_model_or_skip())
        cls.names = SAMPLE_NAMES + [b"Bad\xff.Name.S01E01"]
        cls.releases = cls.parser.parse_batch(cls.names)

    def test_every_column_as_the_release_has_it(self):
        got = rows.rows(self.parser, self.names, threads=2)
        self.assertEqual(got, [{column: plain(release, column) for column in rows.COLUMNS}
                               for release in self.releases])

    def test_chosen_columns_in_the_order_given(self):
        columns = ["needs_review", "title", "name", "artist"]
        got = rows.rows(self.parser, self.names, columns)
        self.assertEqual([list(row) for row in got], [columns] * len(self.names))
        self.assertEqual(got, [{column: plain(release, column) for column in columns} for release in self.releases])
        self.assertEqual(rows.rows(self.parser, [], columns), [])
        with self.assertRaisesRegex(ValueError, "origins"):
            rows.rows(self.parser, self.names, ["title", "origins"])

    @unittest.skipIf(pandas is None, "needs python3-pandas")
    def test_a_frame_keeps_the_values_and_the_series_index(self):
        columns = ["name", "year", "season", "certainty"]
        names = pandas.Series(self.names, index=range(10, 10 + len(self.names)))
        frame = rows.frame(self.parser, names, columns)
        self.assertEqual(list(frame.index), list(names.index))
        self.assertEqual(frame.to_dict("records"), rows.rows(self.parser, self.names, columns))
        self.assertEqual(list(frame.dtypes), list(rows.empty_frame(columns).dtypes))


if __name__ == "__main__":
    unittest.main()
