"""Parses release names (media and software file names) into structured
records with libquorvanite.so.1, through its C interface.

    import quorvanite
    release = quorvanite.Parser().parse("The.Show.S01E02.1080p.WEB-DL.DDP5.1.H.264-GRP")
    print(release.title, release.season, release.episode, release.screen_size)
"""
from ._library import LIBRARY_VARIABLE, SONAME
from .errors import LibraryError, QuorvaniteError, Status
from .models import MODEL_FILES, MODEL_VARIABLE
from .parser import Accuracy, Parser, get_accuracy, set_accuracy
from .release import Origin, Release, ReleaseDate


def library_path():
    """The path of the loaded libquorvanite.so.1 (loading it if needed)."""
    from ._library import library

    return str(library().path)


def default_model_dir():
    """The model directory Parser() uses, or None when none is found."""
    from ._library import library
    from .models import find_model_dir

    return find_model_dir(library().path)


__all__ = [
    "Accuracy", "LIBRARY_VARIABLE", "LibraryError", "MODEL_FILES", "MODEL_VARIABLE", "Origin", "Parser",
    "QuorvaniteError", "Release", "ReleaseDate", "SONAME", "Status", "default_model_dir", "get_accuracy",
    "library_path", "set_accuracy",
]
