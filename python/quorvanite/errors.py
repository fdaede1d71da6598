"""Exceptions raised by the binding."""
import enum


class Status(enum.IntEnum):
    """Status codes of the C interface."""

    OK = 0
    ARGUMENT = 1
    MODEL_FILES = 2
    MODEL_LOAD = 3
    OUT_OF_MEMORY = 4
    INTERNAL = 5


class QuorvaniteError(Exception):
    """A call into the library failed; carries its status and message."""

    def __init__(self, status, message):
        try:
            status = Status(status)
        except ValueError:
            pass  # a newer library's code stays a plain number
        super().__init__(status, message)
        self.status = status
        self.message = message

    def __str__(self):
        name = self.status.name if isinstance(self.status, Status) else str(self.status)
        return f"{self.message} (status {int(self.status)}, {name})"


class LibraryError(OSError):
    """libquorvanite.so.1 could not be found or loaded, or speaks another
    version of the C interface."""
