"""With the shipped model in the checkout, Parser() finds it on its own and
reads a plain name right; the comparisons with the accessors and the tool
run over it too (test_parse, test_cli)."""
import unittest

from support import SHIPPED_MODEL, run_python, shipped_model_or_skip

CODE = """
import quorvanite
parser = quorvanite.Parser()
release = parser.parse("The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP")
print(parser.model_dir)
print(release.title, release.season, release.episode, release.screen_size, release.source, release.release_group)
"""


class ShippedModel(unittest.TestCase):
    def test_default_parser_reads_a_plain_episode_name(self):
        shipped_model_or_skip()
        run = run_python(CODE, QUORVANITE_MODEL_DIR=None)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [str(SHIPPED_MODEL), "The Show 1 2 1080p WEB-DL GRP"])


if __name__ == "__main__":
    unittest.main()
