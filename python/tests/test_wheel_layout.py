"""The wheel's side of finding things: a package that carries the library and
the model in its _bundled/ folder uses them, from any folder and with no
variable set; the build refuses to run outside a checkout and says how to
name one. (python/check_wheel.sh builds and installs the real wheel.)"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from support import PYTHON_DIR, REPOSITORY, library_or_skip, run_python, tiny_model_or_skip

import quorvanite


class BundledLibraryAndModel(unittest.TestCase):
    def setUp(self):
        self.library = library_or_skip()
        self.model = tiny_model_or_skip()
        self.site = Path(tempfile.mkdtemp(prefix="quorvanite-site-"))
        self.addCleanup(shutil.rmtree, self.site)
        package = self.site / "quorvanite"
        shutil.copytree(PYTHON_DIR / "quorvanite", package, ignore=shutil.ignore_patterns("__pycache__"))
        self.bundled_library = package / "_bundled" / "lib" / quorvanite.SONAME
        self.bundled_model = package / "_bundled" / "share" / "quorvanite" / "models" / "default"
        self.bundled_library.parent.mkdir(parents=True)
        shutil.copy2(self.library, self.bundled_library)
        shutil.copytree(self.model, self.bundled_model)

    def run_from_root(self, code, **environment):
        code = f"import os, sys; os.chdir('/'); sys.path.insert(0, {str(self.site)!r})\n" + code
        env = dict(QUORVANITE_LIBRARY=None, QUORVANITE_MODEL_DIR=None, LD_LIBRARY_PATH=None)
        env.update(environment)
        return run_python(code, **env)

    def test_bundled_files_are_found_without_variables(self):
        run = self.run_from_root("import quorvanite\nprint(quorvanite.library_path())\n"
                                 "print(quorvanite.default_model_dir())\n"
                                 "print(quorvanite.Parser().parse('A.Film.2001.720p').name)")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(),
                         [str(self.bundled_library), str(self.bundled_model), "A.Film.2001.720p"])

    def test_variables_still_come_first(self):
        run = self.run_from_root("import quorvanite\nprint(quorvanite.library_path())\n"
                                 "print(quorvanite.default_model_dir())",
                                 QUORVANITE_LIBRARY=self.library, QUORVANITE_MODEL_DIR=self.model)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.splitlines(), [os.path.abspath(self.library), self.model])


class BuildOutsideACheckout(unittest.TestCase):
    def setUp(self):
        self.copy = Path(tempfile.mkdtemp(prefix="quorvanite-python-copy-"))
        self.addCleanup(shutil.rmtree, self.copy)
        for name in ("setup.py", "pyproject.toml", "README.md"):
            shutil.copy2(PYTHON_DIR / name, self.copy / name)

    def version(self, **environment):
        env = {key: value for key, value in os.environ.items() if key != "QUORVANITE_SOURCE_DIR"}
        env.update(environment)
        return subprocess.run([sys.executable, "setup.py", "--version"], cwd=self.copy, env=env,
                              capture_output=True, text=True, timeout=120)

    def test_a_copy_of_python_alone_is_refused_with_the_way_out(self):
        run = self.version()
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("is not a quorvanite checkout", run.stderr)
        self.assertIn("QUORVANITE_SOURCE_DIR", run.stderr)

    def test_the_variable_names_the_checkout(self):
        run = self.version(QUORVANITE_SOURCE_DIR=str(REPOSITORY))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stdout.strip().splitlines()[-1], r"^\d+\.\d+\.\d+$")


if __name__ == "__main__":
    unittest.main()
