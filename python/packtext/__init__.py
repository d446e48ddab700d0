"""Pack and unpack English prose with the fixed phrase dictionary of the programs pack and
unpack, byte for byte as they do.

A text is read as a DOS text file: a line ends with CR LF, a CR alone ends a line too, an LF
alone is data, and the first Ctrl-Z ends the text. Every line is written with CR LF. Packing
holds a line to its first 255 bytes, unpacking to its first 160.

- pack(data) and unpack(data): whole texts, from any bytes-like object to bytes;
  pack_with_counts and unpack_with_counts give the Counts of the text too.
- Packer and Unpacker: texts in pieces of any size, feed() then finish().
- open(): a packed file read as its text, or a text written packed, in binary or text mode,
  as gzip.open does for gzip files.
"""

import builtins
import io
import os

from ._packtext import (
    STREAM_IN_SIZE,
    STREAM_OUT_SIZE,
    Counts,
    Packer,
    Unpacker,
    library_version,
    pack,
    pack_with_counts,
    unpack,
    unpack_with_counts,
)

__all__ = [
    "STREAM_IN_SIZE",
    "STREAM_OUT_SIZE",
    "Counts",
    "PackedFile",
    "Packer",
    "Unpacker",
    "library_version",
    "open",
    "pack",
    "pack_with_counts",
    "unpack",
    "unpack_with_counts",
]

__version__ = "1.1.0"

Counts.__doc__ = """What a text's run tells of its lines; the programs' notices tell the same.

lines: lines read. cut_lines: lines this direction cut (pack at 255 bytes, unpack at 160).
first_cut_line: the first of them, from 1; 0 when none. exact: for pack, unpack will give the
text back byte for byte; for unpack, nothing was cut. ended_by_ctrl_z: a Ctrl-Z ended the
text; it and what follows were not read."""

# Bytes read from a packed file at a time.
READ_SIZE = 128 * 1024

_MODES = {
    "r": "rb", "rb": "rb", "rt": "rb",
    "w": "wb", "wb": "wb", "wt": "wb",
    "x": "xb", "xb": "xb", "xt": "xb",
    "a": "ab", "ab": "ab", "at": "ab",
}


class _UnpackReader(io.RawIOBase):
    """The text of a packed file object, read as it is unpacked."""

    def __init__(self, fp):
        self._fp = fp
        self.unpacker = Unpacker()
        self._pending = memoryview(b"")
        self._eof = False

    def readable(self):
        return True

    def _fill(self):
        while not self._pending and not self._eof:
            chunk = self._fp.read(READ_SIZE)
            if chunk:
                self._pending = memoryview(self.unpacker.feed(chunk))
            else:
                self._pending = memoryview(self.unpacker.finish())
                self._eof = True

    def readinto(self, b):
        self._fill()
        with memoryview(b) as view, view.cast("B") as out:
            n = min(len(out), len(self._pending))
            out[:n] = self._pending[:n]
        self._pending = self._pending[n:]
        return n

    def readall(self):
        parts = [bytes(self._pending)]
        self._pending = memoryview(b"")
        if not self._eof:
            rest = self._fp.read()
            if rest:
                parts.append(self.unpacker.feed(rest))
            parts.append(self.unpacker.finish())
            self._eof = True
        return b"".join(parts)


class PackedFile(io.BufferedIOBase):
    """A packed file: read ("rb"), it gives the unpacked text; written ("wb", "xb", "ab"), it
    packs what is written into the file. file is a file name (str, bytes or os.PathLike),
    opened and closed here, or a binary file object, which close() leaves open.

    Appending adds a packed text after the one in the file; the file then unpacks to both
    texts, one after the other. The stream is not seekable.
    """

    def __init__(self, file, mode="rb"):
        self._reader = None
        self._packer = None
        self._owns_fp = False
        if mode not in _MODES or "t" in mode:
            raise ValueError(f"invalid mode: {mode!r}")
        self.mode = _MODES[mode]
        if isinstance(file, (str, bytes, os.PathLike)):
            self._fp = builtins.open(file, self.mode)
            self._owns_fp = True
            self.name = os.fspath(file)
        elif hasattr(file, "read") or hasattr(file, "write"):
            self._fp = file
            self._owns_fp = False
            self.name = getattr(file, "name", "")
        else:
            raise TypeError("file must be a file name (str, bytes or os.PathLike) or a file object")
        if self.mode == "rb":
            self._raw = _UnpackReader(self._fp)
            self._reader = io.BufferedReader(self._raw, READ_SIZE)
        else:
            self._packer = Packer()

    def __repr__(self):
        return f"<packtext.PackedFile name={self.name!r} mode={self.mode!r}>"

    @property
    def counts(self):
        """The Counts of the text so far: of what was written, or of what was read (final once
        the file is read to its end)."""
        return self._packer.counts if self._packer is not None else self._raw.unpacker.counts

    def _check(self, reading):
        if self.closed:
            raise ValueError("I/O operation on closed file")
        if reading and self._reader is None:
            raise io.UnsupportedOperation("read() on a packed file opened for writing")
        if not reading and self._packer is None:
            raise io.UnsupportedOperation("write() on a packed file opened for reading")

    def readable(self):
        self._check_open()
        return self._reader is not None

    def writable(self):
        self._check_open()
        return self._packer is not None

    def seekable(self):
        self._check_open()
        return False

    def _check_open(self):
        if self.closed:
            raise ValueError("I/O operation on closed file")

    def fileno(self):
        return self._fp.fileno()

    def read(self, size=-1):
        self._check(True)
        return self._reader.read(size)

    def read1(self, size=-1):
        self._check(True)
        return self._reader.read1(size)

    def readinto(self, b):
        self._check(True)
        return self._reader.readinto(b)

    def readinto1(self, b):
        self._check(True)
        return self._reader.readinto1(b)

    def peek(self, size=0):
        self._check(True)
        return self._reader.peek(size)

    def readline(self, size=-1):
        self._check(True)
        return self._reader.readline(size)

    def write(self, data):
        self._check(False)
        packed = self._packer.feed(data)
        if packed:
            self._fp.write(packed)
        with memoryview(data) as view:
            return view.nbytes

    def flush(self):
        """Writes the packed bytes of every whole line written so far, and flushes the file."""
        self._check_open()
        if self._packer is not None and not self._packer.finished:
            packed = self._packer.flush()
            if packed:
                self._fp.write(packed)
            self._fp.flush()

    def close(self):
        """Ends the text: writes the rest of the packed bytes, and closes the file if it was
        opened by name."""
        if self.closed:
            return
        try:
            if self._packer is not None and not self._packer.finished:
                self._fp.write(self._packer.finish())
                if not self._owns_fp and hasattr(self._fp, "flush"):
                    self._fp.flush()
        finally:
            try:
                if self._owns_fp:
                    self._fp.close()
            finally:
                super().close()


def open(file, mode="rb", encoding=None, errors=None, newline=None):
    """Opens a packed file, as gzip.open opens a gzip file.

    mode "rb" reads the packed file and gives its unpacked text; "wb" packs what is written
    into the file ("xb" for a new file only, "ab" to add a packed text after the one there).
    "r", "w", "x" and "a" are the binary modes too. file is a file name (str, bytes or
    os.PathLike) or a binary file object.

    The text modes "rt", "wt", "xt" and "at" give an io.TextIOWrapper over the binary stream,
    with encoding, errors and newline as io.TextIOWrapper takes them, the locale's encoding
    unless one is named. The packed text's lines end with CR LF, so writing defaults newline
    to "\\r\\n": each "\\n" written becomes CR LF. Reading with newline None turns CR LF (and a
    CR alone) into "\\n".
    """
    if mode not in _MODES:
        raise ValueError(f"invalid mode: {mode!r}")
    if "t" not in mode:
        for name, value in (("encoding", encoding), ("errors", errors), ("newline", newline)):
            if value is not None:
                raise ValueError(f"argument {name!r} is not supported in binary mode")
        return PackedFile(file, mode)
    binary = PackedFile(file, mode.replace("t", ""))
    if hasattr(io, "text_encoding"):
        encoding = io.text_encoding(encoding)
    if newline is None and mode[0] != "r":
        newline = "\r\n"
    try:
        return io.TextIOWrapper(binary, encoding, errors, newline)
    except BaseException:
        binary.close()
        raise
