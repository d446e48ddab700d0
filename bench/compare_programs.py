"""Times pack and unpack against gzip, zstd, lz4 and cat on one text; prints Markdown tables.

Run by compare_programs.sh, which checks the tools, builds the corpus and the timer:
    compare_programs.py CORPUS CORPUS_NAME BUILD_DIR SCRATCH RUNS SIZES TIMER
TIMER is process_timer built from process_timer.c, or "" to measure through GNU time.
"""
import filecmp
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

# Die quietly on Ctrl-C or a closed pipe; the shell's EXIT trap removes the scratch folder.
signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)

corpus, corpus_name, build_dir, scratch, runs, sizes, timer = sys.argv[1:]
runs = int(runs)
sizes = sizes == "1"
pack = os.path.join(build_dir, "pack")
unpack = os.path.join(build_dir, "unpack")


def place(src, dst):
    """Put src at dst, by a hard link where the file system allows it."""
    try:
        os.link(src, dst)
    except OSError:
        shutil.copyfile(src, dst)


result = os.path.join(scratch, "result")


def run(argv, cwd, stdout=None, remove=()):
    """Run argv as one process; return (wall seconds, peak RSS KiB)."""
    for path in remove:
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
    if timer:
        wrapped = [timer, result] + argv
    else:
        wrapped = ["/usr/bin/time", "-f", "0 %M %x", "-o", result] + argv
    out = open(stdout, "wb") if stdout else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        # The programs' notices of cut lines are not part of the table.
        rc = subprocess.call(wrapped, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                             stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
    finally:
        if stdout:
            out.close()
    if rc != 0 and not os.path.exists(result):
        sys.exit(f"compare_programs.sh: could not run {' '.join(argv)} (in {cwd})")
    with open(result) as f:
        fields = f.read().split()
    os.unlink(result)
    ns, kib, code = int(fields[-3]), int(fields[-2]), int(fields[-1])
    if code != 0:
        sys.exit(f"compare_programs.sh: {' '.join(argv)} (in {cwd}) exited with {code}")
    return (ns / 1e9 if timer else wall), kib


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


# Folders: pack reads q.q and writes w.w in its own folder, unpack reads a fixed copy of
# w.w in another, so every decompressor reads the same bytes in every round.
pack_dir = os.path.join(scratch, "pack")
unpack_dir = os.path.join(scratch, "unpack")
other_dir = os.path.join(scratch, "other")
fifo_dir = os.path.join(scratch, "fifo")
for d in (pack_dir, unpack_dir, other_dir, fifo_dir):
    os.mkdir(d)
# pack through FIFOs: q.q fed by one cat, w.w drained into a file by another.
os.mkfifo(os.path.join(fifo_dir, "q.q"))
os.mkfifo(os.path.join(fifo_dir, "w.w"))
fifo_script = 'cat "$1" > q.q & cat w.w > out & "$2"; s=$?; wait; exit $s'
q = os.path.join(pack_dir, "q.q")
place(corpus, q)
corpus_size = os.path.getsize(corpus)
with open(corpus, "rb") as f:
    data = f.read()
line_count = data.count(b"\n")
if data and not data.endswith(b"\n"):
    line_count += 1


def p(*parts):
    return os.path.join(other_dir, *parts)


# Compressors: name, argv, cwd, stdout file or None, file written (they all read q.q).
compressors = [
    ("pack", [pack], pack_dir, None, os.path.join(pack_dir, "w.w")),
    ("gzip -1", ["gzip", "-1", "-c", q], other_dir, p("out.1.gz"), p("out.1.gz")),
    ("gzip -6", ["gzip", "-6", "-c", q], other_dir, p("out.6.gz"), p("out.6.gz")),
    ("zstd -1", ["zstd", "-1", "-q", "-c", q], other_dir, p("out.zst"), p("out.zst")),
    ("lz4 -1", ["lz4", "-1", "-q", "-c", q], other_dir, p("out.lz4"), p("out.lz4")),
]
# Decompressors: the same and the file read, a fixed copy of a warm-up round's output.
packed_in = os.path.join(unpack_dir, "w.w")
decompressors = [
    ("unpack", [unpack], unpack_dir, None, os.path.join(unpack_dir, "e.e"), packed_in),
    ("gzip -d", ["gzip", "-d", "-c", p("in.6.gz")], other_dir, p("dec.gz.txt"), p("dec.gz.txt"), p("in.6.gz")),
    ("zstd -d", ["zstd", "-d", "-q", "-c", p("in.zst")], other_dir, p("dec.zst.txt"), p("dec.zst.txt"), p("in.zst")),
    ("lz4 -d", ["lz4", "-d", "-q", "-c", p("in.lz4")], other_dir, p("dec.lz4.txt"), p("dec.lz4.txt"), p("in.lz4")),
]
cat_cmd = ("cat", ["cat", q], other_dir, p("cat.txt"), p("cat.txt"))
fifo_cmd = ("pack (FIFOs)", ["sh", "-c", fifo_script, "sh", q, pack], fifo_dir, None,
            os.path.join(fifo_dir, "out"))
comp_inputs = {"pack": os.path.join(pack_dir, "w.w"), "gzip -6": p("out.6.gz"),
               "zstd -1": p("out.zst"), "lz4 -1": p("out.lz4")}
dec_sources = {"unpack": "pack", "gzip -d": "gzip -6", "zstd -d": "zstd -1", "lz4 -d": "lz4 -1"}

commands = []  # (name, kind, argv, cwd, stdout, written, read)
for name, argv, cwd, out, written in compressors:
    commands.append((name, "compress", argv, cwd, out, written, q))
for name, argv, cwd, out, written, read in decompressors:
    commands.append((name, "decompress", argv, cwd, out, written, read))
name, argv, cwd, out, written = cat_cmd
commands.append((name, "copy", argv, cwd, out, written, q))
name, argv, cwd, out, written = fifo_cmd
commands.append((name, "piped", argv, cwd, out, written, q))


def run_cmd(c):
    name, kind, argv, cwd, out, written, read = c
    return run(argv, cwd, stdout=out, remove=[written])


# Warm-up round: compressors first, so the decompressors' inputs exist.
warm(q)
for c in commands:
    if c[1] == "compress":
        run_cmd(c)
for dec, comp in dec_sources.items():
    read = next(c[6] for c in commands if c[0] == dec)
    shutil.copyfile(comp_inputs[comp], read)
    warm(read)
for c in commands:
    if c[1] != "compress":
        run_cmd(c)
for name in ("gzip -d", "zstd -d", "lz4 -d", "cat"):
    written = next(c[5] for c in commands if c[0] == name)
    if not filecmp.cmp(written, q, shallow=False):
        sys.exit(f"compare_programs.sh: {name} did not give back the text")
if not filecmp.cmp(os.path.join(fifo_dir, "out"), comp_inputs["pack"], shallow=False):
    sys.exit("compare_programs.sh: pack through FIFOs wrote other bytes than pack on files")

times = {c[0]: [] for c in commands}
rss = {c[0]: 0 for c in commands}
print(f"Running {runs} round(s) of {len(commands)} commands ...", file=sys.stderr)
for r in range(runs):
    for c in commands:
        wall, kib = run_cmd(c)
        times[c[0]].append(wall)
        rss[c[0]] = max(rss[c[0]], kib)

out_size = {c[0]: os.path.getsize(c[5]) for c in commands}
in_size = {c[0]: os.path.getsize(c[6]) for c in commands}
med = {n: statistics.median(t) for n, t in times.items()}


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


MB = 1e6
print()
print(f"Corpus: {corpus_name}: {corpus_size:,} bytes ({corpus_size / MB:.1f} MB), "
      f"{line_count:,} lines; {runs} timed run(s) of each command, interleaved, after one "
      f"warm-up run; machine: {os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), "
      f"{cpu_model()}.")
print()
print("| command | median s | min–max s | input MB/s | text MB/s | time / ref | ref "
      "| peak RSS KiB | peak RSS MiB | output bytes | output / input |")
print("|---|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|")
for name, kind, *_ in commands:
    t = med[name]
    ref = "zstd -d" if kind == "decompress" else "zstd -1"
    ratio = f"{out_size[name] / in_size[name]:.3f}" if kind != "decompress" else "—"
    print(f"| `{name}` | {t:.4f} | {min(times[name]):.4f}–{max(times[name]):.4f} "
          f"| {in_size[name] / MB / t:.1f} | {corpus_size / MB / t:.1f} "
          f"| {t / med[ref]:.2f} | `{ref}` | {rss[name]:,} | {rss[name] / 1024:.1f} "
          f"| {out_size[name]:,} | {ratio} |")
print()
print("input MB/s: bytes read by the command (the text for compressors, pack and cat; the "
      "compressed file for decompressors and unpack) per second. text MB/s: the "
      "uncompressed text's size per second, comparable across all rows. time / ref: median "
      "time over the median time of `zstd -1` (compressors, cat) or `zstd -d` "
      "(decompressors). Decompressors read the output of: "
      + ", ".join(f"`{d}` ← `{c}`" for d, c in dec_sources.items()) + ".")

print()
print("Ratios of times, and the targets the project works toward. median: of the median times, "
      "the figure the targets are set on. per round: the median of the ratios within each "
      "round, whose two runs are taken seconds apart, so that the machine's drift over the "
      "rounds cancels. fastest: of the fastest runs.")
print()
print("| ratio | median | per round | fastest | target |")
print("|---|--:|--:|--:|--:|")
for a, b, target in (("pack", "zstd -1", 0.6), ("pack", "lz4 -1", 0.75),
                     ("unpack", "zstd -d", 0.8), ("unpack", "lz4 -d", 0.8),
                     ("pack (FIFOs)", "pack", 1.25)):
    per_round = statistics.median(x / y for x, y in zip(times[a], times[b]))
    print(f"| `{a}` / `{b}` | {med[a] / med[b]:.2f} | {per_round:.2f} "
          f"| {min(times[a]) / min(times[b]):.2f} | ≤ {target} |")

# Round trip: pack drops what does not fit in its line buffers, so e.e may differ.
e = os.path.join(unpack_dir, "e.e")
same = filecmp.cmp(e, q, shallow=False)
long_lines = 0
longest = 0
for line in data.split(b"\r\n"):
    longest = max(longest, len(line))
    if len(line) > 160:
        long_lines += 1
print()
print(f"Round trip: e.e {'equals' if same else 'differs from'} q.q "
      f"(e.e {out_size['unpack']:,} bytes, q.q {corpus_size:,} bytes); "
      f"lines of q.q longer than 160 bytes: {long_lines:,} (longest {longest:,} bytes).")

if sizes:
    print()
    print("Peak memory against input size (one run each, input warm in the page cache):")
    print()
    print("| copies of the text | q.q bytes | pack s | pack peak RSS KiB | w.w bytes "
          "| unpack s | unpack peak RSS KiB |")
    print("|--:|--:|--:|--:|--:|--:|--:|")
    size_dir = os.path.join(scratch, "sizes")
    os.mkdir(size_dir)
    for copies in (1, 4):
        for name in os.listdir(size_dir):
            os.unlink(os.path.join(size_dir, name))
        big = os.path.join(size_dir, "q.q")
        if copies == 1:
            place(corpus, big)
        else:
            with open(big, "wb") as f:
                for _ in range(copies):
                    f.write(data)
        warm(big)
        pt, pk = run([pack], size_dir, remove=[os.path.join(size_dir, "w.w")])
        w = os.path.join(size_dir, "w.w")
        warm(w)
        ut, uk = run([unpack], size_dir, remove=[os.path.join(size_dir, "e.e")])
        print(f"| {copies} | {os.path.getsize(big):,} | {pt:.3f} | {pk:,} "
              f"| {os.path.getsize(w):,} | {ut:.3f} | {uk:,} |")
