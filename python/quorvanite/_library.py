"""Finding, loading and describing libquorvanite.so.1.

Every foreign call goes through ctypes.CDLL, which releases the interpreter
lock for the duration of the call, so other Python threads run while the
library parses.
"""
import ctypes
import os
import sysconfig
import threading
from ctypes import POINTER, c_char_p, c_float, c_int, c_int32, c_size_t, c_uint32, c_void_p
from pathlib import Path

from . import _abi
from .errors import LibraryError

SONAME = "libquorvanite.so.1"
LIBRARY_VARIABLE = "QUORVANITE_LIBRARY"

_PACKAGE_DIR = Path(__file__).resolve().parent

_PARSER = POINTER(_abi.ParserHandle)
_RESULT = POINTER(_abi.ResultHandle)
_BATCH = POINTER(_abi.BatchHandle)

# name: (result type, argument types)
_PROTOTYPES = {
    "rp_abi_version": (c_int, []),
    "rp_parser_new": (c_int, [c_char_p, POINTER(_PARSER)]),
    "rp_parser_free": (None, [_PARSER]),
    "rp_last_error_message": (c_char_p, [_PARSER]),
    "rp_global_error_message": (c_char_p, []),
    "rp_set_accuracy": (c_int, [c_int]),
    "rp_get_accuracy": (c_int, []),
    "rp_parse": (c_int, [_PARSER, c_char_p, POINTER(_RESULT)]),
    "rp_parse_path": (c_int, [_PARSER, c_char_p, POINTER(_RESULT)]),
    "rp_result_free": (None, [_RESULT]),
    "rp_str": (c_char_p, [_RESULT, c_int]),
    "rp_int": (c_int32, [_RESULT, c_int]),
    "rp_flag": (c_int, [_RESULT, c_int]),
    "rp_verdict_confidence": (c_float, [_RESULT, c_int]),
    "rp_hdr_formats": (c_uint32, [_RESULT]),
    "rp_edition_count": (c_size_t, [_RESULT]),
    "rp_edition_at": (c_int, [_RESULT, c_size_t]),
    "rp_alternative_title_at": (c_char_p, [_RESULT, c_size_t]),
    "rp_release_group_at": (c_char_p, [_RESULT, c_size_t]),
    "rp_language_at": (c_char_p, [_RESULT, c_size_t]),
    "rp_subtitle_language_at": (c_char_p, [_RESULT, c_size_t]),
    "rp_origins_fill": (c_size_t, [_RESULT, POINTER(_abi.Origin), c_size_t]),
    "rp_view": (c_int, [_RESULT, POINTER(_abi.ReleaseView)]),
    "rp_parse_batch": (c_int, [_PARSER, POINTER(c_char_p), c_size_t, POINTER(_BATCH)]),
    "rp_batch_size": (c_size_t, [_BATCH]),
    "rp_batch_at": (_RESULT, [_BATCH, c_size_t]),
    "rp_batch_free": (None, [_BATCH]),
    "rp_set_batch_threads": (c_int, [_PARSER, c_int]),
    "rp_abi_minor_version": (c_int, []),
    "rp_record_json": (c_int, [_RESULT, c_int, c_void_p, c_size_t, POINTER(c_size_t)]),
    "rp_parse_json": (c_int, [_PARSER, c_char_p, c_int, c_void_p, c_size_t, POINTER(c_size_t)]),
    "rp_batch_records_json": (c_int, [_BATCH, c_int, c_void_p, c_size_t, POINTER(c_size_t)]),
}

_lock = threading.Lock()
_loaded = None


class Library:
    """The loaded library with its prototypes and where it was found."""

    def __init__(self, handle, path):
        self.handle = handle
        self.path = path
        for name, (result, arguments) in _PROTOTYPES.items():
            try:
                function = getattr(handle, name)
            except AttributeError:
                raise LibraryError(f"{path} lacks {name}; this package needs the C interface "
                                   f"version {_abi.ABI_VERSION}.{_abi.ABI_MINOR_VERSION} or later") from None
            function.restype = result
            function.argtypes = arguments
            setattr(self, name, function)
        version = self.rp_abi_version()
        if version != _abi.ABI_VERSION:
            raise LibraryError(f"{path} speaks C interface version {version}; "
                               f"this package needs version {_abi.ABI_VERSION}")

    def global_error(self):
        return _text(self.rp_global_error_message())


def _text(raw):
    return raw.decode("utf-8", "surrogateescape") if raw else ""


def _multiarch():
    return sysconfig.get_config_var("MULTIARCH") or "x86_64-linux-gnu"


def _lib_dirs(prefix):
    for lib_dir in ("lib", f"lib/{_multiarch()}", "lib64"):
        yield prefix / lib_dir / SONAME


def _bundled():
    """The copy a wheel carries inside the package (absent in a checkout)."""
    yield _PACKAGE_DIR / "_bundled" / "lib" / SONAME


def _beside_package():
    """Where cmake --install puts the library when this package was installed
    into the same prefix (<prefix>/lib/python3/dist-packages/quorvanite)."""
    for prefix in list(_PACKAGE_DIR.parents)[:4]:
        yield from _lib_dirs(prefix)


def _usual_prefixes():
    for prefix in (Path("/usr/local"), Path("/usr")):
        yield from _lib_dirs(prefix)


def _explicit_candidate(value):
    path = Path(value)
    return path / SONAME if path.is_dir() else path


def _open(path):
    try:
        return ctypes.CDLL(str(path))
    except OSError as error:
        raise LibraryError(f"cannot load {path}: {error}") from None


def _loaded_path(handle, fallback):
    """The file the dynamic loader actually mapped, which tells where an
    installed library's prefix (and so its model directory) is."""

    class DlInfo(ctypes.Structure):
        _fields_ = [("dli_fname", c_char_p), ("dli_fbase", c_void_p),
                    ("dli_sname", c_char_p), ("dli_saddr", c_void_p)]

    try:
        dladdr = ctypes.CDLL(None).dladdr
        dladdr.argtypes = [c_void_p, POINTER(DlInfo)]
        dladdr.restype = c_int
        info = DlInfo()
        if dladdr(ctypes.cast(handle.rp_abi_version, c_void_p), ctypes.byref(info)) and info.dli_fname:
            return Path(os.path.abspath(os.fsdecode(info.dli_fname)))
    except (AttributeError, OSError):
        pass
    return Path(os.path.abspath(fallback))


def _load_first(candidates, tried):
    for candidate in candidates:
        if candidate.is_file():
            handle = _open(candidate)
            return Library(handle, _loaded_path(handle, candidate))
        tried.append(str(candidate))
    return None


def _find():
    explicit = os.environ.get(LIBRARY_VARIABLE)
    if explicit:
        path = _explicit_candidate(explicit)
        handle = _open(path)
        return Library(handle, _loaded_path(handle, path))
    tried = []
    found = _load_first(_bundled(), tried) or _load_first(_beside_package(), tried)
    if found is not None:
        return found
    try:
        handle = ctypes.CDLL(SONAME)
        return Library(handle, _loaded_path(handle, SONAME))
    except OSError:
        tried.append(f"the loader's search path for {SONAME}")
    # cmake --install does not refresh the loader's cache
    found = _load_first(_usual_prefixes(), tried)
    if found is not None:
        return found
    raise LibraryError(f"cannot find {SONAME}; set {LIBRARY_VARIABLE} to the library file or to the "
                       f"folder holding it (a build tree's build/). Looked in: " + ", ".join(tried))


def library():
    """The loaded library, found and checked on first use."""
    global _loaded
    with _lock:
        if _loaded is None:
            _loaded = _find()
        return _loaded
