#!/usr/bin/env python3
"""Packs a tree of documents with packtext on a Dask cluster, one task per file.

    python3 dask_pack_tree.py DOCS                  # DOCS/a/notes.txt -> DOCS/a/notes.txt.w
    python3 dask_pack_tree.py DOCS --out PACKED     # -> PACKED/a/notes.txt.w
    python3 dask_pack_tree.py DOCS --lf             # texts with LF line ends
    python3 dask_pack_tree.py DOCS --scheduler tcp://host:8786

Every file under DOCS that matches --glob (all files by default) is packed, except those
whose name ends in .w. Without --scheduler the work runs on a cluster of worker processes on
this machine (--workers, one thread each); with it, on the workers of that scheduler, which
may be on many machines: each of them then needs packtext installed and must see DOCS and
the output folder under the same paths (a shared file system), for each task reads its file
and writes its packed file itself.

The texts have CR LF line ends (those of DOS and Windows) unless --lf says they have LF line
ends (those of Unix). A file that unpack (with the same line ends) would not give back byte
for byte is not written, unless --allow-loss: at the end the report lists each such file with
its notes, in the words of the programs, says how much the tree shrank, and the status is 1
(2 with --allow-loss, whose packed files were written).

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
    notes: packtext.Notes
    written: bool


def pack_file(source: str, target: str, lf: bool = False, allow_loss: bool = False):
    """The task: packs one file into target, unless it would not come back byte for byte
    and allow_loss is false; its size, packed size, Counts, Notes and whether it was
    written."""
    text = Path(source).read_bytes()
    packed, counts, notes = packtext.pack_with_notes(text, lf=lf, name=Path(source).name)
    written = counts.exact or allow_loss
    if written:
        Path(target).parent.mkdir(parents=True, exist_ok=True)
        Path(target).write_bytes(packed)
    return len(text), len(packed), counts, notes, written


def pack_tree(client: Client, root, out=None, pattern: str = "*", lf: bool = False,
              allow_loss: bool = False) -> list:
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
        pack_file,
        [str(path) for path in sources],
        [str(path) for path in targets],
        lf=lf,
        allow_loss=allow_loss,
        pure=False,
    )
    return [PackedFile(path, *result) for path, result in zip(relative, client.gather(futures))]


def count(n: int, thing: str) -> str:
    """n and the thing, one or many: "1 file", "2 files"."""
    return f"{n:,} {thing}" if n == 1 else f"{n:,} {thing}s"


def report(results: list) -> str:
    packed = [result for result in results if result.written]
    size = sum(result.size for result in packed)
    packed_size = sum(result.packed_size for result in packed)
    ratio = f" ({packed_size / size:.3f} of the size)" if size else ""
    lines = [f"packed {count(len(packed), 'file')}: {count(size, 'byte')} into {packed_size:,}{ratio}"]
    inexact = [result for result in results if not result.counts.exact]
    if inexact:
        how = "were packed all the same" if all(r.written for r in inexact) else "were not written"
        lines.append(f"{count(len(inexact), 'file')} would not come back byte for byte, and {how}:")
        for result in inexact:
            words = " ".join(note.words for kind, note in result.notes.told()
                             if kind in packtext.Notes._fields[:5])
            lines.append(f"  {result.path}: {words}")
        if any(note.lf_in_line.count for note in (r.notes for r in inexact)):
            lines.append("some of them seem to have LF line ends: give --lf")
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
    parser.add_argument("--lf", action="store_true", help="the texts have LF line ends")
    parser.add_argument(
        "--allow-loss",
        action="store_true",
        help="write the packed files of texts that would not come back byte for byte too",
    )
    args = parser.parse_args(argv)
    options = dict(lf=args.lf, allow_loss=args.allow_loss)
    if args.scheduler:
        with Client(args.scheduler) as client:
            results = pack_tree(client, args.root, args.out, args.glob, **options)
    else:
        with LocalCluster(
            n_workers=args.workers, processes=True, threads_per_worker=1,
            dashboard_address=None,
        ) as cluster, Client(cluster) as client:
            results = pack_tree(client, args.root, args.out, args.glob, **options)
    print(report(results))
    if all(result.counts.exact for result in results):
        return 0
    return 2 if args.allow_loss else 1


if __name__ == "__main__":
    sys.exit(main())
