"""Nothing of a parse outlives its Release: memory stays flat over 100,000
parses. A leak of one C result or one Release per name would show as tens of
megabytes."""
import gc
import os
import unittest

from support import SAMPLE_NAMES, tiny_model_or_skip

import quorvanite

NAMES = [f"{name}.{index}" for index in range(50) for name in SAMPLE_NAMES]
ALLOWED_GROWTH = 8 << 20


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class SteadyMemory(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.parser = quorvanite.Parser(tiny_model_or_skip())

    def assert_steady(self, run):
        run(warm_up=True)
        gc.collect()
        before = resident_bytes()
        run(warm_up=False)
        gc.collect()
        growth = resident_bytes() - before
        self.assertLess(growth, ALLOWED_GROWTH, f"resident memory grew by {growth} bytes")

    def test_single_parses(self):
        parse = self.parser.parse

        def run(warm_up):
            for index in range(5_000 if warm_up else 100_000):
                parse(NAMES[index % len(NAMES)])

        self.assert_steady(run)

    def test_batches(self):
        def run(warm_up):
            for _ in range(5 if warm_up else 100):
                self.parser.parse_batch(NAMES[:500], threads=2)

        self.assert_steady(run)


if __name__ == "__main__":
    unittest.main()
