"""Where the default model directory is, looked for as the command-line tool
does: the variable QUORVANITE_MODEL_DIR, then the model installed beside the
library (share/quorvanite/models/default under the library's install prefix),
then the repository's models/default when the package or the library is used
from a source checkout. A directory counts when it holds the network file;
the library checks the rest and says what is missing."""
import os
from pathlib import Path

MODEL_VARIABLE = "QUORVANITE_MODEL_DIR"
MODEL_FILES = (
    "segmenter.bin",
    "character_map.bin",
    "chinese_japanese.bin",
    "transliteration_japanese.bin",
    "transliteration_chinese.bin",
)

_INSTALLED = Path("share") / "quorvanite" / "models" / "default"
_REPOSITORY = Path("models") / "default"
_PACKAGE_DIR = Path(__file__).resolve().parent


def model_candidates(library_path):
    """The places looked at, in order, after QUORVANITE_MODEL_DIR."""
    library_dir = Path(os.path.abspath(library_path)).parent
    # the prefix above lib/ or lib/<multiarch>/
    yield library_dir.parent / _INSTALLED
    yield library_dir.parent.parent / _INSTALLED
    # python/quorvanite/ in a checkout, and a build tree directly below one
    yield _PACKAGE_DIR.parent.parent / _REPOSITORY
    yield library_dir.parent / _REPOSITORY


def find_model_dir(library_path):
    """The default model directory, or None when there is none."""
    explicit = os.environ.get(MODEL_VARIABLE)
    if explicit:
        return explicit
    for candidate in model_candidates(library_path):
        if (candidate / MODEL_FILES[0]).is_file():
            return str(candidate)
    return None


def is_complete(directory):
    """Whether the directory holds all five model files."""
    return directory is not None and all((Path(directory) / name).is_file() for name in MODEL_FILES)
