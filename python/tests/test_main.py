"""python -m packtext, run as its users run it: sys.executable -m packtext in a folder of its
own, its files, standard output, standard error and exit status looked at afterwards."""

import errno
import os
import signal
import subprocess
import sys
import time
from pathlib import Path
from typing import NamedTuple

import pytest
from conftest import SAMPLE

import packtext

# The folder the package is imported from, for the runs in other folders (PYTHONPATH may be
# relative to the tests' folder).
PACKAGE_PATH = str(Path(packtext.__file__).resolve().parents[1])
HOST_LF = os.name != "nt"

DOS = SAMPLE  # CR LF line ends
UNIX = SAMPLE.replace(b"\r\n", b"\n")
PACKED = packtext.pack(UNIX, lf=True)
LONG = b"short\n" + b"the pointer of the compressed file " * 9 + b"\n"  # a line over 255 bytes
LONG_PACKED = packtext.pack(LONG, lf=True, exact=False)


def environment():
    paths = [PACKAGE_PATH] + os.environ.get("PYTHONPATH", "").split(os.pathsep)
    return dict(os.environ, PYTHONPATH=os.pathsep.join(path for path in paths if path))


def run(folder, *args, stdin=b""):
    """The finished run of python -m packtext with args in folder."""
    return subprocess.run(
        [sys.executable, "-m", "packtext", *args], cwd=folder, env=environment(), input=stdin,
        capture_output=True, timeout=120,
    )


def start(folder, *args, **popen):
    """The run of python -m packtext with args in folder, under way."""
    return subprocess.Popen(
        [sys.executable, "-m", "packtext", *args], cwd=folder, env=environment(), **popen
    )


def folder_files(folder):
    """Each file in folder and below, by its name in folder, with its bytes."""
    return {
        path.relative_to(folder).as_posix(): path.read_bytes()
        for path in folder.rglob("*")
        if path.is_file()
    }


def notes_words(text, name):
    """What the command says of a text packed with LF line ends that would not come back byte
    for byte: the library's notes, each kind of loss in its own line."""
    _, _, notes = packtext.pack_with_notes(text, lf=True, name=name)
    losses = packtext.Notes._fields[:5]
    return [f"packtext: {note.words}" for kind, note in notes.told() if kind in losses]


class Case(NamedTuple):
    args: list
    files: dict  # the folder before the run
    status: int
    made: dict = {}  # the files the run adds or changes; all others stay as they were
    said: list = []  # standard error, line by line
    stdout: bytes = b""
    stdin: bytes = b""


LOSSY_SAID = notes_words(LONG, "long.txt") + [
    "packtext: long.txt is not packed, as it would not come back byte for byte; --allow-loss "
    "packs it all the same"
]

CASES = {
    "pack a file": Case(["--lf", "notes.txt"], {"notes.txt": UNIX}, 0, {"notes.txt.w": PACKED}),
    "unpack it back": Case(
        ["-d", "--lf", "notes.txt.w"], {"notes.txt.w": PACKED}, 0, {"notes.txt": UNIX}
    ),
    "unpack with CR LF": Case(
        ["-d", "--crlf", "notes.txt.w"], {"notes.txt.w": PACKED}, 0, {"notes.txt": DOS}
    ),
    "-c": Case(["-c", "--lf", "notes.txt"], {"notes.txt": UNIX}, 0, stdout=PACKED),
    "-dc": Case(["-dc", "--lf", "notes.txt.w"], {"notes.txt.w": PACKED}, 0, stdout=UNIX),
    "standard input": Case(["--lf"], {}, 0, stdout=PACKED, stdin=UNIX),
    "-": Case(["--lf", "-"], {}, 0, stdout=PACKED, stdin=UNIX),
    "-d standard input": Case(["-d", "--lf"], {}, 0, stdout=UNIX, stdin=PACKED),
    "--crlf": Case(["--crlf", "dos.txt"], {"dos.txt": DOS}, 0, {"dos.txt.w": PACKED}),
    "the host's line ends": Case(
        ["notes.txt"], {"notes.txt": UNIX if HOST_LF else DOS}, 0, {"notes.txt.w": PACKED}
    ),
    "--lf refuses a CR LF text": Case(
        ["--lf", "dos.txt"], {"dos.txt": DOS}, 1,
        said=notes_words(DOS, "dos.txt") + [
            "packtext: dos.txt has CR LF or CR line ends; --crlf keeps CR LF",
            "packtext: dos.txt is not packed, as it would not come back byte for byte; "
            "--allow-loss packs it all the same",
        ],
    ),
    "a lossy file is refused": Case(["--lf", "long.txt"], {"long.txt": LONG}, 1, said=LOSSY_SAID),
    "--allow-loss": Case(
        ["--lf", "--allow-loss", "long.txt"], {"long.txt": LONG}, 2, {"long.txt.w": LONG_PACKED},
        said=notes_words(LONG, "long.txt"),
    ),
    "a lossy text to standard output": Case(
        ["--lf"], {}, 1, stdin=LONG, stdout=LONG_PACKED,
        said=notes_words(LONG, "standard input") + [
            "packtext: standard input will not come back byte for byte; --allow-loss accepts that"
        ],
    ),
    "an existing output is kept": Case(
        ["--lf", "notes.txt"], {"notes.txt": UNIX, "notes.txt.w": b"old"}, 1,
        said=["packtext: notes.txt.w already exists; -f overwrites it"],
    ),
    "-f overwrites it": Case(
        ["--lf", "-f", "notes.txt"], {"notes.txt": UNIX, "notes.txt.w": b"old"}, 0,
        {"notes.txt.w": PACKED},
    ),
    "-d wants a name in .w": Case(
        ["-d", "notes.txt"], {"notes.txt": PACKED}, 1,
        said=["packtext: notes.txt does not end in .w; -c writes it to standard output"],
    ),
    "a name in .w is packed with -f only": Case(
        ["--lf", "notes.w"], {"notes.w": UNIX}, 2,
        said=["packtext: notes.w already ends in .w; -f packs it all the same"],
    ),
    "-f packs it all the same": Case(
        ["--lf", "-f", "notes.w"], {"notes.w": UNIX}, 0, {"notes.w.w": PACKED}
    ),
    "a folder is left alone": Case(
        ["sub"], {"sub/notes.txt": UNIX}, 2, said=["packtext: sub is a folder"]
    ),
    "several files, one failing": Case(
        ["--lf", "a.txt", "long.txt", "b.txt"],
        {"a.txt": UNIX, "long.txt": LONG, "b.txt": UNIX}, 1,
        {"a.txt.w": PACKED, "b.txt.w": PACKED}, said=LOSSY_SAID,
    ),
    "several files, one missing": Case(
        ["--lf", "a.txt", "gone.txt", "b.txt"], {"a.txt": UNIX, "b.txt": UNIX}, 1,
        {"a.txt.w": PACKED, "b.txt.w": PACKED},
        said=[f"packtext: gone.txt: {os.strerror(errno.ENOENT)}"],
    ),
    "several files to standard output": Case(
        ["-c", "--lf", "a.txt", "long.txt", "b.txt"],
        {"a.txt": UNIX, "long.txt": LONG, "b.txt": UNIX}, 1,
        stdout=PACKED + LONG_PACKED + PACKED,
        said=notes_words(LONG, "long.txt") + [
            "packtext: long.txt will not come back byte for byte; --allow-loss accepts that"
        ],
    ),
    "a wrong option": Case(
        ["--bogus"], {}, 1,
        said=[
            "packtext: unrecognized arguments: --bogus",
            "packtext: python -m packtext --help lists the options",
        ],
    ),
}


@pytest.mark.parametrize("name", CASES)
def test_case(tmp_path, name):
    case = CASES[name]
    for file_name, data in case.files.items():
        (tmp_path / file_name).parent.mkdir(exist_ok=True)
        (tmp_path / file_name).write_bytes(data)
    done = run(tmp_path, *case.args, stdin=case.stdin)
    assert done.stderr.decode().splitlines() == case.said
    assert done.returncode == case.status
    assert done.stdout == case.stdout
    # No other file, and no hidden new file left behind.
    assert folder_files(tmp_path) == {**case.files, **case.made}


def test_help(tmp_path):
    done = run(tmp_path, "-h")
    assert done.returncode == 0
    assert done.stdout.startswith(b"usage: python -m packtext")
    assert b"--allow-loss" in done.stdout


def test_the_output_keeps_the_mode_and_time_of_the_input(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_bytes(UNIX)
    text.chmod(0o640)
    os.utime(text, ns=(1_000_000_000_123_456_789, 1_000_000_000_987_654_321))
    assert run(tmp_path, "--lf", "notes.txt").returncode == 0
    packed = os.stat(tmp_path / "notes.txt.w")
    assert packed.st_mtime_ns == os.stat(text).st_mtime_ns
    if os.name != "nt":
        assert packed.st_mode & 0o777 == 0o640


# The pack program reads CR LF text; --crlf gives its bytes for that text, and --lf for the
# same text with LF line ends.
PROGRAM_TEXTS = {
    "sample": (DOS, []),
    "empty": (b"", []),
    "blank lines": (b"\r\n\r\nthe third line\r\n\r\n", []),
    "a line over 255 bytes": (LONG.replace(b"\n", b"\r\n"), ["--allow-loss"]),
    "no line end": (b"the first line\r\nthe last line", ["--allow-loss"]),
}


@pytest.mark.parametrize("name", PROGRAM_TEXTS)
def test_line_ends_give_what_the_pack_program_writes(programs, tmp_path, name):
    text, more = PROGRAM_TEXTS[name]
    expected, _ = programs.run("pack", text)
    crlf = run(tmp_path, "--crlf", *more, stdin=text)
    lf = run(tmp_path, "--lf", *more, stdin=text.replace(b"\r\n", b"\n"))
    assert crlf.stdout == expected
    assert lf.stdout == expected
    assert crlf.returncode == lf.returncode == (2 if more else 0)


@pytest.mark.skipif(os.name == "nt", reason="a terminal of the test's own, through pty")
def test_packed_data_goes_to_no_terminal(tmp_path):
    import pty

    leader, follower = pty.openpty()
    try:
        done = start(tmp_path, "--lf", stdin=subprocess.DEVNULL, stdout=follower,
                     stderr=subprocess.PIPE)
        _, said = done.communicate(timeout=60)
    finally:
        os.close(follower)
        os.close(leader)
    assert done.returncode == 1
    assert said.decode().splitlines() == [
        "packtext: will not write packed data to a terminal; -f writes it, or send it to a "
        "file: packtext < FILE > FILE.w"
    ]


@pytest.mark.skipif(os.name == "nt", reason="a named pipe, with mkfifo")
def test_ctrl_c_leaves_no_new_file(tmp_path):
    os.mkfifo(tmp_path / "notes.txt")
    busy = start(tmp_path, "--lf", "notes.txt", stderr=subprocess.PIPE)
    with open(tmp_path / "notes.txt", "wb") as feed:
        feed.write(UNIX)
        feed.flush()
        # The new file is made; the run waits for the rest of the text.
        deadline = time.monotonic() + 60
        while len(os.listdir(tmp_path)) < 2 and time.monotonic() < deadline:
            time.sleep(0.01)
        assert sorted(os.listdir(tmp_path)) == ["." + "notes.txt.w." + str(busy.pid), "notes.txt"]
        # A signal that lands after the run's last look for signals and before its read of the
        # pipe blocks is seen only when the read returns: that one is sent again.
        for _ in range(12):
            busy.send_signal(signal.SIGINT)
            try:
                busy.communicate(timeout=5)
                break
            except subprocess.TimeoutExpired:
                pass
    assert busy.returncode == 130
    assert os.listdir(tmp_path) == ["notes.txt"]


@pytest.mark.skipif(not os.path.exists("/proc/self/status"), reason="VmHWM, Linux's peak memory")
def test_a_large_file_streams_in_constant_memory(tmp_path):
    big = tmp_path / "big.txt"
    with open(big, "wb") as f:
        for _ in range(48):
            f.write(UNIX * 200)  # 1 MB
    # The run's peak resident memory, VmHWM: that of its own image, unlike ru_maxrss, which
    # holds that of the test's process that forked it.
    measure = (
        "import runpy, sys\n"
        "sys.argv = ['packtext'] + sys.argv[1:]\n"
        "try:\n"
        "    runpy.run_module('packtext', run_name='__main__')\n"
        "finally:\n"
        "    peak = [line for line in open('/proc/self/status') if line.startswith('VmHWM:')]\n"
        "    print(peak[0].split()[1], file=sys.stderr)\n"
    )
    done = subprocess.run(
        [sys.executable, "-c", measure, "--lf", "big.txt"], cwd=tmp_path, env=environment(),
        capture_output=True, timeout=300,
    )
    assert done.returncode == 0, done.stderr
    peak_bytes = int(done.stderr.split()[-1]) * 1024
    assert peak_bytes < big.stat().st_size // 2
    back = run(tmp_path, "-dc", "--lf", "big.txt.w")
    assert back.returncode == 0
    assert back.stdout == big.read_bytes()
