"""Shared texts and the programs pack and unpack, which the module must match byte for byte.

The programs are found through the environment variables PACK_PROGRAM and UNPACK_PROGRAM;
the tests that need them are skipped when those are unset."""

import os
import random
import subprocess
import tempfile
from pathlib import Path

import pytest

SAMPLE = (Path(__file__).resolve().parents[2] / "examples" / "sample.txt").read_bytes()

# Texts at the edges of the DOS text rules and of the line capacities.
EDGE_TEXTS = {
    "empty": b"",
    "no line end": b"the first line\r\nthe last line of the text has no end",
    "line of 255": b"x" * 255 + b"\r\nnext\r\n",
    "line over 255": b"a\r\n" + b"the pointer of the compressed file " * 9 + b"\r\nz\r\n",
    "line over 160": b"a\r\n" + b"the phrases of the dictionary " * 6 + b"\r\n",
    "line over 160 plain": b"q" * 200 + b"\r\n",
    "code bytes": bytes(range(249, 255)) * 3 + b"\r\n" + b"\xf9the\xfe\r\n",
    "code bytes at 255": b"y" * 250 + bytes(range(249, 255)) + b"\r\n",
    "code bytes near 160": b"z" * 150 + bytes(range(249, 255)) * 2 + b"\r\n",
    "lone CR": b"one\rtwo\r\n\rthree\r",
    "lone LF": b"one\ntwo\r\n\n\r\nthe end\n",
    "CR CR LF": b"one\r\r\ntwo\r\n",
    "Ctrl-Z inside": b"one\r\ntwo\x1athree\r\nfour\r\n",
    "Ctrl-Z at the end": b"one\r\ntwo\r\n\x1a",
    "Ctrl-Z first": b"\x1aone\r\n",
    "every byte": bytes(b for b in range(256) if b not in (13, 26)) + b"\r\n",
}

TEXTS = {"sample": SAMPLE, **EDGE_TEXTS}

# Bytes of every value but Ctrl-Z, in lines of random length: packed input no packer writes.
_rng = random.Random(2024)
RANDOM_PACKED = b"".join(
    bytes(_rng.choice([b for b in range(256) if b not in (10, 13, 26)]) for _ in range(n)) + b"\r\n"
    for n in [_rng.randrange(0, 300) for _ in range(60)]
)


class Programs:
    """Runs pack or unpack in a scratch folder of its own, as its users do."""

    def __init__(self, pack, unpack, scratch):
        self._paths = {"pack": (pack, "q.q", "w.w"), "unpack": (unpack, "w.w", "e.e")}
        self._scratch = scratch

    def run(self, program, data):
        """The output file and the standard error of program run on data."""
        path, input_name, output_name = self._paths[program]
        folder = Path(tempfile.mkdtemp(dir=self._scratch))
        (folder / input_name).write_bytes(data)
        done = subprocess.run([path], cwd=folder, capture_output=True, timeout=60, check=True)
        return (folder / output_name).read_bytes(), done.stderr.decode("latin-1")


@pytest.fixture
def programs(tmp_path):
    pack, unpack = os.environ.get("PACK_PROGRAM"), os.environ.get("UNPACK_PROGRAM")
    if not pack or not unpack:
        pytest.skip("PACK_PROGRAM and UNPACK_PROGRAM name no programs")
    return Programs(os.path.abspath(pack), os.path.abspath(unpack), tmp_path)
