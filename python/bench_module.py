#!/usr/bin/env python3
"""Speed of packtext.pack and packtext.unpack against the C API they call and against the
Python modules of lz4 and zstd.

    python3 bench_module.py [TEXT] [--runs N] [--library PATH] [--malloc both|keep|default]

TEXT is a large DOS text (default: build/gcc/bench/corpus.txt, which
bench/compare_programs.sh makes). The C API is called through ctypes on --library, a build
of the library (libpacktext.so), or by default on the module's own extension, which holds the
library compiled with the same flags; ctypes lets the GIL go and adds a few microseconds a
call. Its output buffer is allocated once and reused, so its figure is the best a C caller
gets. The peers, where installed (Debian: python3-lz4 python3-zstandard), are
lz4.frame.compress and decompress at their default level, as `lz4 -1`, and zstandard at level
1, as `zstd -1`, each decompressing what it compressed; every call of the module and of the
peers makes a new bytes object.

Every round runs each call once, in turn, so that a drift of the machine touches all alike.
Prints for each the best and median of N rounds in MB (10^6 bytes) of text a second, then the
module's speed as a share of each other's (higher: the module is faster), of the best times,
of the medians and the median of the ratios within each round.

A call that writes tens of MB into a new bytes object is also a test of the allocator:
memory that glibc gives back to the kernel comes again as fresh pages, whose first writes can
cost as much as the codec. So the rounds are run twice, each in a process of its own: with
glibc's defaults, and with glibc keeping freed memory for reuse
(GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=17179869184,
its largest mmap threshold, 32 MiB, and a trim threshold of 16 GiB), where the comparison is
of the codecs. --malloc keep or default runs one of them alone, in this process.
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import time

KEEP_FREED = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=17179869184"


def times(functions, runs):
    """Seconds of each run of each function, the functions taking turns."""
    result = [[] for _ in functions]
    for _ in range(runs):
        for function, seconds in zip(functions, result):
            start = time.perf_counter()
            function()
            seconds.append(time.perf_counter() - start)
    return result


def c_api(library_path):
    library = ctypes.CDLL(library_path)
    size_t, p_size_t = ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)
    for direction in ("pack", "unpack"):
        bound = getattr(library, f"packtext_{direction}_bound")
        bound.argtypes, bound.restype = [size_t], size_t
        whole = getattr(library, f"packtext_{direction}")
        whole.argtypes = [
            ctypes.c_char_p, size_t, ctypes.c_void_p, size_t, p_size_t, ctypes.c_void_p
        ]
        whole.restype = ctypes.c_int
    return library


def c_caller(library, direction, data):
    """A call of packtext_pack or packtext_unpack on data into a buffer made once, and what
    gives its result."""
    bound = getattr(library, f"packtext_{direction}_bound")(len(data))
    whole = getattr(library, f"packtext_{direction}")
    dst = ctypes.create_string_buffer(bound)
    written = ctypes.c_size_t()

    def call():
        status = whole(data, len(data), dst, bound, ctypes.byref(written), None)
        assert status == 0, status

    def result():
        return ctypes.string_at(dst, written.value)

    return call, result


def peers(text):
    """For each direction, (name, call, its output's check) of the peers installed."""
    found = {"pack": [], "unpack": []}
    try:
        import lz4.frame
    except ImportError:
        print("lz4 is not installed (Debian: python3-lz4): left out")
    else:
        lz4_frame = lz4.frame.compress(text)
        assert lz4.frame.decompress(lz4_frame) == text
        found["pack"].append(("lz4.frame.compress", lambda: lz4.frame.compress(text)))
        found["unpack"].append(("lz4.frame.decompress", lambda: lz4.frame.decompress(lz4_frame)))
    try:
        import zstandard
    except ImportError:
        print("zstandard is not installed (Debian: python3-zstandard): left out")
    else:
        compressor = zstandard.ZstdCompressor(level=1)
        decompressor = zstandard.ZstdDecompressor()
        zstd_frame = compressor.compress(text)
        assert decompressor.decompress(zstd_frame) == text
        found["pack"].append(("zstandard.compress -1", lambda: compressor.compress(text)))
        found["unpack"].append(
            ("zstandard.decompress", lambda: decompressor.decompress(zstd_frame))
        )
    return found


def ratios(module, other):
    """The module's speed as a share of other's: of the best, of the medians, and the median
    of the rounds' own ratios."""
    return (
        min(other) / min(module),
        statistics.median(other) / statistics.median(module),
        statistics.median(o / m for o, m in zip(other, module)),
    )


def run(args):
    import packtext
    import packtext._packtext

    library_path = args.library or packtext._packtext.__file__
    with open(args.text, "rb") as f:
        text = f.read()
    # The corpus has lines past the capacities: its bytes as they are.
    packed = packtext.pack(text, exact=False)
    library = c_api(library_path)
    others = peers(text)
    mb = len(text) / 1e6
    print(f"{args.text}: {len(text):,} bytes, packed {len(packed):,}; {args.runs} rounds")
    print(f"C API through ctypes on {library_path}")
    print(f"{'':24} {'best s':>8} {'MB/s':>8} {'median s':>9} {'MB/s':>8}")
    for direction, data, function in (
        ("pack", text, lambda: packtext.pack(text, exact=False)),
        ("unpack", packed, lambda: packtext.unpack(packed)),
    ):
        c_call, c_result = c_caller(library, direction, data)
        c_call()
        assert c_result() == function()
        calls = [(f"packtext.{direction}", function), (f"C API {direction}", c_call)]
        calls += others[direction]
        measured = times([call for _, call in calls], args.runs)
        for (name, _), seconds in zip(calls, measured):
            best, median = min(seconds), statistics.median(seconds)
            print(f"{name:24} {best:8.4f} {mb / best:8.1f} {median:9.4f} {mb / median:8.1f}")
        for (name, _), seconds in zip(calls[1:], measured[1:]):
            best, median, rounds = ratios(measured[0], seconds)
            print(
                f"  packtext.{direction} / {name}: {best:.3f} best, {median:.3f} median, "
                f"{rounds:.3f} median of the rounds"
            )


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("text", nargs="?", default="build/gcc/bench/corpus.txt")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--library", help="a libpacktext.so (default: the module's own)")
    parser.add_argument("--malloc", choices=["both", "keep", "default"], default="both")
    args = parser.parse_args()
    if args.malloc != "both":
        run(args)
        return
    for way, tunables in (("default", None), ("keep", KEEP_FREED)):
        env = dict(os.environ)
        env.pop("GLIBC_TUNABLES", None)
        if tunables:
            env["GLIBC_TUNABLES"] = tunables
        said = f"keeping freed memory: GLIBC_TUNABLES={tunables}" if tunables else "defaults"
        print(f"== glibc {said}")
        sys.stdout.flush()
        command = [sys.executable, __file__, args.text, "--runs", str(args.runs), "--malloc", way]
        if args.library:
            command += ["--library", args.library]
        subprocess.run(command, env=env, check=True)


if __name__ == "__main__":
    main()
