"""Finding and checking the library, and finding the default model
directory. Each case runs in a fresh interpreter, since a process loads the
library once."""
import shutil
import tempfile
import unittest
from pathlib import Path

from support import PYTHON_DIR, library_or_skip, run_python, tiny_model_or_skip

import quorvanite

REPORT = "import quorvanite; print(quorvanite.library_path()); print(quorvanite.default_model_dir())"
PARSE = REPORT + "; print(quorvanite.Parser().parse('A.Film.2001.720p').name)"


class LibraryLoading(unittest.TestCase):
    def test_wrong_files_are_refused_with_the_reason(self):
        library_or_skip()
        cases = [
            (__file__, "cannot load"),                  # not a shared object
            ("/nonexistent/libquorvanite.so.1", "cannot load"),
            ("libm.so.6", "lacks rp_abi_version"),       # a shared object without the interface
        ]
        for path, reason in cases:
            with self.subTest(path=path):
                run = run_python("import quorvanite\ntry:\n quorvanite.Parser()\n"
                                 "except quorvanite.LibraryError as e:\n print(e)", QUORVANITE_LIBRARY=path)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(reason, run.stdout)


class InstalledLayout(unittest.TestCase):
    """A prefix as cmake --install lays it out: the library under lib/ (or
    lib/<multiarch>/), the model under share/quorvanite/models/default."""

    def setUp(self):
        self.library = Path(library_or_skip())
        self.model = tiny_model_or_skip()
        self.prefix = Path(tempfile.mkdtemp(prefix="quorvanite-prefix-"))
        self.addCleanup(shutil.rmtree, self.prefix)

    def install(self, lib_dir="lib", with_model=True, with_package=False):
        target = self.prefix / lib_dir
        target.mkdir(parents=True)
        shutil.copy2(self.library, target / quorvanite.SONAME)
        model = self.prefix / "share" / "quorvanite" / "models" / "default"
        if with_model:
            shutil.copytree(self.model, model)
        packages = self.prefix / "lib" / "python3" / "dist-packages"
        if with_package:
            shutil.copytree(PYTHON_DIR / "quorvanite", packages / "quorvanite",
                            ignore=shutil.ignore_patterns("__pycache__"))
        return target / quorvanite.SONAME, model, packages

    def test_model_is_found_beside_the_library(self):
        for lib_dir in ("lib", "lib/x86_64-linux-gnu"):
            with self.subTest(lib_dir=lib_dir):
                shutil.rmtree(self.prefix)
                library, model, _ = self.install(lib_dir)
                run = run_python(PARSE, QUORVANITE_LIBRARY=library.parent, QUORVANITE_MODEL_DIR=None)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.splitlines(), [str(library), str(model), "A.Film.2001.720p"])

    def test_model_variable_comes_first(self):
        library, _, _ = self.install()
        elsewhere = self.prefix / "elsewhere"
        shutil.copytree(self.model, elsewhere)
        run = run_python(REPORT, QUORVANITE_LIBRARY=library, QUORVANITE_MODEL_DIR=elsewhere)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines()[1], str(elsewhere))

    def test_package_installed_in_the_prefix_finds_its_library(self):
        library, model, packages = self.install(with_package=True)
        env = dict(QUORVANITE_LIBRARY=None, QUORVANITE_MODEL_DIR=None, LD_LIBRARY_PATH=None)
        run = run_python(f"import sys; sys.path.insert(0, {str(packages)!r}); " + PARSE, **env)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines()[:2], [str(library), str(model)])

    def test_missing_model_says_where_it_looked(self):
        _, _, packages = self.install(with_model=False, with_package=True)
        code = (f"import sys; sys.path.insert(0, {str(packages)!r})\nimport quorvanite\n"
                "try:\n quorvanite.Parser()\nexcept FileNotFoundError as e:\n print(e)")
        run = run_python(code, QUORVANITE_LIBRARY=None, QUORVANITE_MODEL_DIR=None, LD_LIBRARY_PATH=None)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("QUORVANITE_MODEL_DIR", run.stdout)
        self.assertIn(str(self.prefix / "share" / "quorvanite" / "models" / "default"), run.stdout)


if __name__ == "__main__":
    unittest.main()
