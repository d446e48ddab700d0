#!/usr/bin/env bash
# The DOS programs under DOSBox, against the native programs: the same bytes on the sample,
# on prose (the project's own documents, over 100 KB) and on a text of edges, and the same
# statuses; then their reports, break keys and device failures, each case in a folder of its
# own, all in one DOSBox run; then a full disk, on a floppy image of its own.
#
#   dos_programs_test.sh DOS_FOLDER NATIVE_FOLDER SOURCE_FOLDER
#
# DOS_FOLDER holds pack.com, unpack.com, dosrun.com and the maps of the first two; NATIVE_FOLDER
# the native pack and unpack. Needs dosbox and mtools.
set -euo pipefail
dos=$1
native=$2
root=$3
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 777 "$scratch"
drive=$scratch/c
mkdir -m 777 "$drive"
for program in pack unpack dosrun; do cp "$dos/$program.com" "$drive/${program^^}.COM"; done

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The texts.
texts=$scratch/texts
mkdir "$texts"
cp "$root/examples/sample.txt" "$texts/sample"
(cd "$root" && cat README.md docs/*.md bench/README.md python/README.md man/*.1 man/*.3) |
  sed 's/\r*$/\r/' > "$texts/prose"
[ "$(wc -c < "$texts/prose")" -ge 102400 ] || fail "the prose is under 100 KB"
{
  for round in 1 2 3 4 5 6; do
    head -c $((240 + round * 5)) "$texts/prose" | tr '\r\n' '  '
    printf '\r\n'
    head -c $((150 + round * 3)) "$texts/sample" | tr '\r\n' '  '
    printf '\r\n\371\372\373\374\375\376 code bytes \371\231 and pairs \374\246\r\n'
    printf 'a lone LF\nand a lone CR\rand CR CR LF\r\r\n\r\n\0 a zero byte\r\n'
  done
  printf 'the end\r\n\032after the end\r\n'
} > "$texts/edges"
: > "$texts/empty"

# The native programs' results: w.w of each text, and what each run printed.
# native_run PROGRAM FOLDER [ARGUMENTS]: stdout, stderr and status in the folder.
native_run() {
  local program=$1 folder=$2
  shift 2
  (cd "$folder" && set +e && "$native/$program" "$@" > stdout 2> stderr; echo $? > status)
}
for text in sample prose edges empty; do
  mkdir -p "$scratch/native/$text"
  cp "$texts/$text" "$scratch/native/$text/q.q"
  native_run pack "$scratch/native/$text"
  cp "$scratch/native/$text/w.w" "$texts/$text.w"
done

# The cases: the program, the fault that DOSRUN gives it ("-" for none), the files it finds
# (text:T or packed:T as its input, a "keep" output beside it with keep:T, a read-only one
# with readonly:T, or no input with missing), its arguments ("-" for none), the status it
# must end with, and what it must leave. (For a file that the host will not let it write,
# DOSBox answers 002 where DOS answers 005; denied gives the program DOS's answer.)
#   native   the native program's files, standard output, standard error and status
#   kept     the output file as it was, and the report of the failure named last
#   prefix:N an output of the native output's first N bytes, and the report
#   whole    the native output file, nothing on standard output, "^C" on standard error
#   quiet    nothing on standard output or standard error (Ctrl-C)
#   usage    the text that the last column begins with, on the stream it names
# NEED stands for the paragraphs of memory that pack needs, as its map gives them.
cases=$(cat <<'END'
psample  pack   -          text:sample     -          0    native
pprose   pack   -          text:prose      -          0    native
pedges   pack   -          text:edges      -          0    native
pempty   pack   -          text:empty      -          0    native
usample  unpack -          packed:sample   -          0    native
uprose   unpack -          packed:prose    -          0    native
uedges   unpack -          packed:edges    -          0    native
rprose   unpack -          text:prose      -          0    native
redges   unpack -          text:edges      -          0    native
nopack   pack   -          missing         -          2    kept    open q.q: no such file
nounpack unpack -          missing         -          2    kept    open w.w: no such file
readonly pack   -          readonly:sample -          2    kept    create w.w: no such file
denied   pack   E:3C:1:5   keep:sample     -          5    kept    create w.w: access denied
toomany  pack   H:14       keep:sample     -          4    kept    create w.w: too many open files
protect  pack   X:40:1:0   text:sample     -          150  prefix:0   write w.w: write-protected medium
notready unpack X:3D:1:2   keep:sample     -          152  kept    open w.w: drive not ready
readfail pack   X:3F:10:11 text:prose      -          161  prefix:768 read q.q: read fault
abort    pack   X:40:1:0:31 text:sample    -          254  quiet
ctrlc    pack   C:3F:3     text:prose      -          255  quiet
ctrlcu   unpack C:40:2     packed:prose    -          255  quiet
ctrlcend pack   C:25:4     text:sample     -          255  quiet
ctrlbrk  pack   B:3F:3     text:edges      -          255  whole
brkfail  pack   B:3D:1     missing         -          255  kept
help     pack   -          missing         /?         0    usage   out Usage: pack
version  unpack -          missing         --version  0    usage   out unpack 1.1.0
argument pack   -          missing         notes.txt  1    usage   err pack: unknown argument 'notes.txt'
option   unpack -          missing         -z         1    usage   err unpack: unknown option '-z'
helpfull pack   S:40:1     missing         /?         1    usage   err pack: cannot write to standard output: disk full (101)
memory   pack   M:NEED-1   keep:sample     -          8    usage   out Not enough memory
enough   pack   M:NEED+64  text:sample     -          0    native
olddos   pack   -          keep:sample     -          1    usage   out Needs DOS 3.0 or later
END
)
need=$((16#$(awk '/dos_memory_paragraphs =/ { print $1 }' "$dos/pack.map" | sed 's/^0x//')))
cases=${cases//NEED-1/$((need - 1))}
cases=${cases//NEED+64/$((need + 64))}

batch=$scratch/batch
: > "$batch"
while read -r name program fault files arguments status expect rest; do
  folder=$drive/${name^^}
  mkdir -m 777 "$folder"
  if [ "$program" = pack ]; then input=q.q output=w.w; else input=w.w output=e.e; fi
  kind=${files%%:*}
  text=${files#*:}
  case $kind in
    text) cp "$texts/$text" "$folder/$input" ;;
    packed) cp "$texts/$text.w" "$folder/$input" ;;
    keep | readonly)
      cp "$texts/$text" "$folder/$input"
      printf 'keep' > "$folder/$output"
      [ "$kind" = keep ] || chmod 444 "$folder/$output"
      ;;
    missing) printf 'keep' > "$folder/$output" ;;
  esac
  [ "$arguments" = - ] && arguments=""
  # DOSBox's VER SET makes DOS say it is 2.11.
  [ "$name" != olddos ] || printf 'ver set 2 11\n' >> "$batch"
  printf 'cd \\%s\n\\DOSRUN.COM %s \\%s.COM %s > OUT.TXT\ncd \\\n' \
    "${name^^}" "$fault" "${program^^}" "$arguments" >> "$batch"
  [ "$name" != olddos ] || printf 'ver set 5 0\n' >> "$batch"
  if [ "$expect" = native ]; then
    mkdir "$scratch/native/$name"
    cp "$folder/$input" "$scratch/native/$name/"
    native_run "$program" "$scratch/native/$name"
  fi
done <<< "$cases"
DOSBOX=${DOSBOX:-dosbox} "$here/dosbox_run.sh" "$drive" "$batch"

# What DOSBox names a file it made: in capitals.
found() {
  local f
  f=$(find "$1" -maxdepth 1 -iname "$2" | head -n 1)
  echo "${f:-$1/$2}"
}

# The report's place: an offset in the code of the programs' body (program_main.cpp), which the
# map of the link gives.
main_range() {
  awk '/^ \.text\.startup/ && /_main\.cpp/ { print $2, $3 }' "$dos/$1.map"
}
report_is_in_main() {
  local program=$1 report=$2 number=$3
  local start size offset
  read -r start size <<< "$(main_range "$program")"
  if [[ ! $report =~ ^Runtime\ error\ $(printf %03d "$number")\ at\ 0000:([0-9A-F]{4})\.$'\r'$ ]]; then
    fail "$program: the report is '$report'"
    return
  fi
  offset=$((16#${BASH_REMATCH[1]}))
  ((offset > start && offset <= start + size)) ||
    fail "$program: the report's offset ${BASH_REMATCH[1]} is not in the body ($start, $size)"
}

locations=()
while read -r name program fault files arguments status expect rest; do
  folder=$drive/${name^^}
  if [ "$program" = pack ]; then output=w.w; else output=e.e; fi
  out=$(found "$folder" OUT.TXT)
  err=$(found "$folder" ERR.TXT)
  got=$(cat "$(found "$folder" STATUS.TXT)" 2> /dev/null || echo "none")
  [ "$got" = "$status 0 kept"$'\r' ] || fail "$name: status, how it ended and the vectors: '$got'"
  produced=$(found "$folder" "$output")
  text=${files#*:}
  case $expect in
    native)
      reference=$scratch/native/$name
      [ "$(cat "$reference/status")" = "$status" ] || fail "$name: the native status differs"
      cmp -s "$produced" "$reference/$output" || fail "$name: $output differs from the native one"
      cmp -s "$out" "$reference/stdout" || fail "$name: standard output differs"
      # The host's own line end aside, the notices are the same.
      diff <(tr -d '\r' < "$err") <(tr -d '\r' < "$reference/stderr") > /dev/null ||
        fail "$name: standard error differs: $(cat "$err")"
      ;;
    kept | prefix:*)
      if [ "$expect" = kept ]; then
        [ "$(cat "$produced" 2> /dev/null)" = keep ] || fail "$name: $output was not left as it was"
      else
        size=$(wc -c < "$produced")
        [ "$size" = "${expect#prefix:}" ] || fail "$name: $output holds $size bytes"
        cmp -s -n "$size" "$produced" "$texts/$text.w" || fail "$name: $output is not the start of w.w"
      fi
      if [ "$status" = 255 ]; then
        [ ! -s "$out" ] || fail "$name: a report after Ctrl-Break"
        [ "$(cat "$err")" = $'^C\r' ] || fail "$name: '^C' is not all of standard error"
      else
        report=$(cat "$out")
        report_is_in_main "$program" "$report" "$status"
        locations+=("$program ${rest%%:*}|$program ${report##* }")
        grep -qF "$program: cannot $rest ($(printf %03d "$status"))" "$err" ||
          fail "$name: the explanation is '$(cat "$err")'"
      fi
      ;;
    whole)
      cmp -s "$produced" "$texts/$text.w" || fail "$name: $output is not the whole w.w"
      [ ! -s "$out" ] || fail "$name: something on standard output"
      [ "$(cat "$err")" = $'^C\r' ] || fail "$name: '^C' is not all of standard error"
      ;;
    quiet)
      [ ! -s "$out" ] && [ ! -s "$err" ] || fail "$name: Ctrl-C left words: $(cat "$out" "$err")"
      ;;
    usage)
      stream=$out
      [ "${rest%% *}" = err ] && stream=$err
      [[ $(head -n 1 "$stream") == "${rest#* }"* ]] || fail "$name: '$(head -n 1 "$stream")'"
      ;;
  esac
done <<< "$cases"
# README.TXT's worked example of a report's place is that of these very programs: the report of
# a missing Q.Q, and main's place in PACK.MAP.
readme=$root/docs/README-dos.txt
nopack=$(tr -d '\r' < "$(found "$drive/NOPACK" OUT.TXT)")
grep -qF "  $nopack" "$readme" || fail "README.TXT's example report is not '$nopack'"
main_start=$(awk '$2 == "main" && $1 ~ /^0x/ { print $1 }' "$dos/pack.map")
grep -qE "^ +$main_start +main$" "$readme" || fail "README.TXT does not show main at $main_start"
offset=${nopack##*:}
offset=${offset%.}
grep -qF "so $offset lies in main, which begins at ${main_start: -4}" "$readme" ||
  fail "README.TXT does not read the place $offset against main at ${main_start: -4}"

# The checks after different operations name different places, and each the same every time.
pairs=$(printf '%s\n' "${locations[@]}" | sort -u)
[ "$(cut -d'|' -f1 <<< "$pairs" | sort -u | wc -l)" = "$(wc -l <<< "$pairs")" ] &&
  [ "$(cut -d'|' -f2 <<< "$pairs" | sort -u | wc -l)" = "$(wc -l <<< "$pairs")" ] ||
  fail "the reports' places do not tell the checks apart: $pairs"

# A full disk: a 160 KB floppy that holds the start of the prose leaves too little room for w.w.
full=$scratch/full
mkdir -m 777 "$full"
image=$scratch/full.img
head -c 102400 "$texts/prose" > "$texts/start"
cp "$texts/start" "$scratch/native/start.q" && (cd "$scratch/native" && mkdir start &&
  cp start.q start/q.q && native_run pack start)
mformat -C -i "$image" -f 160 ::
mcopy -i "$image" "$texts/start" ::Q.Q
chmod 666 "$image"
printf 'cd \\\na:\nC:DOSRUN.COM - C:PACK.COM > C:OUT.TXT\nc:\n' > "$batch"
cp "$drive/DOSRUN.COM" "$drive/PACK.COM" "$full/"
DOSBOX=${DOSBOX:-dosbox} "$here/dosbox_run.sh" "$full" "$batch" "$image"
[ "$(cat "$(found "$full" STATUS.TXT)")" = $'101 0 kept\r' ] || fail "full disk: the status"
report_is_in_main pack "$(cat "$(found "$full" OUT.TXT)")" 101
mcopy -n -i "$image" ::W.W "$scratch/full.w"
size=$(wc -c < "$scratch/full.w")
((size > 0 && size % 128 == 0)) || fail "full disk: w.w holds $size bytes, not whole blocks"
cmp -s -n "$size" "$scratch/full.w" "$scratch/native/start/w.w" || fail "full disk: w.w is not the start"


if ((failures > 0)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "$(wc -l <<< "$cases") cases and a full disk under DOSBox: as the native programs, and as DOS has it"
