#!/usr/bin/env python3
"""Packs a tree of documents with packtext on a Dask cluster, one task per file.

    python3 dask_pack_tree.py DOCS                  # DOCS/a/notes.txt -> DOCS/a/notes.txt.w
    python3 dask_pack_tree.py DOCS --out PACKED     # -> PACKED/a/notes.txt.w
    python3 dask_pack_tree.py DOCS --scheduler tcp://host:8786

Every file under DOCS that matches --glob (all files by default) is packed, except those
whose name ends in .w. Without --scheduler the work runs on a cluster of worker processes on
this machine (--workers, one thread each); with it, on the workers of that scheduler, which
may be on many machines: each of them then needs packtext installed and must see DOCS and
the output folder under the same paths (a shared file system), for each task reads its file
and writes its packed file itself.

At the end it tells how much the tree shrank and each file that unpack will not give back
byte for byte (its Counts: exact false), with what its counts tell.

Needs Dask's distributed scheduler (Debian: python3-dask python3-distributed).
"""

import argparse
import os
import sys
from pathlib import Path
from typing import NamedTuple, Optional

import packtext
from dask.distributed import Client, LocalCluster


class PackedFile(NamedTuple):
    path: Path  # relative to the tree's root
    size: int
    packed_size: int
    counts: packtext.Counts


def pack_file(source: str, target: str):
    """The task: packs one file into target; its size, packed size and Counts."""
    text = Path(source).read_bytes()
    packed, counts = packtext.pack_with_counts(text)
    Path(target).parent.mkdir(parents=True, exist_ok=True)
    Path(target).write_bytes(packed)
    return len(text), len(packed), counts


def pack_tree(client: Client, root, out=None, pattern: str = "*") -> list:
    """Packs every file under root that matches pattern, beside it or in the same place
    under out, one task a file on client's workers; a PackedFile for each, by path."""
    root = Path(root).resolve()
    out = Path(out).resolve() if out is not None else root
    sources = sorted(
        path for path in root.rglob(pattern) if path.is_file() and path.suffix != ".w"
    )
    relative = [path.relative_to(root) for path in sources]
    targets = [out / path.parent / (path.name + ".w") for path in relative]
    futures = client.map(
        pack_file, [str(path) for path in sources], [str(path) for path in targets], pure=False
    )
    return [PackedFile(path, *result) for path, result in zip(relative, client.gather(futures))]


def describe(counts: packtext.Counts) -> str:
    """What a file's counts tell of why it will not come back byte for byte."""
    parts = [f"{counts.lines} lines"]
    if counts.cut_lines:
        parts.append(
            f"{counts.cut_lines} cut at 255 bytes, the first line {counts.first_cut_line}"
        )
    if counts.ended_by_ctrl_z:
        parts.append("a Ctrl-Z ends the text")
    if len(parts) == 1:
        parts.append("a line past unpack's 160 bytes, a CR alone or a last line without an end")
    return "; ".join(parts)


def report(results: list) -> str:
    size = sum(result.size for result in results)
    packed = sum(result.packed_size for result in results)
    ratio = f" ({packed / size:.3f} of the size)" if size else ""
    lines = [f"packed {len(results)} files: {size:,} bytes into {packed:,}{ratio}"]
    inexact = [result for result in results if not result.counts.exact]
    if inexact:
        lines.append(f"{len(inexact)} will not come back byte for byte:")
        lines += [f"  {result.path}: {describe(result.counts)}" for result in inexact]
    return "\n".join(lines)


def main(argv: Optional[list] = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", help="the folder of documents")
    parser.add_argument("--out", help="write the packed tree here instead of beside the files")
    parser.add_argument("--glob", default="*", help="which files to pack (default: all)")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument(
        "--workers", type=int, default=os.cpu_count() or 1, help="local worker processes"
    )
    args = parser.parse_args(argv)
    if args.scheduler:
        with Client(args.scheduler) as client:
            results = pack_tree(client, args.root, args.out, args.glob)
    else:
        with LocalCluster(
            n_workers=args.workers, processes=True, threads_per_worker=1,
            dashboard_address=None,
        ) as cluster, Client(cluster) as client:
            results = pack_tree(client, args.root, args.out, args.glob)
    print(report(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
