"""examples/dask_pack_tree.py on a cluster of two worker processes on this machine."""

import sys
from pathlib import Path

import pytest
from conftest import SAMPLE

import packtext

distributed = pytest.importorskip("dask.distributed")

# Debian's Dask starts Tornado's loop in a way Tornado has since deprecated.
pytestmark = pytest.mark.filterwarnings("ignore::DeprecationWarning:tornado")

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"

TREE = {
    "a.txt": SAMPLE,
    "empty.txt": b"",
    "sub/long lines.txt": b"short\r\n" + b"the pointer of the compressed file " * 9 + b"\r\n",
    "sub/deeper/no end.txt": b"one\r\nthe last line has no end",
    "sub/deeper/ctrl-z.txt": b"one\r\n\x1a",
}
INEXACT = ["sub/deeper/ctrl-z.txt", "sub/deeper/no end.txt", "sub/long lines.txt"]
# The same texts with LF line ends, as Unix keeps them.
LF_TREE = {name: text.replace(b"\r\n", b"\n") for name, text in TREE.items()}


@pytest.fixture(scope="module")
def example(tmp_path_factory):
    # The workers import the example by name, as the test does, from the same folder.
    sys.path.insert(0, str(EXAMPLES))
    mp = pytest.MonkeyPatch()
    mp.setenv("PYTHONPATH", str(EXAMPLES), prepend=":")
    import dask_pack_tree

    yield dask_pack_tree
    mp.undo()
    sys.path.remove(str(EXAMPLES))


@pytest.fixture(scope="module")
def cluster(example):
    with distributed.LocalCluster(
        n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
        dashboard_address=None,
    ) as cluster:
        yield cluster


@pytest.fixture
def client(cluster):
    with distributed.Client(cluster) as client:
        yield client


@pytest.fixture
def tree(tmp_path):
    root = tmp_path / "docs"
    for name, text in TREE.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_bytes(text)
    return root


def test_files_are_packed_beside_themselves_with_their_counts(example, client, tree):
    results = example.pack_tree(client, tree, allow_loss=True)
    assert [str(result.path) for result in results] == sorted(TREE)
    for result in results:
        packed, counts = packtext.pack_with_counts(TREE[str(result.path)])
        assert (tree / (str(result.path) + ".w")).read_bytes() == packed
        assert (result.size, result.packed_size, result.counts) == (
            len(TREE[str(result.path)]), len(packed), counts
        )
    # A second run packs the files again, not their packed forms.
    assert len(example.pack_tree(client, tree)) == len(TREE)


def test_a_mirrored_tree_and_the_report(example, cluster, tree, tmp_path, capsys):
    out = tmp_path / "packed"
    arguments = [str(tree), "--out", str(out), "--scheduler", cluster.scheduler_address]
    # The files that would not come back are listed and not written.
    assert example.main(arguments) == 1
    written = sorted(name + ".w" for name in TREE if name not in INEXACT)
    assert sorted(str(p.relative_to(out)) for p in out.rglob("*.w")) == written
    assert not list(tree.rglob("*.w"))
    report = capsys.readouterr().out
    assert f"packed {len(TREE) - len(INEXACT)} files" in report
    told = [line.split(":")[0].strip() for line in report.splitlines() if line.startswith("  ")]
    assert told == INEXACT
    assert "3 files would not come back byte for byte, and were not written:" in report
    assert "1 line did not fit in 255 bytes and was cut: line 2 of long lines.txt." in report
    # With --allow-loss they are written, and the status says so.
    assert example.main(arguments + ["--allow-loss"]) == 2
    for name, text in TREE.items():
        assert (out / (name + ".w")).read_bytes() == packtext.pack(text, exact=False)
    assert "and were packed all the same:" in capsys.readouterr().out


def test_a_tree_of_lf_texts(example, cluster, tmp_path, capsys):
    root = tmp_path / "unix docs"
    for name, text in LF_TREE.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_bytes(text)
    arguments = [str(root), "--scheduler", cluster.scheduler_address]
    # Read with CR LF line ends, an LF text is one long line: told, with the fix.
    assert example.main(arguments) == 1
    assert "seem to have LF line ends: give --lf" in capsys.readouterr().out
    assert example.main(arguments + ["--lf"]) == 1
    report = capsys.readouterr().out
    assert "LF line ends" not in report
    assert [line.split(":")[0].strip() for line in report.splitlines()
            if line.startswith("  ")] == INEXACT
    assert (root / "a.txt.w").read_bytes() == packtext.pack(SAMPLE)
    assert "packed 2 files:" in report
