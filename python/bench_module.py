#!/usr/bin/env python3
"""Speed of packtext.pack and packtext.unpack against the C API they call.

    python3 bench_module.py [TEXT] [--runs N] [--library PATH]

TEXT is a large DOS text (default: build/gcc/bench/corpus.txt, which
bench/compare_programs.sh makes). The C API is called through ctypes
on --library, a build of the library (libpacktext.so), or by default on the module's own
extension, which holds the library compiled with the same flags; ctypes lets the GIL go and
adds a few microseconds a call. Its output buffer is allocated once and reused, so its figure
is the best a C caller gets; the module allocates a bytes object of the bound for each call
and shrinks it. Prints the best and median of N runs of each, in MB (10^6 bytes) of input a
second, and the module's speed as a share of the C API's; the two take turns, run by run.
"""

import argparse
import ctypes
import statistics
import time

import packtext
import packtext._packtext


def times(functions, runs):
    """Seconds of each run of each function, the functions taking turns so that both see the
    same load of the machine."""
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
    """A call of packtext_pack or packtext_unpack on data into a buffer made once."""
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("text", nargs="?", default="build/gcc/bench/corpus.txt")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--library", default=packtext._packtext.__file__)
    args = parser.parse_args()
    with open(args.text, "rb") as f:
        text = f.read()
    # The corpus has lines past the capacities: its bytes as they are.
    packed = packtext.pack(text, exact=False)
    library = c_api(args.library)
    print(f"{args.text}: {len(text):,} bytes, packed {len(packed):,}; {args.runs} runs each")
    print(f"C API through ctypes on {args.library}")
    print(f"{'':22} {'best s':>8} {'MB/s':>8} {'median s':>9} {'MB/s':>8}")
    for direction, data, function in (
        ("pack", text, lambda data: packtext.pack(data, exact=False)),
        ("unpack", packed, packtext.unpack),
    ):
        c_call, c_result = c_caller(library, direction, data)
        c_call()
        assert c_result() == function(data)
        c_times, py_times = times([c_call, lambda: function(data)], args.runs)
        rows = {f"C API {direction}": c_times, f"packtext.{direction}": py_times}
        for name, measured in rows.items():
            best, median = min(measured), statistics.median(measured)
            mb = len(data) / 1e6
            print(f"{name:22} {best:8.4f} {mb / best:8.1f} {median:9.4f} {mb / median:8.1f}")
        print(
            f"{'  module / C API':22} {min(c_times) / min(py_times):8.3f} best, "
            f"{statistics.median(c_times) / statistics.median(py_times):.3f} median"
        )


if __name__ == "__main__":
    main()
