"""No byte lost without consent: a text that would not come back byte for byte raises
NotExactError with its notes in the programs' words, with either line ends, unless the caller
asks for the bytes as they are; and a file that is not packed text is told."""

import random
import signal
import threading
import time

import pytest
from conftest import SAMPLE

import packtext

# Texts that will not come back, with the kinds of their notes.
INEXACT = {
    "a line past 255 bytes": (b"a\r\n" + b"x" * 300 + b"\r\n", {"cut"}),
    "a line past 160 bytes": (b"y" * 170 + b"\r\n", {"comes_back_cut"}),
    "a CR alone": (b"one\rtwo\r\n", {"line_end_changed"}),
    "no line end": (b"one\r\ntwo", {"unended_last_line"}),
    "a Ctrl-Z": (b"one\r\n\x1atwo", {"ctrl_z"}),
    "an LF text": (b"one\ntwo\n", {"unended_last_line", "lf_in_line"}),
    "a UTF-16 text": (
        "one\r\n".encode("utf-16"),
        {"line_end_changed", "unended_last_line", "lf_in_line", "utf16_mark"},
    ),
}


@pytest.mark.parametrize("name", INEXACT)
def test_an_inexact_text_raises_with_its_notes(name):
    text, kinds = INEXACT[name]
    with pytest.raises(packtext.NotExactError) as raised:
        packtext.pack(text)
    notes = raised.value.notes
    assert {kind for kind, _ in notes.told()} == kinds
    for kind, note in notes.told():
        if kind in packtext.Notes._fields[:5]:
            assert note.words in str(raised.value)
    assert isinstance(raised.value, ValueError)
    assert raised.value.data == packtext.pack(text, exact=False)
    assert "exact=False" in str(raised.value)


def test_an_lf_text_is_told_to_give_lf():
    with pytest.raises(packtext.NotExactError, match=r"LF line ends: give lf=True"):
        packtext.pack(b"one\ntwo\n")
    assert packtext.pack(b"one\ntwo\n", lf=True) == packtext.pack(b"one\r\ntwo\r\n")


def test_the_notes_are_the_programs_notices(programs):
    for name, (text, _) in INEXACT.items():
        _, notice = programs.run("pack", text)
        _, _, notes = packtext.pack_with_notes(text, name="q.q")
        said = [line.removeprefix("pack: ") for line in notice.splitlines()]
        for kind, note in notes.told():
            if kind in packtext.Notes._fields[:5] or kind == "utf16_mark":
                assert note.words in said, name


@pytest.mark.parametrize(
    "name, shown",
    [
        ("docs/" * 120 + "x.txt", "docs/" * 120 + "x.txt"),  # past a fixed buffer
        ("caf\udce9.txt", "caf\udce9.txt"),  # a file name that is not UTF-8, from os.fsdecode
        (b"caf\xe9.txt", "caf\udce9.txt"),
    ],
    ids=["long", "surrogate", "bytes"],
)
def test_a_note_names_any_file_name_whole(name, shown):
    _, _, notes = packtext.pack_with_notes(b"abc", name=name)
    assert notes.unended_last_line.words == (
        f"the last line of {shown}, line 1, has no line end and will come back with CR LF."
    )


def test_lf_line_ends_both_ways():
    lf_text = b"the first line\nof a text\r\nwith LF\n"
    crlf_text = lf_text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    with pytest.raises(packtext.NotExactError) as raised:
        packtext.pack(lf_text, lf=True)  # its CR LF would come back as LF
    assert {kind for kind, _ in raised.value.notes.told()} == {"line_end_changed"}
    packed = packtext.pack(crlf_text)
    assert packtext.unpack(packed, lf=True) == crlf_text.replace(b"\r\n", b"\n")
    assert packtext.pack(crlf_text.replace(b"\r\n", b"\n"), lf=True) == packed


def random_text(rng):
    """Lines about the capacities, ended by CR LF, LF or a CR alone, with code bytes, now and
    then without an end or with a Ctrl-Z."""
    pieces = [b" of the ", b"program", b"x", b" ", b"\xf9", b"\xfa", b"\xfe", b"\x97"]
    text = b""
    for _ in range(rng.randint(1, 4)):
        line = b""
        length = rng.choice([0, 3, 40, 40, 158, 159, 160, 161, 254, 256])
        while len(line) < length:
            line += rng.choice(pieces)
        text += line[:length] + rng.choice([b"\r\n", b"\r\n", b"\n", b"\n", b"\r", b"", b"\x1a"])
    return text


@pytest.mark.parametrize("lf", [False, True])
def test_exact_means_the_round_trip(lf):
    rng = random.Random(33 + lf)
    outcomes = set()
    for _ in range(2000):
        text = random_text(rng)
        try:
            packed = packtext.pack(text, lf=lf)
        except packtext.NotExactError as raised:
            assert packtext.unpack(raised.data, lf=lf) != text
            outcomes.add(False)
        else:
            assert packtext.unpack(packed, lf=lf) == text
            outcomes.add(True)
    assert outcomes == {False, True}


def test_a_packer_raises_at_its_finish():
    packer = packtext.Packer()
    head = packer.feed(b"one\r\n" + b"x" * 300)
    with pytest.raises(packtext.NotExactError) as raised:
        packer.finish()
    assert head + raised.value.data == packtext.pack(b"one\r\n" + b"x" * 300, exact=False)
    assert packer.notes.cut.first_line == 2
    unpacker = packtext.Unpacker(lf=True)
    assert unpacker.feed(packtext.pack(b"a\r\nb\r\n")) + unpacker.finish() == b"a\nb\n"
    assert unpacker.notes.cut.count == 0


def test_open_writes_and_raises_at_the_close(tmp_path):
    path = tmp_path / "notes.w"
    with pytest.raises(packtext.NotExactError, match=r"notes\.w holds its packed bytes"):
        with packtext.open(path, "wb") as f:
            f.write(b"one\r\ntwo")
    assert path.read_bytes() == packtext.pack(b"one\r\ntwo", exact=False)
    with packtext.open(path, "wt", lf=True, encoding="utf-8") as f:
        f.write("one\ntwo\n")
    assert path.read_bytes() == packtext.pack(b"one\r\ntwo\r\n")
    with packtext.open(path, "rb", lf=True) as f:
        assert f.read() == b"one\ntwo\n"


@pytest.mark.parametrize(
    "content, error",
    [
        (SAMPLE, packtext.NotPackedError),  # a text never packed
        (b"\x00\x01\x02" * 50, packtext.NotPackedError),
        # A packed text with a line that unpack cuts.
        (packtext.pack(b"the program\r\n" + b"w" * 170 + b"\r\n", exact=False), packtext.NotExactError),
    ],
)
def test_reading_what_is_not_packed_text_is_told(tmp_path, content, error):
    path = tmp_path / "file.w"
    path.write_bytes(content)
    with pytest.raises(error, match=r"file\.w"):
        with packtext.open(path) as f:
            f.read()
    with packtext.open(path, exact=False) as f:
        assert f.read() == packtext.unpack(content)


@pytest.mark.parametrize(
    "text",
    [
        b"2024-01-05 12:00 42\r\n" * 40,  # no phrase, so no code pair in 800 bytes
        b"name\x00value\r\n",  # a NUL byte packs to itself
        b"the program\x00\r\n" * 400,  # NUL bytes past the first read
    ],
    ids=["no phrase", "NUL", "NUL later"],
)
def test_what_pack_writes_reads_back(tmp_path, text):
    path = tmp_path / "file.w"
    with packtext.open(path, "wb") as f:
        f.write(text)
    with packtext.open(path) as f:
        assert f.read() == text


def test_the_text_modes_take_the_locales_encoding(tmp_path):
    path = tmp_path / "notes.w"
    with packtext.open(path, "wt") as f:
        f.write("the program\n")
    with packtext.open(path, "rt") as f:
        assert f.read() == "the program\n"


@pytest.mark.parametrize("encoding", ["utf-16", "utf-32", "utf-16-le"])
def test_an_encoding_without_cr_lf_bytes_is_refused(tmp_path, encoding):
    with pytest.raises(ValueError, match="CR LF"):
        packtext.open(tmp_path / "x.w", "wt", encoding=encoding)
    assert not (tmp_path / "x.w").exists()


def test_an_interrupted_feed_breaks_the_stream():
    # Ctrl-C while a feed runs without the GIL: its output would be lost with the input
    # taken, so the stream is broken until reset(). Sent from a thread, the signal comes
    # during the feed in some of the tries, and after it in others.
    text = SAMPLE * 20000
    main = threading.get_ident()
    for _ in range(50):
        packer = packtext.Packer(exact=False)
        sent = threading.Event()

        def interrupt():
            signal.pthread_kill(main, signal.SIGINT)
            sent.set()

        timer = threading.Timer(0.001, interrupt)
        timer.start()
        try:
            packer.feed(text)
        except KeyboardInterrupt:
            interrupted = True
        else:
            interrupted = False
            try:
                sent.wait()
                time.sleep(0.05)  # where a signal that came after the feed lands
            except KeyboardInterrupt:
                pass
        timer.join()
        if interrupted and packer.counts.lines > 0:
            with pytest.raises(ValueError, match="reset"):
                packer.feed(b"more\r\n")
            packer.reset()
            assert packer.feed(b"more\r\n") + packer.finish() == packtext.pack(b"more\r\n")
            return
    pytest.skip("the signal never came during a feed")
