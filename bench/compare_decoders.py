#!/usr/bin/env python3
"""unpack_text in memory beside lz4's decoder, in interleaved rounds.

Usage: bench/compare_decoders.py [--rounds N] [--build DIR] FILE

Each round runs `lz4 -b1 -i2 FILE`, whose last decompression speed is lz4's decoder on the
text, then `line_bench --benchmark_filter=^text/unpack$`, which restores the packed text, 256
KiB at a time as the programs take it. Both speeds are of the same statistic: lz4 reports the
fastest of its timed loops, about a second each, and line_bench runs three repetitions of
about 0.7 s of which the fastest is taken; both count the bytes of the whole file. The two run
seconds apart, so a drift of the machine touches both alike; the script prints each round's
speeds in MB/s of text and their ratio, then the median of the ratios and of each speed.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys


def lz4_decode_mb_s(text):
    run = subprocess.run(["lz4", "-b1", "-i2", text], capture_output=True, text=True, check=True)
    speeds = re.findall(r",\s*([\d.]+) MB/s", run.stdout + run.stderr)
    if not speeds:
        sys.exit("lz4 -b1 printed no decompression speed")
    return float(speeds[-1])


def unpack_text_mb_s(line_bench, text):
    env = dict(os.environ, LINE_BENCH_TEXT=text)
    run = subprocess.run(
        [line_bench, "--benchmark_filter=^text/unpack$", "--benchmark_min_time=0.7",
         "--benchmark_repetitions=3"],
        env=env, capture_output=True, text=True, check=True)
    # The repetitions' own lines, not the aggregates after them (text/unpack_mean, ...).
    found = re.findall(r"^text/unpack .*bytes_per_second=([\d.]+)([kMG])/s", run.stdout,
                       re.MULTILINE)
    if not found:
        sys.exit("line_bench printed no speed for text/unpack")
    scale = {"k": 2**10, "M": 2**20, "G": 2**30}
    return max(float(speed) * scale[unit] for speed, unit in found) / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--build", default="build/gcc")
    parser.add_argument("text")
    args = parser.parse_args()
    line_bench = os.path.join(args.build, "line_bench")
    lz4_speeds, unpack_speeds, ratios = [], [], []
    print("| round | lz4 -b1 decoder MB/s | text/unpack MB/s | ratio |")
    print("|--:|--:|--:|--:|")
    for n in range(1, args.rounds + 1):
        lz4 = lz4_decode_mb_s(args.text)
        unpack = unpack_text_mb_s(line_bench, args.text)
        lz4_speeds.append(lz4)
        unpack_speeds.append(unpack)
        ratios.append(unpack / lz4)
        print(f"| {n} | {lz4:.0f} | {unpack:.0f} | {unpack / lz4:.2f} |", flush=True)
    print(f"\nmedians: lz4 -b1 {statistics.median(lz4_speeds):.0f} MB/s, text/unpack "
          f"{statistics.median(unpack_speeds):.0f} MB/s, ratio per round "
          f"{statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
