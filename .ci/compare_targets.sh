#!/usr/bin/env bash
# Checks that the programs of the cross builds write exactly the bytes that the native build
# writes: pack on each text, and unpack on the native pack's output and on each text taken
# as a packed file (which gives it code bytes in every position). The texts: the sample, a
# slice of the benchmark corpus (the first 2 MiB of what bench/compare_programs.sh builds
# from linux-doc-6.1, if that is installed), and a text made here from the sample, with
# lines cut at either capacity, code bytes, lone LFs and CRs, empty lines and a Ctrl-Z.
#
# Usage: .ci/compare_targets.sh   (after the workflows test, windows, s390x, aarch64 and dos)
#
# The Windows programs are those of the ZIP, run under wine with the windows build's wine
# prefix; the Linux ones run under qemu-user; the DOS ones, from their ZIP too, under DOSBox.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# DOSBox runs as nobody when CI runs as root (tests/dos/dosbox_run.sh).
chmod 755 "$scratch"

# The Windows programs, from the download.
zip=$(ls build/windows/pack-unpack-*-win64.zip)
(cd "$scratch" && cmake -E tar xf "$root/$zip")
windows=$(ls -d "$scratch"/pack-unpack-*-win64)
dos=$scratch/dos
mkdir "$dos"
(cd "$dos" && cmake -E tar xf "$root"/build/dos/pack-unpack-*-dos.zip)
cp build/dos/programs/dos/dosrun.com "$dos/DOSRUN.COM"

# run TARGET PROGRAM FOLDER: runs the target's pack or unpack in the folder.
run() {
  local target=$1 program=$2 folder=$3
  (
    cd "$folder"
    case $target in
      native) "$root/build/gcc/$program" ;;
      windows) sh "$root/cmake/wine_run.sh" "$root/build/windows/wine-prefix" \
        "$windows/$program.exe" ;;
      s390x | aarch64) "qemu-$target" -L "/usr/$target-linux-gnu" "$root/build/$target/$program" ;;
      dos) run_dos "$program" "$folder" ;;
    esac
  ) > "$folder/report" 2>&1 || fail "$target $program exited with $? in $folder: $(cat "$folder/report")"
}

# run_dos PROGRAM FOLDER: runs the DOS program in the folder under DOSBox, as its C drive.
run_dos() {
  local program=${1^^} folder=$2
  cp "$dos/$program.COM" "$dos/DOSRUN.COM" "$folder/"
  chmod 777 "$folder"
  printf 'DOSRUN.COM - %s.COM > OUT.TXT\n' "$program" > "$scratch/batch"
  "$root/tests/dos/dosbox_run.sh" "$folder" "$scratch/batch"
  cat "$folder/OUT.TXT" "$folder/ERR.TXT"
  [ "$(cat "$folder/STATUS.TXT")" = $'0 0 kept\r' ] || return 1
  # DOSBox names the files it makes in capitals.
  for name in W.W E.E; do
    if [ -e "$folder/$name" ]; then mv "$folder/$name" "$folder/${name,,}"; fi
  done
  rm "$folder/$program.COM" "$folder/DOSRUN.COM" "$folder"/*.TXT "$folder/RUN.BAT"
}

texts=$scratch/texts
mkdir -p "$texts"
cp examples/sample.txt "$texts/sample"

doc_dir=/usr/share/doc/linux-doc-6.1/Documentation
if [ -d "$doc_dir" ]; then
  # As the benchmark builds its corpus; only the start is needed, so the rest is cut off.
  (find "$doc_dir" -type f -name '*.rst.gz' -print0 | LC_ALL=C sort -z |
    xargs -0 gzip -dc | sed 's/$/\r/' | head -c 2097152 > "$texts/corpus-slice") 2> /dev/null || true
  [ "$(wc -c < "$texts/corpus-slice")" -eq 2097152 ] || fail "the corpus slice is short"
else
  echo "linux-doc-6.1 is not installed: no corpus slice" >&2
fi

# The sample forty times, each time with other edges between its lines.
{
  for round in $(seq 1 40); do
    cat examples/sample.txt
    printf 'round %d\r\n' "$round"
    head -c $((200 + round * 3)) /dev/zero | tr '\0' 'x'
    printf '\r\n\371\372\373\374\375\376 code bytes \371\231 and pairs \374\246\r\n'
    printf 'a lone LF\nand a lone CR\rand CR CR LF\r\r\n\r\n'
    head -c $((150 + round)) examples/sample.txt | tr '\r\n' '  '
    printf '\373\373\r\n'
  done
  printf 'the end\r\n\032after the end\r\n'
} > "$texts/edges"

for text in "$texts"/*; do
  name=$(basename "$text")
  for target in native windows s390x aarch64 dos; do
    folder=$scratch/$name-$target
    mkdir -p "$folder/pack" "$folder/unpack" "$folder/raw"
    cp "$text" "$folder/pack/q.q"
    run "$target" pack "$folder/pack"
    cp "$scratch/$name-native/pack/w.w" "$folder/unpack/w.w"
    run "$target" unpack "$folder/unpack"
    cp "$text" "$folder/raw/w.w"
    run "$target" unpack "$folder/raw"
    for step in pack/w.w unpack/e.e raw/e.e; do
      cmp "$scratch/$name-native/$step" "$folder/$step" || fail "$target: $name $step differs"
    done
  done
  printf '%-13s %9s bytes: w.w %9s, e.e %9s, raw e.e %9s bytes, the same on x86-64, Windows, s390x, aarch64 and DOS\n' \
    "$name" "$(wc -c < "$text")" "$(wc -c < "$scratch/$name-native/pack/w.w")" \
    "$(wc -c < "$scratch/$name-native/unpack/e.e")" "$(wc -c < "$scratch/$name-native/raw/e.e")"
  (cd "$scratch/$name-native" && sha256sum pack/w.w unpack/e.e raw/e.e | sed "s|^|  $name |")
done
