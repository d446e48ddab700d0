#!/usr/bin/env bash
# Times packtext as a command beside zstd, lz4, gzip and the pack and unpack programs, on many
# files and on one large file, checks that its outputs are the right bytes, and prints
# Markdown tables.
#
# Usage: bench/compare_command.sh [--runs N] [--build DIR] [--scratch DIR] [--part P] [--install]
#
#   --runs N       timed rounds (default 11), after one warm-up round; each round runs every
#                  command once, in turn, in the reverse order every other round
#   --build DIR    folder with the built packtext, pack and unpack (default: build/gcc)
#   --scratch DIR  where the outputs are written, in a new folder removed at the end
#                  (default: $TMPDIR or /tmp); its file system is part of what is timed
#   --part P       files: only the many files; large: only the large file (default: both)
#   --install      install the Debian packages that are missing (gzip, zstd, lz4, python3,
#                  linux-doc-6.1) with apt-get, as root
#
# The texts, built once and cached in DIR/bench: the 3,183 Documentation/**/*.rst.gz of
# linux-doc-6.1 decompressed into a tree (tree/, LF as they come), which is copied into the
# scratch folder; and 43 copies of the corpus of compare_programs.sh (corpus-43.txt, about
# 1.07 GB, CR LF), which is read where it is.
set -euo pipefail

bench_name=compare_command.sh
die() { echo "$bench_name: $*" >&2; exit 1; }
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bench_dir/common.sh"

runs=11 build_dir="$bench_dir/../build/gcc" scratch_parent=${TMPDIR:-/tmp} part=both install=0
while (($#)); do
    case "$1" in
        --runs) runs=${2:-}; shift 2 || die "--runs needs a number" ;;
        --build) build_dir=${2:-}; shift 2 || die "--build needs a folder" ;;
        --scratch) scratch_parent=${2:-}; shift 2 || die "--scratch needs a folder" ;;
        --part) part=${2:-}; shift 2 || die "--part needs files or large" ;;
        --install) install=1; shift ;;
        -h|--help) sed -n '6,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument: $1 (try --help)" ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive whole number, not '$runs'"
[[ "$part" =~ ^(files|large|both)$ ]] || die "--part wants files, large or both, not '$part'"
[[ -d "$scratch_parent" ]] || die "no such folder: $scratch_parent"
build_dir=$(cd "$build_dir" 2>/dev/null && pwd) || die "build folder not found (build first: cmake --preset gcc && cmake --build --preset gcc)"
for prog in packtext pack unpack; do
    [[ -x "$build_dir/$prog" ]] || die "$build_dir/$prog is missing (build first: cmake --preset gcc && cmake --build --preset gcc)"
done

cache=$build_dir/bench
missing=()
for tool in gzip zstd lz4 python3; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[[ (-s "$cache/corpus-43.txt" && -d "$cache/tree") || -d "$doc_root" ]] || missing+=(linux-doc-6.1)
get_packages "$install" "${missing[@]}"
make_tree "$cache/tree"
make_corpus "$cache/corpus.txt"
make_copies "$cache/corpus-43.txt" 43 "$cache/corpus.txt"

scratch=$(mktemp -d "$scratch_parent/compare_command.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build_timer "$scratch"
[[ -n "$timer" ]] || die "need a C compiler (cc) to build bench/process_timer.c"

python3 -u "$bench_dir/compare_command.py" "$build_dir" "$cache/tree" "$cache/corpus-43.txt" \
    "$scratch" "$runs" "$part" "$timer"
