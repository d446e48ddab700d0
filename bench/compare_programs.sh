#!/usr/bin/env bash
# Times pack and unpack against common general-purpose compressors (gzip, zstd, lz4) and
# plain cat on one text, and prints a Markdown table.
#
# Usage: bench/compare_programs.sh [--runs N] [--build DIR] [--sizes] [--install] [FILE]
#
#   --runs N     timed rounds (default 5); each round runs every command once, in turn
#   --build DIR  folder with the built pack and unpack (default: build/gcc in the repo)
#   --sizes      also run pack and unpack once on 1 and 4 copies of the text, to show
#                that their peak memory does not grow with the input
#   --install    install the Debian packages that are missing (gzip, zstd, lz4, python3,
#                linux-doc-6.1) with apt-get, as root; nothing else is installed or upgraded.
#                Without it the script only says what is missing and how to get it.
#   FILE         the text to use, as is (a DOS text file). Without it the standard corpus
#                is used: every Documentation/**/*.rst.gz of Debian's linux-doc-6.1, in
#                C-locale path order, decompressed, concatenated, LF turned into CR LF.
#                It is built once and cached as DIR/bench/corpus.txt.
#
# Every command runs as a whole process, reads a file that is warm in the page cache
# (one untimed warm-up round comes first) and writes a file in a scratch folder.
# process_timer.c, built in the scratch folder, takes the wall time and the peak resident
# memory of each run; compare_programs.py runs the rounds and prints the tables.
# MB = 10^6 bytes, MiB = 2^20 bytes.
set -euo pipefail

die() { echo "compare_programs.sh: $*" >&2; exit 1; }

usage() {
    sed -n '5,17p' "$0" | sed 's/^# \{0,1\}//'
}

bench_name=compare_programs.sh
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(cd "$bench_dir/.." && pwd)
source "$bench_dir/common.sh"

runs=5
build_dir="$repo_root/build/gcc"
sizes=0
install=0
file=""

while (($#)); do
    case "$1" in
        --runs)
            (($# >= 2)) || die "--runs needs a number"
            runs=$2; shift 2 ;;
        --runs=*) runs=${1#--runs=}; shift ;;
        --build)
            (($# >= 2)) || die "--build needs a folder"
            build_dir=$2; shift 2 ;;
        --build=*) build_dir=${1#--build=}; shift ;;
        --sizes) sizes=1; shift ;;
        --install) install=1; shift ;;
        -h|--help) usage; exit 0 ;;
        --) shift; (($# <= 1)) || die "at most one FILE"; file=${1:-}; break ;;
        -*) die "unknown option: $1 (try --help)" ;;
        *)
            [[ -z "$file" ]] || die "at most one FILE"
            file=$1; shift ;;
    esac
done

[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs wants a positive whole number, not '$runs'"
[[ -d "$build_dir" ]] || die "build folder not found: $build_dir (build first: cmake --preset gcc && cmake --build --preset gcc)"
build_dir=$(cd "$build_dir" && pwd)
for prog in pack unpack; do
    [[ -x "$build_dir/$prog" ]] ||
        die "$build_dir/$prog is missing (build first: cmake --preset gcc && cmake --build --preset gcc)"
done

# The Debian packages that are missing, with the command that gets them; with --install,
# apt-get installs them and nothing else: no recommends, no upgrade of what is there.
missing=()
for tool in gzip zstd lz4 python3; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done

# The text.
if [[ -n "$file" ]]; then
    [[ -f "$file" ]] || die "no such file: $file"
    corpus=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
    corpus_name="$file"
else
    corpus="$build_dir/bench/corpus.txt"
    corpus_name="linux-doc-6.1 Documentation/**/*.rst.gz, CR LF"
    [[ -s "$corpus" || -d "$doc_root" ]] || missing+=(linux-doc-6.1)
fi
get_packages "$install" "${missing[@]}"
[[ -n "$file" ]] || make_corpus "$corpus"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/compare_programs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

build_timer "$scratch"
if [[ -z "$timer" ]]; then
    [[ -x /usr/bin/time ]] || die "need a C compiler (cc) or GNU time (/usr/bin/time) to measure peak memory"
    echo "No C compiler: measuring through GNU time, which adds its start-up to every time." >&2
fi

python3 -u "$bench_dir/compare_programs.py" "$corpus" "$corpus_name" "$build_dir" "$scratch" \
    "$runs" "$sizes" "$timer"
