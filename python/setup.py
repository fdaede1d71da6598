"""Builds the wheel: the pure-Python package plus libquorvanite.so.1 and the
shipped model, both taken from the checkout this folder belongs to.

The library is built with CMake (Release, tests off) in build-wheel/ of the
checkout, or in the folder QUORVANITE_WHEEL_BUILD_DIR names (such as build/,
which scripts/run.sh configures the same way), so a later wheel build reuses
it; a compiler launcher such as ccache is taken from
CMAKE_CXX_COMPILER_LAUNCHER when set. Inside the package
the files form a small installation prefix,

    quorvanite/_bundled/lib/libquorvanite.so.1
    quorvanite/_bundled/share/quorvanite/models/default/*.bin

so the package finds the model beside the library the way it does for a
cmake --install. Nothing is compiled against Python: the wheel is tagged
py3-none-<platform>.

pip builds this folder in place; a build from a copy of it (an unpacked
source archive, a build front end that copies) names the checkout with
QUORVANITE_SOURCE_DIR.
"""
import os
import re
import shutil
import subprocess
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

SOURCE_VARIABLE = "QUORVANITE_SOURCE_DIR"
BUILD_VARIABLE = "QUORVANITE_WHEEL_BUILD_DIR"
SONAME = "libquorvanite.so.1"
MODEL_FILES = ("segmenter.bin", "character_map.bin", "chinese_japanese.bin",
               "transliteration_japanese.bin", "transliteration_chinese.bin")
BUNDLE = Path("quorvanite") / "_bundled"
PROJECT_LINE = re.compile(r"^project\(quorvanite\s+VERSION\s+([0-9.]+)", re.MULTILINE)


def _project_version(root):
    """The version of the checkout at root, or None when root is not one."""
    try:
        text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    except OSError:
        return None
    found = PROJECT_LINE.search(text)
    return found.group(1) if found else None


def find_checkout():
    """The repository root: QUORVANITE_SOURCE_DIR, else the folder above this one."""
    explicit = os.environ.get(SOURCE_VARIABLE)
    root = Path(explicit) if explicit else Path(__file__).resolve().parent.parent
    root = root.resolve()
    if _project_version(root) is None:
        raise SystemExit(
            f"quorvanite: {root} is not a quorvanite checkout (no CMakeLists.txt with "
            f"project(quorvanite VERSION ...)). The wheel is built from python/ of a checkout, "
            f"e.g. 'pip wheel --no-build-isolation --no-deps ./python -w dist'; when building from a "
            f"copy of python/, set {SOURCE_VARIABLE} to the checkout.")
    missing = [name for name in MODEL_FILES if not (root / "models" / "default" / name).is_file()]
    if missing:
        raise SystemExit(f"quorvanite: {root / 'models' / 'default'} lacks {', '.join(missing)}")
    return root


def build_library(root):
    """Configures and builds the shared library alone; returns its file."""
    build = root / os.environ.get(BUILD_VARIABLE, "build-wheel")  # relative to the checkout
    # the options of scripts/run.sh's build/, which the wheel may share
    configure = ["cmake", "-C", str(root / "scripts" / "release-options.cmake"),
                 "-S", str(root), "-B", str(build)]
    launcher = os.environ.get("CMAKE_CXX_COMPILER_LAUNCHER")
    if launcher:
        configure.append(f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}")
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
    subprocess.run(configure, check=True)
    subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target", "quorvanite"], check=True)
    library = build / SONAME
    if not library.exists():
        raise SystemExit(f"quorvanite: the build did not produce {library}")
    return library


class BuildPyWithLibrary(build_py):
    """Copies the package, then adds the library and the model to it."""

    def run(self):
        # a module removed since the last build must not linger in build/lib
        shutil.rmtree(Path(self.build_lib) / "quorvanite", ignore_errors=True)
        super().run()
        root = find_checkout()
        bundle = Path(self.build_lib) / BUNDLE
        shutil.rmtree(bundle, ignore_errors=True)
        lib_dir = bundle / "lib"
        model_dir = bundle / "share" / "quorvanite" / "models" / "default"
        lib_dir.mkdir(parents=True)
        model_dir.mkdir(parents=True)
        # the file itself, not the SONAME link to it
        shutil.copyfile(build_library(root).resolve(), lib_dir / SONAME)
        for name in MODEL_FILES:
            shutil.copyfile(root / "models" / "default" / name, model_dir / name)


class BinaryDistribution(Distribution):
    """Carries a shared library, so the package installs as platform code
    (into the wheel's root rather than its .data/purelib folder)."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    """A wheel for this platform that any Python 3 can use: the package
    loads the library through ctypes and links nothing of Python."""

    def get_tag(self):
        _, _, platform = super().get_tag()
        return "py3", "none", platform


setup(
    version=_project_version(find_checkout()),
    distclass=BinaryDistribution,
    cmdclass={"build_py": BuildPyWithLibrary, "bdist_wheel": PlatformWheel},
)
