"""Batch parsing, and parsing from several Python threads."""
import ctypes
import threading
import time
import unittest

from support import SAMPLE_NAMES, tiny_model_or_skip

import quorvanite
from quorvanite._abi import BatchHandle
from quorvanite._library import library

# Lengths vary so the library's longest-first buckets reorder them.
NAMES = [f"{name}.{index}" if index % 3 else name for index, name in enumerate(SAMPLE_NAMES * 7)]


class Batches(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parser = quorvanite.Parser(tiny_model_or_skip())
        cls.singles = [cls.parser.parse(name) for name in NAMES]

    def test_batch_equals_single_parses_in_input_order(self):
        for threads in (0, 2, 1, 2):  # the workers are rebuilt when the count changes
            with self.subTest(threads=threads):
                self.assertEqual(self.parser.parse_batch(NAMES, threads=threads), self.singles)

    def test_any_iterable_of_text_or_bytes(self):
        mixed = (name.encode() if index % 2 else name for index, name in enumerate(NAMES))
        self.assertEqual(self.parser.parse_batch(mixed, threads=2), self.singles)
        self.assertEqual(self.parser.parse_batch([], threads=2), [])

    def test_the_interpreter_runs_other_threads_while_the_library_parses(self):
        # A ticking thread notes the time every millisecond. Inside a foreign
        # call that kept the interpreter lock it could not tick at all; the
        # window checked leaves out the moments around the call, where the
        # interpreter may switch threads anyway.
        lib = library()
        names = [name.encode() for name in NAMES * 400]
        array = (ctypes.c_char_p * len(names))(*names)
        batch = ctypes.POINTER(BatchHandle)()
        ticks = []
        stop = threading.Event()

        def tick():
            while not stop.is_set():
                ticks.append(time.perf_counter())
                time.sleep(0.001)

        thread = threading.Thread(target=tick)
        thread.start()
        try:
            start = time.perf_counter()
            status = lib.rp_parse_batch(self.parser._handle, array, len(names), ctypes.byref(batch))
            end = time.perf_counter()
        finally:
            stop.set()
            thread.join()
        self.assertEqual(status, 0)
        self.assertEqual(lib.rp_batch_size(batch), len(names))
        lib.rp_batch_free(batch)
        margin = 0.05
        if end - start < 4 * margin:
            self.skipTest(f"the batch took only {end - start:.3f} s")
        inside = [moment for moment in ticks if start + margin < moment < end - margin]
        self.assertGreater(len(inside), 5)

    def test_one_parser_shared_by_threads_gives_the_sequential_results(self):
        results = {}

        def work(worker):
            results[worker] = ([self.parser.parse(name) for name in NAMES],
                               self.parser.parse_batch(NAMES, threads=1 + worker % 2))

        threads = [threading.Thread(target=work, args=(worker,)) for worker in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(len(results), 4)
        for singles, batch in results.values():
            self.assertEqual(singles, self.singles)
            self.assertEqual(batch, self.singles)


if __name__ == "__main__":
    unittest.main()
