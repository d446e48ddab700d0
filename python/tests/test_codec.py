"""Whole texts: what the functions take, what they refuse, their counts, large texts."""

import array
import subprocess
import sys
import sysconfig
import threading

import pytest
from conftest import SAMPLE

import packtext
from packtext import Counts

BUFFER_KINDS = {
    "bytes": bytes,
    "bytearray": bytearray,
    "memoryview": memoryview,
    "memoryview slice": lambda data: memoryview(b"<" + data + b">")[1:-1],
    "array of bytes": lambda data: array.array("B", data),
    "array of 2-byte items": lambda data: array.array("H", data),
}


@pytest.mark.parametrize("kind", BUFFER_KINDS)
@pytest.mark.parametrize(
    "function", [lambda data: packtext.pack(data, exact=False), packtext.unpack]
)
def test_any_bytes_like_object_gives_what_its_bytes_give(function, kind):
    data = SAMPLE[:-1]  # an even length, for the 2-byte items
    assert function(BUFFER_KINDS[kind](data)) == function(data)


@pytest.mark.parametrize(
    "call",
    [
        packtext.pack,
        packtext.unpack,
        packtext.pack_with_counts,
        packtext.unpack_with_counts,
        lambda text: packtext.Packer().feed(text),
        lambda text: packtext.Unpacker().feed(text),
    ],
)
def test_str_is_refused_with_a_hint_to_encode(call):
    with pytest.raises(TypeError, match=r"encode the text first"):
        call("some text\r\n")


@pytest.mark.parametrize("value", [None, 42, ["a list"]])
def test_objects_without_bytes_are_refused(value):
    with pytest.raises(TypeError):
        packtext.pack(value)


# Counts that follow from the text rules: lines end with CR LF or a CR alone, a last line
# without an end is a line, a Ctrl-Z ends the text.
PACK_COUNTS = [
    (b"", Counts(0, 0, 0, True, False)),
    (b"one\r\n", Counts(1, 0, 0, True, False)),
    (b"one\r\ntwo", Counts(2, 0, 0, False, False)),
    (b"one\rtwo\r\n", Counts(2, 0, 0, False, False)),
    (b"a\r\n" + b"b" * 256 + b"\r\nc\r\n" + b"d" * 300 + b"\r\n", Counts(4, 2, 2, False, False)),
    (b"q" * 200 + b"\r\n", Counts(1, 0, 0, False, False)),  # kept whole, cut by unpack
    (b"one\r\ntwo\x1athree\r\n", Counts(2, 0, 0, False, True)),
    (b"one\r\n\x1a", Counts(1, 0, 0, False, True)),
]


@pytest.mark.parametrize("text, counts", PACK_COUNTS)
def test_pack_counts(text, counts):
    packed, got = packtext.pack_with_counts(text)
    assert packed == packtext.pack(text, exact=False)
    assert got == counts
    assert isinstance(got.exact, bool) and isinstance(got.ended_by_ctrl_z, bool)


@pytest.mark.parametrize(
    "packed, counts",
    [
        (b"", Counts(0, 0, 0, True, False)),
        (packtext.pack(SAMPLE), Counts(94, 0, 0, True, False)),
        (b"a\r\n" + b"w" * 161 + b"\r\n" + b"w" * 170 + b"\r\n", Counts(3, 2, 2, False, False)),
        (b"one\r\n\x1atwo\r\n", Counts(1, 0, 0, True, True)),
    ],
)
def test_unpack_counts(packed, counts):
    text, got = packtext.unpack_with_counts(packed)
    assert text == packtext.unpack(packed)
    assert got == counts


def test_a_sample_comes_back_whole():
    assert packtext.unpack(packtext.pack(SAMPLE)) == SAMPLE


# Texts of whole lines pack line by line, so a text of many copies of the sample packs to as
# many copies of its packed form; large enough for the GIL to be let go.
COPIES = 200


def test_a_large_text_packs_as_its_parts():
    assert packtext.pack(SAMPLE * COPIES) == packtext.pack(SAMPLE) * COPIES


def test_a_large_packed_text_unpacks_as_its_parts():
    assert packtext.unpack(packtext.pack(SAMPLE) * COPIES) == SAMPLE * COPIES


# Lines whose result is as large as the format lets it be: a line of code bytes packs to twice
# its length, and one of pairs that each unpack to 8 bytes to four times its. A call starts with
# room for what prose takes and grows it; a text of many such lines grows it several times.
GROWING = [
    pytest.param(lambda data: packtext.pack(data, exact=False), b"\xf9" * 100 + b"\r\n", id="pack"),
    pytest.param(packtext.unpack, b"\xf9\xf5" * 20 + b"\r\n", id="unpack"),
]


@pytest.mark.parametrize("convert, line", GROWING)
def test_a_result_past_the_first_room_is_whole(convert, line):
    assert convert(line * 5000) == convert(line) * 5000


def test_threads_pack_at_once():
    text = SAMPLE * COPIES
    results = [None] * 4

    def work(i):
        results[i] = packtext.pack(text)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [packtext.pack(SAMPLE) * COPIES] * 4


@pytest.mark.skipif(
    not sysconfig.get_config_var("Py_GIL_DISABLED"), reason="a Python with the GIL"
)
def test_a_python_without_the_gil_keeps_it_off_after_the_import():
    # Such a Python turns the GIL back on, with a RuntimeWarning, for a module that does not
    # say that it runs without it.
    check = "import sys, packtext; assert not sys._is_gil_enabled()"
    subprocess.run([sys.executable, "-W", "error::RuntimeWarning", "-c", check], check=True)
