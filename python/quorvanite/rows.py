"""Records as rows of plain values (str, int, float, bool, None and lists),
straight from the library's JSON records without making Releases: the form
to hand back from worker processes or to write out as CSV or JSON lines.

The columns are the Release's fields but origins; dates are "YYYY-MM-DD"
text (00 for a month or day the name lacks), lists are lists.
"""
from dataclasses import fields

from . import vocabulary as vocab
from .parser import encode_name
from .release import _POSITION as _RECORD_POSITION
from .release import _VERDICTS, Release, _loads, _text, _trimmed

COLUMNS = tuple(field.name for field in fields(Release) if field.name != "origins")

# Positions in the JSON record; name's is -1, where _values puts it.
_POSITION = {column: _RECORD_POSITION[column] for column in COLUMNS}
_AIR_DATE = _POSITION["air_date"]


def _positions(columns):
    columns = COLUMNS if columns is None else tuple(columns)
    unknown = [column for column in columns if column not in _POSITION]
    if unknown:
        raise ValueError(f"no such columns: {', '.join(unknown)} (the columns are quorvanite.rows.COLUMNS)")
    return columns, [_POSITION[column] for column in columns]


def _values(record, source, positions):
    values = _loads(record)
    date = values[_AIR_DATE]
    if date is not None:
        values[_AIR_DATE] = "%04d-%02d-%02d" % tuple(date)
    for index, table in _VERDICTS:
        values[index] = vocab.lookup(table, values[index])
    values.append(_text(_trimmed(source)))  # the name, at position -1
    return [values[position] for position in positions]


def value_lists(parser, names, columns=None, threads=1):
    """The columns, and for each name the list of their values in order."""
    columns, positions = _positions(columns)
    encoded = [encode_name(name) for name in names]
    if not encoded:
        return columns, []
    records = parser._batch_records(encoded, threads, origins=False)
    return columns, [_values(record, source, positions) for record, source in zip(records, encoded)]


def rows(parser, names, columns=None, threads=1):
    """A dict of plain values per name, in order, with the given columns
    (all of COLUMNS when None)."""
    columns, lists = value_lists(parser, names, columns, threads)
    return [dict(zip(columns, values)) for values in lists]


def frame(parser, names, columns=None, threads=1):
    """A pandas DataFrame with a row per name, in order, and the index of
    names when names is a pandas Series. Its columns are of dtype object, so
    that the values stay the rows' (None, not NaN, for a number absent)."""
    import pandas

    columns, lists = value_lists(parser, names, columns, threads)
    index = names.index if isinstance(names, pandas.Series) else None
    return pandas.DataFrame(lists, columns=list(columns), index=index, dtype=object)


def empty_frame(columns=None):
    """A DataFrame with the columns and no rows: the meta that
    dask.dataframe's map_partitions asks for."""
    import pandas

    columns, _ = _positions(columns)
    return pandas.DataFrame({column: pandas.Series(dtype=object) for column in columns})
