"""The parser handle and the process-wide accuracy setting."""
import ctypes
import enum
import os
import threading
import weakref
from ctypes import string_at as _string_at

from . import _abi
from ._library import library
from .errors import QuorvaniteError
from .models import MODEL_VARIABLE, find_model_dir, model_candidates
from .release import _text, _undecoded


class Accuracy(enum.IntEnum):
    """Arithmetic of the network for the whole process."""

    EXACT = 0
    FAST = 1


def set_accuracy(accuracy):
    """Selects exact or fast arithmetic for every parser of the process.
    Takes Accuracy, "exact"/"fast" or 0/1; call it while nothing parses."""
    if isinstance(accuracy, str):
        try:
            accuracy = Accuracy[accuracy.upper()]
        except KeyError:
            raise ValueError(f"accuracy must be 'exact' or 'fast', not {accuracy!r}") from None
    lib = library()
    status = lib.rp_set_accuracy(int(accuracy))
    if status != 0:
        raise QuorvaniteError(status, lib.global_error())


def get_accuracy():
    """The current process-wide accuracy."""
    return Accuracy(library().rp_get_accuracy())


def encode_name(name):
    """A name as the NUL-free UTF-8 bytes the library takes."""
    if isinstance(name, str):
        encoded = name.encode("utf-8", "surrogateescape")
    elif isinstance(name, (bytes, bytearray, memoryview)):
        encoded = bytes(name)
    else:
        raise TypeError(f"a release name is str or bytes, not {type(name).__name__}")
    # The C interface takes NUL-terminated text: a NUL would silently cut the name.
    if b"\0" in encoded:
        raise ValueError("a release name must not contain a NUL character")
    return encoded


class Parser:
    """A parser over a model directory (the default one when model_dir is
    None). One parser may be shared by threads: its calls are serialised, and
    the library runs without the interpreter lock, so other threads go on.
    Use parse_batch, or one Parser per thread, to parse on several cores."""

    def __init__(self, model_dir=None):
        self._lib = lib = library()
        if model_dir is None:
            model_dir = find_model_dir(lib.path)
            if model_dir is None:
                places = ", ".join(str(place) for place in model_candidates(lib.path))
                raise FileNotFoundError(f"no model directory: pass model_dir or set {MODEL_VARIABLE} "
                                        f"(looked in {places})")
        self.model_dir = os.fspath(model_dir)
        handle = ctypes.POINTER(_abi.ParserHandle)()
        status = lib.rp_parser_new(os.fsencode(self.model_dir), ctypes.byref(handle))
        if status != 0:
            raise QuorvaniteError(status, lib.global_error())
        self._handle = handle
        self._lock = threading.Lock()
        self._batch_threads = None
        self._open = True
        # The record's buffer for single parses, used under the lock.
        self._parse_json = lib.rp_parse_json
        self._capacity = 1 << 16
        self._buffer = ctypes.create_string_buffer(self._capacity)
        self._length = ctypes.c_size_t()
        self._length_ref = ctypes.byref(self._length)
        self._free = weakref.finalize(self, lib.rp_parser_free, handle)

    def close(self):
        """Frees the library's parser now; Releases already made stay valid."""
        with self._lock:
            self._open = False
            self._free()

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __reduce_ex__(self, protocol):
        # A parser is the library's handle in this process: a copy in another
        # process would point nowhere.
        raise TypeError("a quorvanite Parser cannot be pickled or copied; in worker processes (Dask, "
                        "multiprocessing) create one lazily per process inside the task, e.g. "
                        "quorvanite.process_parser.process_parser() in the function given to map_partitions")

    def _checked_handle(self):
        if not self._open:
            raise ValueError("the parser is closed")
        return self._handle

    def _failure(self, status):
        # called under the lock, right after the failing call on this handle
        return QuorvaniteError(status, _text(self._lib.rp_last_error_message(self._handle)))

    def parse(self, name):
        """Parses one release name (str, or bytes taken as UTF-8) into a Release."""
        encoded = encode_name(name)
        # The hot path: one foreign call parses and hands over the record.
        with self._lock:
            if not self._open:
                raise ValueError("the parser is closed")
            while True:
                status = self._parse_json(self._handle, encoded, _abi.PACK_ORIGINS, self._buffer, self._capacity,
                                          self._length_ref)
                if status == 0:
                    packed = _string_at(self._buffer, self._length.value)
                    break
                if self._length.value < self._capacity:
                    raise self._failure(status)
                self._grow(self._length.value)
        return _undecoded(packed, encoded)

    def parse_path(self, path):
        """Parses a file path (str, bytes or os.PathLike) into a Release: the
        file name, filled in from the folders that name the release, its
        library entry or its season. Spans point into the path; it is never
        opened."""
        encoded = encode_name(os.fspath(path))
        lib = self._lib
        result = ctypes.POINTER(_abi.ResultHandle)()
        with self._lock:
            status = lib.rp_parse_path(self._checked_handle(), encoded, ctypes.byref(result))
            if status != 0:
                raise self._failure(status)
            try:
                while True:
                    status = lib.rp_record_json(result, _abi.PACK_ORIGINS, self._buffer, self._capacity,
                                                self._length_ref)
                    if status == 0:
                        packed = _string_at(self._buffer, self._length.value)
                        break
                    if self._length.value < self._capacity:
                        raise QuorvaniteError(status, "the library could not write the record")
                    self._grow(self._length.value)
            finally:
                lib.rp_result_free(result)
        return _undecoded(packed, encoded)

    def _grow(self, length):
        # under the lock
        self._capacity = 2 * (length + 1)
        self._buffer = ctypes.create_string_buffer(self._capacity)

    def parse_batch(self, names, threads=0):
        """Parses many names on the library's worker threads and returns their
        Releases in the order given. threads=0 lets the library choose (half
        the hardware threads when there are more than three, else one)."""
        if threads < 0:
            raise ValueError("threads must be >= 0")
        encoded = [encode_name(name) for name in names]
        if not encoded:
            return []
        return list(map(_undecoded, self._batch_records(encoded, threads), encoded))

    def _batch_records(self, encoded, threads, origins=True):
        """The JSON records (rp_record_json's layout, as bytes) of names
        already encoded, in order."""
        options = _abi.PACK_ORIGINS if origins else 0
        lib = self._lib
        array = (ctypes.c_char_p * len(encoded))(*encoded)
        batch = ctypes.POINTER(_abi.BatchHandle)()
        length = ctypes.c_size_t()
        with self._lock:
            handle = self._checked_handle()
            if threads != self._batch_threads:
                status = lib.rp_set_batch_threads(handle, threads)
                if status != 0:
                    raise self._failure(status)
                self._batch_threads = threads
            status = lib.rp_parse_batch(handle, array, len(encoded), ctypes.byref(batch))
            if status != 0:
                raise self._failure(status)
        try:
            # the first call only measures: one buffer of the exact size
            lib.rp_batch_records_json(batch, options, None, 0, ctypes.byref(length))
            buffer = ctypes.create_string_buffer(length.value + 1)
            status = lib.rp_batch_records_json(batch, options, buffer, len(buffer), ctypes.byref(length))
            if status != 0:
                raise QuorvaniteError(status, "the library could not write the records")
            lines = ctypes.string_at(buffer, length.value).split(b"\n")
        finally:
            lib.rp_batch_free(batch)
        lines.pop()  # after the last line break
        return lines
