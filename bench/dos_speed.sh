#!/usr/bin/env bash
# Times PACK.COM and UNPACK.COM under DOSBox on about 100 KB of the benchmark corpus, at
# cycles=fixed 20000 (about a 386 of 1990) and at cycles=max, and prints the KB/s of each and
# the ratio of pack's speed to unpack's.
#
# Usage: bench/dos_speed.sh [--rounds N] [--core CORE] [--bytes N] [--dos DIR] [--native DIR]
#                           [FILE]
#
#   --rounds N    timed rounds (default 5); each runs, at each speed in turn, an empty DOSBox,
#                 PACK.COM and UNPACK.COM
#   --core CORE   DOSBox's processor core: auto (the default, DOSBox's own, which runs these
#                 real-mode programs on the normal core: every instruction costs a cycle, and
#                 so does every repetition of a string instruction, as on a 386), normal, or
#                 dynamic (the tests' core, which costs a string instruction as short as the
#                 programs' copies one cycle, however many times it repeats)
#   --bytes N     the text is the whole lines within the first N bytes of FILE (default 102400)
#   --dos DIR     the folder with pack.com and unpack.com (default: build/dos/programs/dos)
#   --native DIR  the folder with the native pack and unpack, whose bytes the DOS programs
#                 must write (default: build/dos/native)
#   FILE          a DOS text file (default: build/gcc/bench/corpus.txt, the corpus that
#                 bench/compare_programs.sh builds from Debian's linux-doc-6.1; built here the
#                 same way when it is missing)
#
# Every run is a DOSBox process of its own (tests/dos/dosbox_run.sh: no screen, no sound, the
# dynamic core), timed from its start to its end; a program's time is that less the median of
# the empty runs at the same speed, which start DOSBox and end it. A run that writes other
# bytes than the native program stops the script. KB = 1000 bytes of the text, the input of
# PACK.COM and the output of UNPACK.COM.
set -euo pipefail

die() { echo "dos_speed.sh: $*" >&2; exit 1; }

bench_name=dos_speed.sh
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(cd "$bench_dir/.." && pwd)
source "$bench_dir/common.sh"

rounds=5
core=auto
bytes=102400
dos_dir="$repo_root/build/dos/programs/dos"
native_dir="$repo_root/build/dos/native"
file=""
while (($#)); do
    case "$1" in
        --rounds) (($# >= 2)) || die "--rounds needs a number"; rounds=$2; shift 2 ;;
        --bytes) (($# >= 2)) || die "--bytes needs a number"; bytes=$2; shift 2 ;;
        --dos) (($# >= 2)) || die "--dos needs a folder"; dos_dir=$2; shift 2 ;;
        --native) (($# >= 2)) || die "--native needs a folder"; native_dir=$2; shift 2 ;;
        --core) (($# >= 2)) || die "--core needs a name"; core=$2; shift 2 ;;
        -h|--help) sed -n '6,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) die "unknown option: $1 (try --help)" ;;
        *) [[ -z "$file" ]] || die "at most one FILE"; file=$1; shift ;;
    esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "--rounds wants a positive whole number, not '$rounds'"
[[ "$core" =~ ^(auto|normal|dynamic)$ ]] || die "--core is auto, normal or dynamic, not '$core'"
[[ "$bytes" =~ ^[1-9][0-9]*$ ]] || die "--bytes wants a positive whole number, not '$bytes'"
for program in pack unpack; do
    [[ -f "$dos_dir/$program.com" ]] ||
        die "$dos_dir/$program.com is missing (build first: cmake --workflow --preset dos)"
    [[ -x "$native_dir/$program" ]] ||
        die "$native_dir/$program is missing (build first: cmake --workflow --preset dos)"
done
command -v "${DOSBOX:-dosbox}" > /dev/null || die "no dosbox (Debian: apt-get install dosbox)"

if [[ -z "$file" ]]; then
    file="$repo_root/build/gcc/bench/corpus.txt"
    make_corpus "$file"
fi
[[ -f "$file" ]] || die "no such file: $file"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dos_speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# DOSBox runs as nobody when this runs as root (tests/dos/dosbox_run.sh).
chmod 755 "$scratch"
drive=$scratch/c
mkdir -m 777 "$drive"
cp "$dos_dir/pack.com" "$drive/PACK.COM"
cp "$dos_dir/unpack.com" "$drive/UNPACK.COM"

# The text: the whole lines of the first bytes, and what the native programs make of it.
native=$scratch/native
mkdir "$native"
lines=$(head -c "$bytes" "$file" | tr -cd '\n' | wc -c)
((lines > 0)) || die "no whole line in the first $bytes bytes of $file"
head -c "$bytes" "$file" | head -n "$lines" > "$native/q.q"
(cd "$native" && "$native_dir/pack" && "$native_dir/unpack") ||
    die "the native programs failed on the text"
size=$(wc -c < "$native/q.q")
cp "$native/q.q" "$drive/Q.Q"

# timed ROUND CYCLES NAME [PROGRAM]: one DOSBox that runs the program, or nothing, and the
# wall seconds it took, as a line of the times.
timed() {
    local start end
    printf '%s\n' "${4:-}" > "$scratch/batch"
    start=$EPOCHREALTIME
    DOSBOX_CORE=$core DOSBOX_CYCLES=$2 \
        "$repo_root/tests/dos/dosbox_run.sh" "$drive" "$scratch/batch"
    end=$EPOCHREALTIME
    echo "$1|$2|$3|$start|$end" >> "$times"
}

# check NAME: the file the DOS program wrote (DOSBox names it in capitals) against the native.
check() {
    local made
    made=$(find "$drive" -maxdepth 1 -iname "$1" | head -n 1)
    [[ -n "$made" ]] && cmp -s "$made" "$native/$1" ||
        die "${1^^} of the DOS program differs from the native one"
    rm -f "$made"
}

speeds=("fixed 20000" "max")
times=$scratch/times
: > "$times"
echo "Timing $size bytes in $lines lines, $rounds rounds, core=$core ..." >&2
for round in $(seq "$rounds"); do
    for cycles in "${speeds[@]}"; do
        timed "$round" "$cycles" empty
        timed "$round" "$cycles" PACK.COM PACK.COM
        check w.w
        cp "$native/w.w" "$drive/W.W"
        timed "$round" "$cycles" UNPACK.COM UNPACK.COM
        check e.e
        rm "$drive/W.W"
    done
done

uptime >&2
# The median of the empty runs at each speed is taken from every run of a program there; the
# ratio is pack's KB/s over unpack's, of the medians and within each round.
awk -F'|' -v size="$size" '
    function median(values, n,    sorted, i, j, t) {
        for (i = 1; i <= n; ++i) sorted[i] = values[i]
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
                t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
            }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    {
        key = $2 SUBSEP $3
        n[key]++
        run[key, n[key]] = $5 - $4
        round[key, n[key]] = $1
        if (!($2 in seen)) { seen[$2] = 1; order[++speeds] = $2 }
    }
    END {
        print "| cycles | program | median s | min–max s | KB/s |"
        print "|---|---|--:|--:|--:|"
        for (s = 1; s <= speeds; ++s) {
            c = order[s]
            m = n[c, "empty"]
            for (i = 1; i <= m; ++i) v[i] = run[c, "empty", i]
            empty[c] = median(v, m)
            printf "| %s | empty DOSBox | %.3f | | |\n", c, empty[c]
            for (p = 1; p <= 2; ++p) {
                name = p == 1 ? "PACK.COM" : "UNPACK.COM"
                m = n[c, name]
                lo = hi = ""
                for (i = 1; i <= m; ++i) {
                    v[i] = run[c, name, i] - empty[c]
                    if (lo == "" || v[i] < lo) lo = v[i]
                    if (hi == "" || v[i] > hi) hi = v[i]
                    net[c, name, round[c, name, i]] = v[i]
                }
                t[c, name] = median(v, m)
                printf "| %s | %s | %.3f | %.3f–%.3f | %.1f |\n", c, name, t[c, name], lo, hi,
                    size / 1000 / t[c, name]
            }
        }
        print ""
        print "| cycles | PACK.COM / UNPACK.COM, KB/s: of the medians | per round |"
        print "|---|--:|--:|"
        for (s = 1; s <= speeds; ++s) {
            c = order[s]
            m = 0
            for (i = 1; i <= n[c, "PACK.COM"]; ++i) {
                r = round[c, "PACK.COM", i]
                if ((c, "UNPACK.COM", r) in net) v[++m] = net[c, "UNPACK.COM", r] / net[c, "PACK.COM", r]
            }
            printf "| %s | %.2f | %.2f |\n", c, t[c, "UNPACK.COM"] / t[c, "PACK.COM"], median(v, m)
        }
    }' "$times"
