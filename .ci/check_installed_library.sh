#!/usr/bin/env bash
# The library as its users get it: installs a build into a scratch prefix, then builds
# examples/c/pack_file.c against the installed files only, in each way a user would,
#   - with cc and pkg-config, as C99 with -Wall -Wextra -Wpedantic -Werror;
#   - as C++20 with g++, with the same warnings, so that packtext.h is clean C++ too;
#   - with CMake, examples/cmake-consumer, through find_package(packtext), once with
#     packtext::packtext and once with packtext::packtext_static;
# and the example of the manual page packtext(3), a filter, with cc. Each must write the
# bytes that the build's pack writes into w.w, for examples/sample.txt and for thirty copies
# of it in a row (a text longer than the example's buffers). The shared ones run with
# LD_LIBRARY_PATH naming the scratch prefix, and must need libpacktext.so.1; the static one
# must not.
#
#   .ci/check_installed_library.sh [BUILD_DIR]      BUILD_DIR: build/gcc, already built
#
# Needs cc (gcc), g++, cmake, pkg-config (Debian: pkgconf) and readelf (binutils).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(realpath "${1:-build/gcc}")
scratch=$source_dir/build/library-check
prefix=$scratch/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { printf '\n--- %s\n' "$*"; }

[ -x "$build/pack" ] || fail "no $build/pack: build first (cmake --workflow --preset test)"
rm -rf "$scratch"
mkdir -p "$scratch"

step "cmake --install $build --prefix $prefix"
. tests/scratch_install.sh
scratch_install cmake "$build" "$prefix" "$scratch"
pc_file=$(find "$prefix" -name packtext.pc)
[ -n "$pc_file" ] || fail "no packtext.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")

# The inputs, and what the build's pack makes of them.
inputs=$scratch/inputs
mkdir -p "$inputs"
cp examples/sample.txt "$inputs/sample.txt"
for _ in $(seq 30); do cat examples/sample.txt; done > "$inputs/long.txt"
for input in sample long; do
  mkdir -p "$scratch/pack-$input"
  cp "$inputs/$input.txt" "$scratch/pack-$input/q.q"
  (cd "$scratch/pack-$input" && "$build/pack")
  cp "$scratch/pack-$input/w.w" "$inputs/$input.w"
done

warnings=(-Wall -Wextra -Wpedantic -Werror)
programs=$scratch/programs
mkdir -p "$programs"

step "cc -std=c99 with pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -ra pc_flags <<< "$(pkg-config --cflags --libs packtext)"
[[ " ${pc_flags[*]} " == *" -I$prefix/include "* ]] || fail "pkg-config gives ${pc_flags[*]}"
cc -std=c99 "${warnings[@]}" -o "$programs/pack_file_c99" examples/c/pack_file.c "${pc_flags[@]}"

step "g++ -std=c++20 -x c++ with pkg-config"
g++ -std=c++20 "${warnings[@]}" -x c++ -o "$programs/pack_file_cxx" examples/c/pack_file.c \
  -x none "${pc_flags[@]}"

step "the example of packtext(3)"
# The lines of its example block from the #include to the closing brace, unescaped.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' man/packtext.3 | sed -n '/^#include/,/^}/p' |
  sed -e 's/\\e/\\/g' -e 's/\\-/-/g' > "$scratch/filter.c"
grep -q packtext_stream_run "$scratch/filter.c" || fail "no example found in man/packtext.3"
cc -std=c99 "${warnings[@]}" -o "$programs/filter" "$scratch/filter.c" "${pc_flags[@]}"

step "CMake: examples/cmake-consumer with find_package(packtext)"
cmake -S examples/cmake-consumer -B "$scratch/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="${warnings[*]}" > "$scratch/consumer.log" ||
  { cat "$scratch/consumer.log"; fail "configuring examples/cmake-consumer"; }
cmake --build "$scratch/consumer" >> "$scratch/consumer.log" ||
  { cat "$scratch/consumer.log"; fail "building examples/cmake-consumer"; }
grep -q "packtext_DIR:PATH=$libdir/cmake/packtext" "$scratch/consumer/CMakeCache.txt" ||
  fail "find_package(packtext) did not take the scratch prefix's package"
cp "$scratch/consumer/pack_file" "$programs/pack_file_cmake"
cp "$scratch/consumer/pack_file_static" "$programs/pack_file_cmake_static"

step "the programs write pack's bytes"
needs_library() { readelf -dW "$1" | grep -q 'NEEDED.*\[libpacktext\.so\.1\]'; }
export LD_LIBRARY_PATH=$libdir
for program in "$programs"/*; do
  name=$(basename "$program")
  if [ "$name" = pack_file_cmake_static ]; then
    ! needs_library "$program" || fail "$name needs libpacktext.so.1"
  else
    needs_library "$program" || fail "$name does not need libpacktext.so.1"
  fi
  for input in sample long; do
    out=$scratch/$name.$input.w
    if [ "$name" = filter ]; then
      "$program" < "$inputs/$input.txt" > "$out"
    else
      "$program" "$inputs/$input.txt" "$out"
    fi
    cmp "$out" "$inputs/$input.w" || fail "$name on $input.txt: not the bytes of pack's w.w"
  done
  echo "$name: the bytes of pack on sample.txt and long.txt"
done

echo
echo "installed library: C99, C++20, the manual's example and the CMake package build and pack as pack does"
