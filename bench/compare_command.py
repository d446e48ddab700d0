"""Times packtext beside zstd, lz4, gzip, pack and unpack; prints Markdown tables.

Run by compare_command.sh, which builds the texts and the timer:
    compare_command.py BUILD_DIR TREE BIG SCRATCH RUNS PART TIMER
"""
import filecmp
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys

signal.signal(signal.SIGINT, signal.SIG_DFL)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)

build_dir, tree_cache, big, scratch, runs, part, timer = sys.argv[1:]
runs = int(runs)
packtext, pack, unpack = (os.path.join(build_dir, p) for p in ("packtext", "pack", "unpack"))
MB = 1e6


def die(message):
    sys.exit(f"compare_command.sh: {message}")


class Command:
    """One command to time: its argv run in cwd with its standard output to /dev/null, the
    files it writes (removed before each run) and the exit statuses it may end with."""

    def __init__(self, name, argv, cwd=scratch, writes=(), ok=(0,)):
        self.name, self.argv, self.cwd, self.writes, self.ok = name, argv, cwd, writes, ok
        self.times, self.peak_kib = [], 0

    def run(self):
        for path in self.writes:
            if os.path.lexists(path):
                os.unlink(path)
        result = os.path.join(scratch, "result")
        subprocess.run([timer, result] + self.argv, cwd=self.cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(result) as f:
            ns, kib, code = (int(x) for x in f.read().split())
        if code not in self.ok:
            die(f"{' '.join(self.argv[:8])} ... (in {self.cwd}) exited with {code}")
        return ns / 1e9, kib


def rounds(commands, seen=lambda c: None):
    """One warm-up round, after each run of which seen(command) is called, then the timed
    rounds, each in the reverse order of the one before."""
    for c in commands:
        c.run()
        seen(c)
    print(f"Running {runs} round(s) of {len(commands)} commands ...", file=sys.stderr)
    for r in range(runs):
        for c in commands if r % 2 == 0 else commands[::-1]:
            seconds, kib = c.run()
            c.times.append(seconds)
            c.peak_kib = max(c.peak_kib, kib)


def ratio_rows(pairs, by_rate=False):
    """Rows of ratios: of the medians and the median of the ratios within each round. By rate,
    b's time over a's (a's files/s over b's), else a's time over b's."""
    rows = []
    for a, b, goal in pairs:
        x, y = (b, a) if by_rate else (a, b)
        of_medians = statistics.median(x.times) / statistics.median(y.times)
        per_round = statistics.median(p / q for p, q in zip(x.times, y.times))
        met = (min if by_rate else max)(of_medians, per_round)
        met = "yes" if (met >= goal if by_rate else met <= goal) else "**no**"
        rows.append(f"| `{a.name}` / `{b.name}` | {of_medians:.2f} | {per_round:.2f} "
                    f"| {'≥' if by_rate else '≤'} {goal} | {met} |")
    return rows


def show_commands(commands, files=()):
    """The exact commands, with $S for the scratch folder, BIG for the large file and FILES
    for the files of the tree."""
    print("\nThe commands:\n")
    for c in commands:
        argv = c.argv[:len(c.argv) - len(files)] + (["FILES"] if files else [])
        line = " ".join(os.path.basename(a) if a in (packtext, pack, unpack) else a
                        for a in argv).replace(big, "BIG").replace(scratch, "$S")
        print(f"- `{c.name}`: `{line}`" + (f" in `{c.cwd.replace(scratch, '$S')}`"
                                          if c.cwd != scratch else ""))


def many_files():
    tree = os.path.join(scratch, "tree")
    shutil.copytree(tree_cache, tree)
    files = sorted(os.path.relpath(os.path.join(d, f), tree)
                   for d, _, names in os.walk(tree) for f in names)
    suffixes = (".w", ".lz4", ".zst", ".gz")
    outputs = [os.path.join(tree, f + s) for f in files for s in suffixes]
    text_bytes = sum(os.path.getsize(os.path.join(tree, f)) for f in files)

    def cmd(name, argv, ok=(0,)):
        return Command(name, argv + files, cwd=tree, writes=outputs, ok=ok)

    lossy = cmd("packtext --lf --allow-loss -q", [packtext, "--lf", "--allow-loss", "-q"], (0, 2))
    commands = [
        lossy,
        cmd("packtext --lf -q", [packtext, "--lf", "-q"], (0, 1)),
        cmd("packtext --lf --allow-loss -q -T1", [packtext, "--lf", "--allow-loss", "-q", "-T1"],
            (0, 2)),
        cmd("lz4 -1 -m -q", ["lz4", "-1", "-m", "-q"]),
        cmd("zstd -1 -q", ["zstd", "-1", "-q"]),
        cmd("gzip -k -1", ["gzip", "-k", "-1"]),
    ]
    written, digests = {}, {}

    def count(c):
        made = [p for p in outputs if os.path.exists(p)]
        written[c.name] = (len(made), sum(os.path.getsize(p) for p in made))
        digest = hashlib.sha256()
        for p in made:
            with open(p, "rb") as f:
                digest.update(p.encode() + b"\0" + f.read())
        digests[c.name] = digest.hexdigest()

    rounds(commands, count)
    if digests[lossy.name] != digests[commands[2].name]:
        die(f"{lossy.name} and {commands[2].name} wrote other bytes")

    print(f"\n### Many files: {len(files):,} files, {text_bytes:,} bytes of text\n")
    print("| command | files written | median s | min–max s | files/s | min–max files/s "
          "| text MB/s | peak RSS MiB | output / input |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|")
    for c in commands:
        t = statistics.median(c.times)
        n, size = written[c.name]
        print(f"| `{c.name} FILES` | {n:,} | {t:.4f} | {min(c.times):.4f}–{max(c.times):.4f} "
              f"| {len(files) / t:,.0f} | {len(files) / max(c.times):,.0f}–"
              f"{len(files) / min(c.times):,.0f} | {text_bytes / MB / t:.1f} "
              f"| {c.peak_kib / 1024:.1f} | {size / text_bytes:.3f} |")
    show_commands(commands, files)
    print(f"\n`{lossy.name}` and `{commands[2].name}` wrote the same files, the same bytes.")
    print("\nFiles/s of the first over the second: of the medians, and the median of the "
          "ratios within each round; met when both reach the goal.\n")
    print("| ratio of files/s | of medians | per round | goal | met |")
    print("|---|--:|--:|--:|---|")
    print("\n".join(ratio_rows([(lossy, commands[3], 1.0), (lossy, commands[4], 1.0),
                                (lossy, commands[5], 1.0)], by_rate=True)))


def same(a, b, what):
    if not filecmp.cmp(a, b, shallow=False):
        die(f"{what}: {a} and {b} differ")
    print(f"- {what}: same bytes")


def large_file():
    text = os.path.getsize(big)
    s = lambda *parts: os.path.join(scratch, *parts)  # noqa: E731
    pt = [packtext, "--crlf", "--allow-loss", "-q"]
    for d in ("pack", "unpack"):
        os.mkdir(s(d))
    os.symlink(big, s("pack", "q.q"))
    os.symlink(s("in.w"), s("unpack", "w.w"))

    # The byte checks, untimed, which also leave the inputs of the unpacking commands.
    print("\n### One large file: the byte checks\n")
    Command("pack", [pack], cwd=s("pack")).run()
    os.replace(s("pack", "w.w"), s("in.w"))
    for n in ("1", "2", "16", "0"):
        Command("", pt + [f"-T{n}", big, "-o", s("check.w")], writes=[s("check.w")], ok=(2,)).run()
        same(s("check.w"), s("in.w"), f"packtext --crlf -T{n} and pack's w.w")
    Command("unpack", [unpack], cwd=s("unpack"), writes=[s("unpack", "e.e")]).run()
    for n in ("1", "2", "16", "0"):
        Command("", pt + ["-d", f"-T{n}", s("in.w"), "-o", s("check.txt")],
                writes=[s("check.txt")], ok=(0, 2)).run()
        same(s("check.txt"), s("unpack", "e.e"), f"packtext -d --crlf -T{n} and unpack's e.e")
    Command("", ["zstd", "-1", "-T0", "-q", big, "-o", s("in.zst")]).run()
    Command("", ["zstd", "-d", "-q", s("in.zst"), "-o", s("check.txt")], writes=[s("check.txt")]).run()
    same(s("check.txt"), big, "zstd -1 -T0, then zstd -d, and the text")
    for f in ("check.w", "check.txt"):
        os.unlink(s(f))

    def group(null):
        def cmd(name, argv, out, ok=(0, 2)):
            if null:
                return Command(name, argv + ["-c"], ok=ok)
            return Command(name, argv + ["-o", s(out)], writes=[s(out)], ok=ok)

        # pack and unpack write a device in records of 128 bytes, as on DOS: only their
        # files make a yardstick.
        def program(name):
            folder = s(name)
            out = os.path.join(folder, "w.w" if name == "pack" else "e.e")
            return [] if null else [Command(name, [os.path.join(build_dir, name)], folder, [out])]

        return program("pack") + [
            cmd("packtext -T1", pt + ["-T1", big], "out.w"),
            cmd("packtext -T0", pt + ["-T0", big], "out.w"),
            cmd("packtext -T16", pt + ["-T16", big], "out.w"),
            cmd("zstd -1 -T0", ["zstd", "-1", "-T0", "-q", big], "out.zst", (0,)),
        ] + ([] if null else [
            # The floor of writing pack's bytes: a plain copy of them, read and written in
            # pieces of packtext's slices' size.
            Command("dd bs=512K", ["dd", f"if={s('in.w')}", f"of={s('out.dd')}", "bs=512K"],
                    writes=[s("out.dd")]),
        ]) + program("unpack") + [
            cmd("packtext -d -T0", pt + ["-d", "-T0", s("in.w")], "out.txt"),
            cmd("zstd -d -T0", ["zstd", "-d", "-T0", "-q", s("in.zst")], "out.zst.txt", (0,)),
        ]

    groups = {"file": group(False), "null": group(True)}
    # A file output is removed before every run, so that at most one is there at a time.
    every_output = [p for c in groups["file"] for p in c.writes]
    for c in groups["file"]:
        c.writes = every_output
    rounds(groups["file"] + groups["null"])

    for where, commands in groups.items():
        print(f"\n### One large file: {text:,} bytes, CR LF; output to "
              + ("/dev/null (`-c`)" if where == "null" else f"files in {scratch}") + "\n")
        print("| command | median s | min–max s | text MB/s | peak RSS MiB |")
        print("|---|--:|--:|--:|--:|")
        for c in commands:
            t = statistics.median(c.times)
            print(f"| `{c.name}` | {t:.4f} | {min(c.times):.4f}–{max(c.times):.4f} "
                  f"| {text / MB / t:,.0f} | {c.peak_kib / 1024:.1f} |")
        show_commands(commands)
        c = {c.name: c for c in commands}
        print("\nTime of the first over the second: of the medians, and the median of the "
              "ratios within each round; met when both are within the goal.\n")
        print("| ratio of times | of medians | per round | goal | met |")
        print("|---|--:|--:|--:|---|")
        pairs = [(c["packtext -T0"], c["zstd -1 -T0"], 1.0),
                 (c["packtext -d -T0"], c["zstd -d -T0"], 0.7)]
        if "pack" in c:
            pairs.append((c["packtext -T1"], c["pack"], 1.05))
        print("\n".join(ratio_rows(pairs)))
        peak = c["packtext -T16"].peak_kib / 1024
        print(f"\nPeak RSS of `packtext -T16`: {peak:.1f} MiB (goal ≤ 64 MiB: "
              f"{'met' if peak <= 64 else '**not met**'}).")


def uptime():
    return ", ".join(f"{x:.2f}" for x in os.getloadavg())


df = subprocess.run(["df", "-T", scratch], capture_output=True, text=True).stdout.split("\n")[1]
print(f"\nScratch folder {scratch}: {df.split()[1]} ({df.split()[0]}); "
      f"{os.cpu_count()} cores; load average at the start {uptime()}; "
      f"{runs} timed round(s) after a warm-up round.")
if part in ("files", "both"):
    many_files()
if part in ("large", "both"):
    large_file()
print(f"\nLoad average at the end: {uptime()}.")
