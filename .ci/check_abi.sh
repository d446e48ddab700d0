#!/usr/bin/env bash
# The ABI of the shared library against its baseline, lib/abi/libpacktext.so.1.abi.
#
#   .ci/check_abi.sh            check; fails on any change but added functions
#   .ci/check_abi.sh --update   write the baseline anew, after a compatible addition
#
# It builds the library as the package does (g++, Release), with debug information, which
# abidw reads the types from, in build/abi; writes its ABI with abidw (Debian:
# abigail-tools), and compares that with the baseline with abidiff:
#   - abidiff --no-added-syms must find no change at all: a removed or renamed function, a
#     changed parameter, return or member type, a struct that grew, a changed enumerator, a
#     symbol moved off the version node PACKTEXT_1 or the SONAME libpacktext.so.1 changed;
#     abidiff's status then has bit 4 (a change) and for some of them bit 8 (incompatible);
#   - added functions pass, and are shown, with a note to update the baseline.
# The ABI written is the public one alone, the same bytes in every build of the same
# sources wherever they are: the types declared in lib/packtext.h that the exported
# functions use, without source places, paths or parameter names.
#
# Then the Debian symbols file, cmake/debian/libpacktext1/symbols, must list exactly the
# symbols that the library exports (dpkg-gensymbols -c4, from dpkg-dev): an added function
# needs its line there, with the version it is new in.
set -euo pipefail
cd "$(dirname "$0")/.."

baseline=lib/abi/libpacktext.so.1.abi
symbols=cmake/debian/libpacktext1/symbols
build=build/abi
update=false
case ${1:-} in
  --update) update=true ;;
  "") ;;
  *) echo "usage: $0 [--update]" >&2; exit 2 ;;
esac

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in abidw abidiff; do
  command -v "$tool" > /dev/null || fail "$tool not found (Debian: apt-get install abigail-tools)"
done

mkdir -p "$build"
log=$build/check.log
cmake -S . -B "$build" -G Ninja --fresh -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-g -DBUILD_TESTING=OFF -DPACK_BUILD_BENCHMARKS=OFF > "$log" 2>&1 ||
  { cat "$log"; fail "configuring $build"; }
# The whole build: with Ninja the target name packtext is also the command's file, which the
# name would build instead of the library.
cmake --build "$build" >> "$log" 2>&1 ||
  { cat "$log"; fail "building the library in $build"; }
library=$build/libpacktext.so

current=$build/libpacktext.so.1.abi
abidw --headers-dir lib --drop-private-types --exported-interfaces-only --no-corpus-path \
  --no-comp-dir-path --no-show-locs --short-locs --no-parameter-names --type-id-style hash \
  --out-file "$current" "$library" || fail "abidw could not read $library"

if $update; then
  mkdir -p "$(dirname "$baseline")"
  cp "$current" "$baseline"
  echo "wrote $baseline; list any new function in $symbols too, with the version it is new in"
  exit 0
fi

[ -f "$baseline" ] || fail "no baseline $baseline: make it with $0 --update"
status=0
abidiff --no-added-syms "$baseline" "$current" > "$build/abidiff.txt" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$build/abidiff.txt"
  if [ $((status & 3)) -ne 0 ]; then
    fail "abidiff could not compare $baseline with $current (status $status)"
  fi
  if [ $((status & 8)) -ne 0 ]; then
    fail "the ABI changed incompatibly from $baseline (abidiff status $status)"
  fi
  fail "the ABI changed from $baseline, other than by additions (abidiff status $status)"
fi
status=0
abidiff "$baseline" "$current" > "$build/abidiff.txt" || status=$?
if [ "$status" -ne 0 ]; then
  cat "$build/abidiff.txt"
  echo "compatible additions: update the baseline with $0 --update (see docs/BUILDING.md)"
else
  echo "ABI: the same as $baseline"
fi

if command -v dpkg-gensymbols > /dev/null; then
  # dpkg-gensymbols reads a package's files from a folder and its name from debian/control.
  work=$build/gensymbols
  rm -rf "$work"
  mkdir -p "$work/debian" "$work/package/usr/lib"
  printf 'Source: pack-unpack\n\nPackage: libpacktext1\nArchitecture: any\n' > "$work/debian/control"
  cp cmake/debian/changelog "$work/debian/changelog"
  cp -P "$build"/libpacktext.so.1* "$work/package/usr/lib/"
  version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' cmake/debian/changelog)
  (cd "$work" && dpkg-gensymbols -plibpacktext1 -Ppackage "-v$version" \
    "-I$OLDPWD/$symbols" -Osymbols -c4) ||
    fail "$symbols does not list what the library exports: the diff above adds (+) and removes (-)"
  echo "Debian symbols: $symbols lists every exported symbol"
else
  echo "dpkg-gensymbols not found (Debian: dpkg-dev): $symbols not checked"
fi
