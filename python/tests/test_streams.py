"""Packer and Unpacker: texts in pieces give the bytes and counts of the whole texts."""

import random
import threading

import pytest
from conftest import SAMPLE, TEXTS

import packtext

# Past the stream's buffers and the size at which the GIL is let go.
TEXTS = {**TEXTS, "large": SAMPLE * 40 + b"a line without an end"}
assert len(TEXTS["large"]) > 2 * max(packtext.STREAM_IN_SIZE, packtext.STREAM_OUT_SIZE)


def pieces(data, rng):
    """data cut at random places, into pieces from one byte to tens of kilobytes."""
    cuts, at = [], 0
    while at < len(data):
        at += rng.choice([1, rng.randrange(1, 300), rng.randrange(1, 70_000)])
        cuts.append(min(at, len(data)))
    return [data[a:b] for a, b in zip([0] + cuts, cuts)]


def run(stream, chunks):
    return b"".join(stream.feed(chunk) for chunk in chunks) + stream.finish()


DIRECTIONS = {
    "pack": (lambda: packtext.Packer(exact=False), packtext.pack_with_counts, lambda text: text),
    "unpack": (
        packtext.Unpacker,
        packtext.unpack_with_counts,
        lambda text: packtext.pack(text, exact=False),
    ),
}


@pytest.mark.parametrize("seed", range(3))
@pytest.mark.parametrize("name", TEXTS)
@pytest.mark.parametrize("direction", DIRECTIONS)
def test_random_pieces_give_the_whole_texts_bytes_and_counts(direction, name, seed):
    make, whole, prepare = DIRECTIONS[direction]
    data = prepare(TEXTS[name])
    stream = make()
    assert run(stream, pieces(data, random.Random(seed))) == whole(data)[0]
    assert stream.counts == whole(data)[1]


@pytest.mark.parametrize("direction", DIRECTIONS)
def test_one_byte_at_a_time(direction):
    make, whole, prepare = DIRECTIONS[direction]
    data = prepare(SAMPLE)
    assert run(make(), [data[i : i + 1] for i in range(len(data))]) == whole(data)[0]


def test_flush_gives_the_whole_lines_so_far():
    packer = packtext.Packer(exact=False)
    assert packer.feed(b"the first line\r\nthe sec") + packer.flush() == packtext.pack(
        b"the first line\r\n"
    )
    assert packer.feed(b"ond line") + packer.finish() == packtext.pack(
        b"the second line", exact=False
    )


@pytest.mark.parametrize("make", [lambda: packtext.Packer(exact=False), packtext.Unpacker])
def test_the_end_is_final_until_reset(make):
    stream = make()
    stream.feed(b"one\r\ntwo")
    stream.finish()
    assert stream.finished
    with pytest.raises(ValueError, match="reset"):
        stream.feed(b"more\r\n")
    with pytest.raises(ValueError):
        stream.finish()
    stream.reset()
    assert not stream.finished
    assert run(stream, [b"new\r\n"]) == run(make(), [b"new\r\n"])
    assert stream.counts.lines == 1


def test_threads_sharing_a_packer_take_turns():
    # Each feed is of whole lines and large enough to let the GIL go; taking turns, the
    # threads' calls give the same outputs as the same calls made one after another.
    chunk = SAMPLE * 30
    calls = 12
    alone = packtext.Packer()
    expected = sorted(alone.feed(chunk) for _ in range(calls))
    shared, outputs = packtext.Packer(), []

    def work():
        for _ in range(calls // 4):
            outputs.append(shared.feed(chunk))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert sorted(outputs) == expected
    assert shared.finish() == alone.finish()
