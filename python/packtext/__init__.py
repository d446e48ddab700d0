"""Pack and unpack English prose with the fixed phrase dictionary of the programs pack and
unpack, byte for byte as they do.

A text is read as a DOS text file: a line ends with CR LF, a CR alone ends a line too, an LF
alone is data, and the first Ctrl-Z ends the text; every line is written with CR LF. With
lf=True a text has LF line ends instead: packing, an LF ends a line too, and unpacking writes
every line with LF. The packed bytes are the same either way. Packing holds a line to its
first 255 bytes, unpacking to its first 160.

No byte is lost without consent: a text that would not come back byte for byte raises
NotExactError, which says why in the programs' words, unless exact=False.

- pack(data) and unpack(data): whole texts, from any bytes-like object to bytes;
  pack_with_counts and unpack_with_counts give the Counts of the text too, pack_with_notes
  and unpack_with_notes its Counts and Notes.
- Packer and Unpacker: texts in pieces of any size, feed() then finish().
- open(): a packed file read as its text, or a text written packed, in binary or text mode,
  as gzip.open does for gzip files.
- python -m packtext: FILE packed into FILE.w, or unpacked with -d, as python -m gzip does.
"""

import builtins
import codecs
import io
import locale
import os
import re
from typing import NamedTuple

from . import _packtext
from ._packtext import STREAM_IN_SIZE, STREAM_OUT_SIZE, Counts, library_version

__all__ = [
    "STREAM_IN_SIZE",
    "STREAM_OUT_SIZE",
    "Counts",
    "NotExactError",
    "NotPackedError",
    "Note",
    "Notes",
    "PackedFile",
    "Packer",
    "Unpacker",
    "library_version",
    "open",
    "pack",
    "pack_with_counts",
    "pack_with_notes",
    "unpack",
    "unpack_with_counts",
    "unpack_with_notes",
]

__version__ = "1.1.0"

Counts.__doc__ = """What a text's run tells of its lines; the programs' notices say the same.

lines: lines read. cut_lines: lines this direction cut (pack at 255 bytes, unpack at 160).
first_cut_line: the first of them, from 1; 0 when none. exact: for pack, unpack with the same
line ends will give the text back byte for byte; for unpack, nothing was cut. ended_by_ctrl_z:
a Ctrl-Z ended the text; it and what follows were not read."""


class Note(NamedTuple):
    """One kind of note: how many lines of the kind (for ctrl_z, the bytes after it, -1 where
    they could not be counted), the first of them from 1 (0 when none), and the note in the
    programs' words ("" when none)."""

    count: int
    first_line: int
    words: str


class Notes(NamedTuple):
    """What a text holds, kind by kind, as the programs' notices tell it. The first five kinds
    are the ways in which it would not come back byte for byte; lf_in_line (lines holding an
    LF byte, read with CR LF line ends) and utf16_mark (a UTF-16 byte-order mark first) are
    signs of a text that wants other settings."""

    cut: Note
    comes_back_cut: Note
    line_end_changed: Note
    unended_last_line: Note
    ctrl_z: Note
    lf_in_line: Note
    utf16_mark: Note

    def told(self):
        """The notes that the text holds, as (kind, Note) pairs in their order."""
        return [(kind, note) for kind, note in zip(self._fields, self) if note.words]


_UNCOUNTED = 2**64 - 1


def _notes(raw):
    return Notes(
        *(
            Note(-1 if count == _UNCOUNTED else count, first_line, words)
            for count, first_line, words in raw
        )
    )


class NotExactError(ValueError):
    """A text would not come back byte for byte. notes holds why, kind by kind; data holds the
    bytes that the call would give with exact=False."""

    def __init__(self, message, notes, data=b""):
        super().__init__(message)
        self.notes = notes
        self.data = data


class NotPackedError(ValueError):
    """What was to be unpacked is not packed text: a binary file, or a text with no code pair
    where a packed text has them."""


# The kinds of note that tell how a text would not come back byte for byte.
_LOSSES = Notes._fields[:5]


def _not_exact(notes, lf, what, option):
    """The words of a NotExactError: each note, then what would fix it."""
    told = [note.words for kind, note in notes.told() if kind in _LOSSES]
    message = f"{what} would not come back byte for byte: " + " ".join(told)
    if not lf and notes.lf_in_line.count:
        message += " It seems to have LF line ends: give lf=True."
    if notes.utf16_mark.count:
        message += " It starts with a UTF-16 byte-order mark: save it as UTF-8 first."
    if notes.cut.count or notes.comes_back_cut.count:
        message += " A line of it is longer than the packed format holds."
    return message + f" Give {option} to take the bytes as they are."


def _inexact(notes, lf, data):
    """The NotExactError of a whole text that pack() or a Packer was given."""
    return NotExactError(_not_exact(notes, lf, "the text", "exact=False"), notes, data)


def pack(data, *, lf=False, exact=True):
    """The packed form of a whole text (any bytes-like object), as bytes: what the program pack
    writes to w.w for that q.q. With lf=True the text has LF line ends. A text that would not
    come back byte for byte raises NotExactError unless exact=False."""
    packed, counts, notes = _packtext.convert(data, lf=lf)
    if exact and not counts.exact:
        raise _inexact(_notes(notes), lf, packed)
    return packed


def unpack(data, *, lf=False):
    """The text of a whole packed text (any bytes-like object), as bytes: what the program
    unpack writes to e.e for that w.w, or with lf=True with LF line ends."""
    return _packtext.convert(data, unpack=True, lf=lf)[0]


def pack_with_counts(data, *, lf=False):
    """The packed bytes and the Counts of a whole text, whatever it holds."""
    packed, counts, _ = _packtext.convert(data, lf=lf)
    return packed, counts


def unpack_with_counts(data, *, lf=False):
    """The unpacked bytes and the Counts of a whole packed text."""
    text, counts, _ = _packtext.convert(data, unpack=True, lf=lf)
    return text, counts


def pack_with_notes(data, *, lf=False, name="the text"):
    """The packed bytes, the Counts and the Notes of a whole text, whatever it holds; the
    notes' words name the text as name."""
    packed, counts, notes = _packtext.convert(data, lf=lf, name=name)
    return packed, counts, _notes(notes)


def unpack_with_notes(data, *, lf=False, name="the text"):
    """The unpacked bytes, the Counts and the Notes of a whole packed text, named name."""
    text, counts, notes = _packtext.convert(data, unpack=True, lf=lf, name=name)
    return text, counts, _notes(notes)


class _Stream:
    """What Packer and Unpacker share: one stream of the library, fed in pieces."""

    def __init__(self, stream, lf):
        self._stream = stream
        self._lf = lf

    def feed(self, data, /):
        return self._stream.feed(data)

    def flush(self):
        return self._stream.flush()

    def reset(self):
        self._stream.reset()

    @property
    def counts(self):
        """The Counts of the text so far; final after finish()."""
        return self._stream.counts

    @property
    def notes(self):
        """The Notes of the text so far; final after finish()."""
        return _notes(self._stream.notes())

    def notes_naming(self, name):
        """The Notes, their words naming the text name instead of "the text"."""
        return _notes(self._stream.notes(name=name))

    @property
    def finished(self):
        """Whether finish() has ended the text."""
        return self._stream.finished


class Packer(_Stream):
    """Packs a text given in pieces of any size: feed() each piece, then finish(). The bytes
    are those of pack() on the whole text, however it is cut. With lf=True the text has LF
    line ends; with exact (the default), finish() raises NotExactError for a text that would
    not come back byte for byte, with the rest of the packed bytes in its data."""

    def __init__(self, *, lf=False, exact=True):
        super().__init__(_packtext.Packer(lf=lf), lf)
        self._exact = exact

    def finish(self):
        """Ends the text (a last line without a line end is a line) and gives the rest of its
        packed bytes. feed() then raises ValueError until reset()."""
        rest = self._stream.finish()
        if self._exact and not self._stream.counts.exact:
            raise _inexact(self.notes, self._lf, rest)
        return rest


class Unpacker(_Stream):
    """Unpacks a packed text given in pieces of any size: feed() each piece, then finish().
    The bytes are those of unpack() on the whole text, however it is cut; with lf=True every
    line ends with LF."""

    def __init__(self, *, lf=False):
        super().__init__(_packtext.Unpacker(lf=lf), lf)

    def finish(self):
        """Ends the packed text and gives the rest of the unpacked bytes. feed() then raises
        ValueError until reset()."""
        return self._stream.finish()


# Bytes read from a packed file at a time.
READ_SIZE = STREAM_IN_SIZE

_MODES = {
    "r": "rb", "rb": "rb", "rt": "rb",
    "w": "wb", "wb": "wb", "wt": "wb",
    "x": "xb", "xb": "xb", "xt": "xb",
    "a": "ab", "ab": "ab", "at": "ab",
}


# A code pair: a code byte and an index byte. Packed prose has one every few words.
_CODE_PAIR = re.compile(rb"[\xf9-\xfe][\x92-\xf5]")
# Packed bytes with no code pair, past which a file is taken for a text that was never packed:
# while it is read, and at its end.
_PLAIN_BYTES = 4096
_LEAST_PLAIN_BYTES = 64


def _packs_to_itself(sample):
    """Whether the whole lines of sample are what packing their text gives: true of every file
    pack writes, whatever its text (one without a phrase has no code pair; one with NUL bytes
    keeps them), and false of a text with phrases never packed, or of binary data."""
    end = sample.rfind(b"\r\n")
    if end < 0:
        return False
    lines = bytes(sample[: end + 2])
    return pack(unpack(lines), exact=False) == lines


class _UnpackReader(io.RawIOBase):
    """The text of a packed file object, read as it is unpacked. With exact, a file that is
    not packed text raises NotPackedError, and one whose lines unpacking cuts NotExactError at
    its end."""

    def __init__(self, fp, lf, exact, name):
        self._fp = fp
        self.unpacker = Unpacker(lf=lf)
        self._exact = exact
        self._name = name
        self._plain = 0  # packed bytes read so far without a code pair, or -1 once one came
        self._sample = bytearray()  # the first packed bytes, until the file is judged
        self._judged = not exact
        self._pending = memoryview(b"")
        self._eof = False

    def readable(self):
        return True

    def _judge(self, why):
        # A file that looks unpacked is refused only when its first lines are not what
        # packing gives, so that whatever pack writes reads back.
        self._judged = True
        if not _packs_to_itself(self._sample):
            raise NotPackedError(why)
        self._sample = bytearray()

    def _not_packed(self):
        return (
            f"{self._name} holds no code pair in its first {self._plain} bytes, as packed text "
            "does: it seems to be a text that was never packed (read it with the built-in "
            "open, or give exact=False to unpack it all the same)"
        )

    def _look_at(self, chunk):
        if self._judged:
            return
        if len(self._sample) < _PLAIN_BYTES:
            self._sample += chunk[: _PLAIN_BYTES - len(self._sample)]
        if b"\0" in chunk:
            self._judge(
                f"{self._name} holds NUL bytes: it is not packed text (give exact=False to "
                "unpack it all the same)"
            )
        elif self._plain >= 0:
            self._plain = -1 if _CODE_PAIR.search(chunk) else self._plain + len(chunk)
            if self._plain > _PLAIN_BYTES:
                self._judge(self._not_packed())

    def _finish(self):
        self._eof = True
        if not self._judged and self._plain > _LEAST_PLAIN_BYTES:
            self._judge(self._not_packed())
        rest = self.unpacker.finish()
        if self._exact and not self.unpacker.counts.exact:
            notes = self.unpacker.notes
            words = " ".join(note.words for _, note in notes.told()[:1])
            raise NotExactError(
                f"{self._name} did not come back whole: {words} Give exact=False to read it "
                "all the same.",
                notes,
                rest,
            )
        return rest

    def _fill(self):
        while not self._pending and not self._eof:
            chunk = self._fp.read(READ_SIZE)
            if chunk:
                self._look_at(chunk)
                self._pending = memoryview(self.unpacker.feed(chunk))
            else:
                self._pending = memoryview(self._finish())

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
                self._look_at(rest)
                parts.append(self.unpacker.feed(rest))
            parts.append(self._finish())
        return b"".join(parts)


class PackedFile(io.BufferedIOBase):
    """A packed file: read ("rb"), it gives the unpacked text; written ("wb", "xb", "ab"), it
    packs what is written into the file. file is a file name (str, bytes or os.PathLike),
    opened and closed here, or a binary file object, which close() leaves open.

    Appending adds a packed text after the one in the file; the file then unpacks to both
    texts, one after the other. The stream is not seekable.

    With lf=True the text has LF line ends. With exact (the default), close() raises
    NotExactError after a text written that would not come back byte for byte (the file holds
    its packed bytes all the same), and reading raises NotPackedError for a file that is not
    packed text and NotExactError at the end of one whose lines unpacking cut.
    """

    def __init__(self, file, mode="rb", *, lf=False, exact=True):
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
            self.name = getattr(file, "name", "")
        else:
            raise TypeError("file must be a file name (str, bytes or os.PathLike) or a file object")
        self._lf = lf
        self._exact = exact
        if self.mode == "rb":
            self._raw = _UnpackReader(self._fp, lf, exact, self._shown_name())
            self._reader = io.BufferedReader(self._raw, READ_SIZE)
        else:
            self._packer = Packer(lf=lf, exact=False)

    def _shown_name(self):
        name = self.name if isinstance(self.name, str) else os.fsdecode(self.name)
        return name or "the file"

    def __repr__(self):
        return f"<packtext.PackedFile name={self.name!r} mode={self.mode!r}>"

    @property
    def counts(self):
        """The Counts of the text so far: of what was written, or of what was read (final once
        the file is read to its end)."""
        return self._packer.counts if self._packer is not None else self._raw.unpacker.counts

    @property
    def notes(self):
        """The Notes of the text so far, as counts are."""
        return self._packer.notes if self._packer is not None else self._raw.unpacker.notes

    def _check(self, reading):
        self._check_open()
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
        inexact = False
        try:
            if self._packer is not None and not self._packer.finished:
                self._fp.write(self._packer.finish())
                if not self._owns_fp and hasattr(self._fp, "flush"):
                    self._fp.flush()
                inexact = self._exact and not self._packer.counts.exact
        finally:
            try:
                if self._owns_fp:
                    self._fp.close()
            finally:
                super().close()
        if inexact:
            notes = self._packer.notes
            message = _not_exact(notes, self._lf, "the text written", "exact=False to open()")
            raise NotExactError(f"{message} {self._shown_name()} holds its packed bytes.", notes)


def open(file, mode="rb", encoding=None, errors=None, newline=None, *, lf=False, exact=True):
    """Opens a packed file, as gzip.open opens a gzip file.

    mode "rb" reads the packed file and gives its unpacked text; "wb" packs what is written
    into the file ("xb" for a new file only, "ab" to add a packed text after the one there).
    "r", "w", "x" and "a" are the binary modes too. file is a file name (str, bytes or
    os.PathLike) or a binary file object.

    The text modes "rt", "wt", "xt" and "at" give an io.TextIOWrapper over the binary stream,
    with encoding, errors and newline as io.TextIOWrapper takes them, the locale's encoding
    unless one is named; an encoding in which "\\r\\n" is not the bytes CR LF (UTF-16,
    UTF-32) is refused, as the packed text is made of 8-bit lines. The packed text's lines end
    with CR LF, so writing defaults newline to "\\r\\n", each "\\n" written becoming CR LF, or
    with lf=True to "\\n". Reading with newline None turns any line end into "\\n".

    lf and exact are those of PackedFile.
    """
    if mode not in _MODES:
        raise ValueError(f"invalid mode: {mode!r}")
    if "t" not in mode:
        for name, value in (("encoding", encoding), ("errors", errors), ("newline", newline)):
            if value is not None:
                raise ValueError(f"argument {name!r} is not supported in binary mode")
        return PackedFile(file, mode, lf=lf, exact=exact)
    if hasattr(io, "text_encoding"):
        encoding = io.text_encoding(encoding)
    # io.text_encoding names the locale's encoding "locale", which the codecs do not know.
    written = locale.getpreferredencoding(False) if encoding in (None, "locale") else encoding
    if codecs.encode("\r\n", written) != b"\r\n":
        raise ValueError(
            f"encoding {written!r} does not write CR LF as the bytes CR LF: packed text is "
            "made of 8-bit lines; use UTF-8 or another ASCII-based encoding"
        )
    binary = PackedFile(file, mode.replace("t", ""), lf=lf, exact=exact)
    if newline is None and mode[0] != "r":
        newline = "\n" if lf else "\r\n"
    try:
        return io.TextIOWrapper(binary, encoding, errors, newline)
    except BaseException:
        binary.close()
        raise
