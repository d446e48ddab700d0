#!/usr/bin/env bash
# Checks the Windows download that the windows workflow made: exactly the three programs and
# the five texts in one folder, the texts with CR LF line ends (README.txt and LICENSE.txt
# otherwise as docs/README-windows.txt and LICENSE in the repository), and programs that need
# no DLL but those every Windows has.
#
# Usage: .ci/check_windows_zip.sh   (after cmake --workflow --preset windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }

zip=$(ls build/windows/pack-unpack-*-win64.zip)
folder=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cmake -E tar xf "$root/$zip"

expected="$folder/LICENSE.txt
$folder/README.txt
$folder/pack.exe
$folder/pack.txt
$folder/packtext.exe
$folder/packtext.txt
$folder/unpack.exe
$folder/unpack.txt"
[ "$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = "$expected" ] ||
  fail "the ZIP holds: $(find . | LC_ALL=C sort | tr '\n' ' ')"

for text in LICENSE README pack unpack packtext; do
  file=$folder/$text.txt
  [ -s "$file" ] || fail "$file is empty"
  ! LC_ALL=C grep -q -v $'\r$' "$file" || fail "$file has a line without CR LF"
done
sed 's/$/\r/' "$root/docs/README-windows.txt" | cmp -s - "$folder/README.txt" ||
  fail "README.txt is not docs/README-windows.txt"
sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$folder/LICENSE.txt" || fail "LICENSE.txt is not LICENSE"

for program in pack unpack packtext; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$folder/$program.exe" | sed -n 's/^\tDLL Name: //p' |
    LC_ALL=C sort | tr '\n' ' ')
  [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "$program.exe needs the DLLs $dlls"
done

echo "$(basename "$zip"): the 8 files, texts with CR LF, programs that run alone"
