"""Parsing on Dask: a bag of names on a local cluster of two worker
processes, each making its Parser on its first partition, gives the records
one process gives; a Parser itself never travels."""
import os
import pickle
from pathlib import Path
import unittest
import warnings

from support import PYTHON_DIR, SAMPLE_NAMES, library_or_skip, shipped_model_or_skip, tiny_model_or_skip

import quorvanite
from quorvanite.process_parser import parse_partition, process_parser

# Debian's tornado warns about the way this distributed starts its loop
warnings.filterwarnings("ignore", "make_current is deprecated", DeprecationWarning)

try:
    import dask.bag
    from distributed import Client, LocalCluster
except ImportError:  # Debian's python3-dask and python3-distributed
    dask = None


def _worker_pid(_names):
    return [os.getpid()]


class ParserIsNotPickled(unittest.TestCase):
    def test_pickling_or_copying_a_parser_names_the_per_process_pattern(self):
        import copy

        with quorvanite.Parser(tiny_model_or_skip()) as parser:
            for attempt in (pickle.dumps, copy.copy, copy.deepcopy):
                with self.subTest(attempt=attempt.__name__):
                    with self.assertRaises(TypeError) as raised:
                        attempt(parser)
                    self.assertIn("process_parser", str(raised.exception))

    def test_a_process_keeps_one_parser_per_model_directory(self):
        model = tiny_model_or_skip()
        self.assertIs(process_parser(model), process_parser(model))
        self.assertEqual(parse_partition(iter(SAMPLE_NAMES[:3]), model),
                         quorvanite.Parser(model).parse_batch(SAMPLE_NAMES[:3]))


@unittest.skipIf(dask is None, "needs python3-dask and python3-distributed")
class DaskBag(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        library_or_skip()
        # the workers are fresh interpreters: they import the package from here
        # and find the same library through the inherited environment
        path = os.environ.get("PYTHONPATH")
        os.environ["PYTHONPATH"] = str(PYTHON_DIR) + (os.pathsep + path if path else "")
        cls.addClassCleanup(cls._restore, "PYTHONPATH", path)
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None, silence_logs=40)
        cls.addClassCleanup(cls.cluster.close)
        cls.client = Client(cls.cluster)
        cls.addClassCleanup(cls.client.close)

    @staticmethod
    def _restore(name, value):
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

    def names(self, model):
        # enough partitions that both workers get several
        return [f"{name} {index}" for index in range(6) for name in SAMPLE_NAMES] + SAMPLE_NAMES

    def test_two_worker_processes_give_the_records_of_one(self):
        for model in self.models():
            with self.subTest(model=model):
                names = self.names(model)
                bag = dask.bag.from_sequence(names, npartitions=8)
                records = bag.map_partitions(parse_partition, model).compute()
                self.assertEqual(records, quorvanite.Parser(model).parse_batch(names))

                pids = set(bag.map_partitions(_worker_pid).compute())
                self.assertEqual(len(pids), 2, "the partitions ran in two worker processes")
                self.assertNotIn(os.getpid(), pids)

    def test_rows_made_and_written_on_the_workers(self):
        import json
        import tempfile

        from quorvanite import rows
        from quorvanite.process_parser import partition_rows

        model = self.models()[-1]
        names = self.names(model)
        columns = ["name", "title", "year", "certainty", "needs_review"]
        expected = rows.rows(quorvanite.Parser(model), names, columns)
        bag = dask.bag.from_sequence(names, npartitions=4).map_partitions(partition_rows, columns, model)
        self.assertEqual(bag.compute(), expected)
        with tempfile.TemporaryDirectory() as folder:
            files = bag.map(json.dumps).to_textfiles(f"{folder}/part-*.jsonl", last_endline=True)
            written = [json.loads(line) for file in sorted(files)
                       for line in Path(file).read_text(encoding="utf-8").splitlines()]
        self.assertEqual(written, expected)

    def test_guessit_dicts_travel_as_well(self):
        from quorvanite import compat

        model = self.models()[-1]

        def guessit_partition(names):
            parser = process_parser(model)
            return [compat.to_json(compat.guessit(name, parser)) for name in names]

        names = self.names(model)
        got = dask.bag.from_sequence(names, npartitions=4).map_partitions(guessit_partition).compute()
        with quorvanite.Parser(model) as parser:
            self.assertEqual(got, [compat.to_json(compat.guessit(name, parser)) for name in names])

    def test_dask_cannot_ship_a_task_that_holds_a_parser(self):
        # what the client does to a task before sending it to a worker
        from distributed.protocol import pickle as task_pickle

        parser = quorvanite.Parser(tiny_model_or_skip())
        for task in (parser, parser.parse, lambda name: parser.parse(name)):
            with self.subTest(task=task):
                with self.assertLogs("distributed.protocol.pickle", "INFO"), self.assertRaises(TypeError) as raised:
                    task_pickle.dumps(task)
                self.assertIn("process_parser", str(raised.exception))

    def models(self):
        models = [tiny_model_or_skip()]
        try:
            models.append(shipped_model_or_skip())
        except unittest.SkipTest:
            pass
        return models


if __name__ == "__main__":
    unittest.main()
