"""packtext.open: packed files read as their text and texts written packed, in binary and text
modes, by name or over a file object."""

import io
from pathlib import Path

import pytest
from conftest import SAMPLE

import packtext

NAMES = {"str": str, "bytes": lambda path: bytes(path), "PathLike": Path}


def write_in_pieces(f, text, size=1000):
    for at in range(0, len(text), size):
        f.write(text[at : at + size])


@pytest.mark.parametrize("name_kind", NAMES)
def test_binary_round_trip_by_name(tmp_path, name_kind):
    path = NAMES[name_kind](tmp_path / "notes.w")
    with packtext.open(path, "wb") as f:
        write_in_pieces(f, SAMPLE)
    assert (tmp_path / "notes.w").read_bytes() == packtext.pack(SAMPLE)
    with packtext.open(path) as f:
        assert f.read() == SAMPLE
        assert f.counts == packtext.unpack_with_counts(packtext.pack(SAMPLE))[1]


def test_a_file_object_is_written_and_read_and_left_open():
    raw = io.BytesIO()
    with packtext.open(raw, "wb") as f:
        write_in_pieces(f, SAMPLE)
    assert not raw.closed
    assert raw.getvalue() == packtext.pack(SAMPLE)
    raw.seek(0)
    with packtext.open(raw, "rb") as f:
        assert f.read() == SAMPLE
    assert not raw.closed


def read_in_pieces(f):
    parts = []
    while part := f.read(777):
        parts.append(part)
    return b"".join(parts)


def read_into(f):
    out, buffer = bytearray(), bytearray(333)
    while n := f.readinto(buffer):
        out += buffer[:n]
    return bytes(out)


READERS = {
    "read()": lambda f: f.read(),
    "read(n)": read_in_pieces,
    "read1()": lambda f: b"".join(iter(lambda: f.read1(), b"")),
    "readinto": read_into,
    "lines": lambda f: b"".join(f),
}


@pytest.mark.parametrize("reader", READERS)
def test_every_way_of_reading_gives_the_text(tmp_path, reader):
    text = SAMPLE * 40  # past the size read from the file at once
    path = tmp_path / "large.w"
    path.write_bytes(packtext.pack(text))
    with packtext.open(path) as f:
        assert READERS[reader](f) == text


def test_reading_lines_gives_them_with_their_cr_lf(tmp_path):
    path = tmp_path / "lines.w"
    path.write_bytes(packtext.pack(b"one\r\ntwo\r\n"))
    with packtext.open(path) as f:
        assert list(f) == [b"one\r\n", b"two\r\n"]


def test_text_mode_writes_cr_lf_and_reads_back_newlines(tmp_path):
    path = tmp_path / "notes.w"
    with packtext.open(path, "wt", encoding="latin-1") as f:
        f.write("the first line\ncaf\u00e9 au lait\n")
    assert path.read_bytes() == packtext.pack(b"the first line\r\ncaf\xe9 au lait\r\n")
    with packtext.open(path, "rt", encoding="latin-1") as f:
        assert f.read() == "the first line\ncaf\u00e9 au lait\n"


def test_text_mode_keeps_a_newline_asked_for(tmp_path):
    path = tmp_path / "notes.w"
    with packtext.open(path, "wt", encoding="ascii", newline="") as f:
        f.write("one\r\nan LF alone\nis data\r\n")
    assert path.read_bytes() == packtext.pack(b"one\r\nan LF alone\nis data\r\n")


def test_append_adds_a_text_after_the_one_there(tmp_path):
    path = tmp_path / "log.w"
    with packtext.open(path, "wb", exact=False) as f:
        f.write(b"first text\r\nwithout an end")
    with packtext.open(path, "ab") as f:
        f.write(b"second text\r\n")
    with packtext.open(path) as f:
        assert f.read() == b"first text\r\nwithout an end\r\nsecond text\r\n"


def test_exclusive_mode_refuses_a_file_that_exists(tmp_path):
    path = tmp_path / "there.w"
    path.write_bytes(b"")
    with pytest.raises(FileExistsError):
        packtext.open(path, "xb")


def test_flush_writes_the_whole_lines_so_far():
    raw = io.BytesIO()
    f = packtext.open(raw, "wb")
    f.write(b"one\r\ntw")
    f.flush()
    assert raw.getvalue() == packtext.pack(b"one\r\n")
    f.write(b"o\r\n")
    f.close()
    assert raw.getvalue() == packtext.pack(b"one\r\ntwo\r\n")


@pytest.mark.parametrize(
    "mode, options",
    [
        ("rw", {}),
        ("rbt", {}),
        ("", {}),
        ("rb", {"encoding": "utf-8"}),
        ("wb", {"newline": "\n"}),
        ("w", {"errors": "strict"}),
    ],
)
def test_bad_modes_and_text_options_in_binary_mode_are_refused(tmp_path, mode, options):
    with pytest.raises(ValueError):
        packtext.open(tmp_path / "x.w", mode, **options)
    assert not (tmp_path / "x.w").exists()


def test_str_written_in_binary_mode_is_refused_with_a_hint():
    with packtext.open(io.BytesIO(), "wb") as f:
        with pytest.raises(TypeError, match="encode the text first"):
            f.write("text\r\n")


@pytest.mark.parametrize(
    "mode, call", [("wb", lambda f: f.read()), ("rb", lambda f: f.write(b"x"))]
)
def test_the_other_direction_is_unsupported(mode, call):
    with packtext.open(io.BytesIO(), mode) as f:
        with pytest.raises(io.UnsupportedOperation):
            call(f)
