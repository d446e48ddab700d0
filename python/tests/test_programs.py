"""The module gives the programs' bytes, and its counts and notes say what the programs'
notices say."""

import re

import pytest
from conftest import RANDOM_PACKED, TEXTS

import packtext


@pytest.mark.parametrize("name", TEXTS)
def test_pack_writes_what_the_program_writes(programs, name):
    expected, _ = programs.run("pack", TEXTS[name])
    assert packtext.pack(TEXTS[name], exact=False) == expected


# Packed texts as pack writes them, and bytes no packer writes: the texts themselves, with
# lines past 160 bytes and lone code bytes, and random bytes.
UNPACK_INPUTS = {
    f"packed {name}": packtext.pack(text, exact=False) for name, text in TEXTS.items()
}
UNPACK_INPUTS.update({f"raw {name}": text for name, text in TEXTS.items()})
UNPACK_INPUTS["random bytes"] = RANDOM_PACKED


@pytest.mark.parametrize("name", UNPACK_INPUTS)
def test_unpack_writes_what_the_program_writes(programs, name):
    expected, _ = programs.run("unpack", UNPACK_INPUTS[name])
    assert packtext.unpack(UNPACK_INPUTS[name]) == expected


def told_cut(notice, capacity, file_name):
    """The count and first line of the cut lines that a notice tells of, or (0, 0)."""
    found = re.search(
        rf"(\d+) lines? did not fit in {capacity} bytes and (?:was|were) cut"
        rf"(?::|; the first is) line (\d+) of {re.escape(file_name)}",
        notice,
    )
    return (int(found[1]), int(found[2])) if found else (0, 0)


@pytest.mark.parametrize("name", TEXTS)
def test_pack_counts_say_what_the_notice_says(programs, name):
    _, notice = programs.run("pack", TEXTS[name])
    _, counts = packtext.pack_with_counts(TEXTS[name])
    assert counts.exact == (notice == ""), notice
    assert (counts.cut_lines, counts.first_cut_line) == told_cut(notice, 255, "q.q")
    assert counts.ended_by_ctrl_z == ("Ctrl-Z" in notice)


@pytest.mark.parametrize("name", UNPACK_INPUTS)
def test_unpack_counts_say_what_the_notice_says(programs, name):
    _, notice = programs.run("unpack", UNPACK_INPUTS[name])
    _, counts = packtext.unpack_with_counts(UNPACK_INPUTS[name])
    assert counts.exact == (notice == ""), notice
    assert (counts.cut_lines, counts.first_cut_line) == told_cut(notice, 160, "w.w")
