"""One Parser per process, made on first use.

A Parser holds the library's handle and cannot travel to another process;
code that runs in worker processes (Dask, multiprocessing) calls
process_parser() inside the task, so each worker loads the model once, the
first time one of its tasks needs it, and reuses it for every later task.
"""
import os
import threading

from .parser import Parser

_lock = threading.Lock()
_parsers = {}
_owner = os.getpid()


def process_parser(model_dir=None):
    """This process's Parser over model_dir (the default model when None).
    A forked child makes its own rather than using its parent's."""
    global _owner
    key = None if model_dir is None else os.fspath(model_dir)
    with _lock:
        if _owner != os.getpid():
            # The parent's parsers belong to the parent: freeing one here could
            # wait for batch workers that were not forked along. Leave them be.
            for inherited in _parsers.values():
                inherited._free.detach()
            _parsers.clear()
            _owner = os.getpid()
        parser = _parsers.get(key)
        if parser is None:
            parser = _parsers[key] = Parser(key)
        return parser


def parse_partition(names, model_dir=None, threads=1):
    """Parses one partition of names (any iterable of str or bytes) with this
    process's Parser, in order: the function to give dask.bag's
    map_partitions. threads=1 leaves the cores to the other worker
    processes; 0 lets the library choose."""
    return process_parser(model_dir).parse_batch(list(names), threads=threads)


def partition_rows(names, columns=None, model_dir=None, threads=1):
    """The partition's records as dicts of plain values (quorvanite.rows),
    in order, with this process's Parser: compact to send back or to write
    out, and no Release is made."""
    from . import rows

    return rows.rows(process_parser(model_dir), names, columns, threads)


def partition_frame(names, columns=None, model_dir=None, threads=1):
    """The partition's records as a pandas DataFrame (quorvanite.rows), for
    dask.dataframe's map_partitions over a Series of names."""
    from . import rows

    return rows.frame(process_parser(model_dir), names, columns, threads)
