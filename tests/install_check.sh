#!/bin/sh
# Installs the build into a scratch prefix and checks what arrives there: exactly the two
# programs, their gzip'd manual pages and the two documents, each with its content and
# mode, and that the installed programs work. Then uninstalls them again from the install
# manifest (cmake/uninstall.cmake) and checks that nothing is left.
# Usage: install_check.sh CMAKE BUILD_DIR SOURCE_DIR SCRATCH_FOLDER [EMULATOR...]
# The programs of a cross build run under the emulator's words, if given.
set -eu
cmake=$1
build=$2
source=$3
scratch=$4
shift 4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix

# The install writes the build's install_manifest.txt, which the uninstall target follows:
# a manifest of this scratch install must not take the place of the user's own.
manifest=$build/install_manifest.txt
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$scratch/saved_manifest.txt"
  trap 'cp -p "$scratch/saved_manifest.txt" "$manifest"' EXIT
else
  trap 'rm -f "$manifest"' EXIT
fi
"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install"; }

# The exact list of what was installed, directories aside: no libraries, headers, tests.
expected='bin/pack
bin/unpack
share/doc/pack-unpack/LICENSE
share/doc/pack-unpack/README.md
share/man/man1/pack.1.gz
share/man/man1/unpack.1.gz'
(cd "$prefix" && find . ! -type d) | sed 's|^\./||' | LC_ALL=C sort > "$scratch/installed.txt"
printf '%s\n' "$expected" > "$scratch/expected.txt"
diff -u "$scratch/expected.txt" "$scratch/installed.txt" >&2 ||
  fail "installed files (+) differ from the expected list (-)"
# Nor any directory that holds none of them (an empty include/ or lib/, say).
dirs=$(cd "$prefix" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$dirs" = "bin share share/doc share/doc/pack-unpack share/man share/man/man1 " ] ||
  fail "unexpected directories: $dirs"

mode() { stat -c %a "$1"; }
for program in pack unpack; do
  [ "$(mode "$prefix/bin/$program")" = 755 ] || fail "bin/$program has mode $(mode "$prefix/bin/$program")"
done

# Documents: the sources, unchanged.
for doc in README.md LICENSE; do
  file=$prefix/share/doc/pack-unpack/$doc
  cmp -s "$file" "$source/$doc" || fail "$doc differs from the source's"
  [ "$(mode "$file")" = 644 ] || fail "$doc has mode $(mode "$file")"
done

# Manual pages: gzip -9 -n copies of the sources. The first 9 header bytes are the gzip
# magic, deflate, no flags (so no file name), a zero time stamp, and 02, best compression.
for page in pack.1 unpack.1; do
  file=$prefix/share/man/man1/$page.gz
  gzip -dc "$file" | cmp -s - "$source/man/$page" || fail "$page.gz is not man/$page compressed"
  header=$(od -An -tx1 -N9 "$file" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || fail "$page.gz header $header: not gzip -9 -n"
  [ "$(mode "$file")" = 644 ] || fail "$page.gz has mode $(mode "$file")"
done

# The installed programs, run in a folder of their own: "the cat" packs to FC A6 61 74,
# and unpacks back to the text.
work=$scratch/work
mkdir -p "$work"
cd "$work"
printf 'the cat\r\n' > q.q
"$@" "$prefix/bin/pack" || fail "installed pack exited with $?"
printf '\374\246\141\164\r\n' > expected.w
cmp -s w.w expected.w || fail "installed pack wrote $(od -An -tx1 w.w)"
"$@" "$prefix/bin/unpack" || fail "installed unpack exited with $?"
cmp -s e.e q.q || fail "installed unpack wrote $(od -An -tx1 e.e)"

# The installed programs carry no .comment section (the compilers' version strings).
if command -v readelf > /dev/null; then
  for program in pack unpack; do
    if readelf -SW "$prefix/bin/$program" | grep -qF ' .comment '; then
      fail "bin/$program still has a .comment section"
    fi
  done
fi

# Uninstall: every file listed goes, and the package's documentation folder with them.
cd "$scratch"
"$cmake" -DMANIFEST="$manifest" -DPACKAGE=pack-unpack -P "$source/cmake/uninstall.cmake" \
  > uninstall.log 2>&1 || { cat uninstall.log; fail "uninstall"; }
grep -q "Removed $prefix/bin/pack\$" uninstall.log || { cat uninstall.log; fail "uninstall did not name bin/pack"; }
left=$(cd "$prefix" && find . ! -type d)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$prefix/share/doc/pack-unpack" ] || fail "share/doc/pack-unpack left after uninstall"
# The same through DESTDIR, which the install puts before every path and the manifest
# leaves out.
stage=$scratch/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /opt/pack-unpack > stage_install.log ||
  { cat stage_install.log; fail "cmake --install with DESTDIR"; }
[ -x "$stage/opt/pack-unpack/bin/pack" ] || fail "no bin/pack under DESTDIR"
DESTDIR=$stage "$cmake" -DMANIFEST="$manifest" -P "$source/cmake/uninstall.cmake" \
  > stage_uninstall.log 2>&1 || { cat stage_uninstall.log; fail "uninstall with DESTDIR"; }
left=$(find "$stage" ! -type d)
[ -z "$left" ] || fail "left after uninstall with DESTDIR: $left"
# Without a manifest, the uninstall fails and says so.
if "$cmake" -DMANIFEST="$scratch/none.txt" -P "$source/cmake/uninstall.cmake" > none.log 2>&1 ||
  ! grep -q "No install manifest" none.log; then
  cat none.log
  fail "uninstall without a manifest"
fi

echo "install tree: the 6 files, as expected; installed pack and unpack work; uninstalled"
