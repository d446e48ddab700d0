#!/bin/sh
# Installs the build into a scratch prefix and checks what arrives there: exactly the programs
# (pack, unpack, packtext and its links), their gzip'd manual pages (and the companions' links
# to packtext's), packtext's shell completions, the two documents, and the library (header,
# shared library and its links, static library, pkg-config file, CMake package, manual
# page), each with its content and mode, and that the installed programs work. Then
# uninstalls them again from the install manifest (cmake/uninstall.cmake) and checks that
# nothing is left: no file, and no folder that the install made; a folder that was there
# before stays, and so does one that holds a file of another.
# Usage: install_check.sh CMAKE BUILD_DIR SOURCE_DIR SCRATCH_FOLDER config=CONFIG [EMULATOR...]
# CONFIG is the build's configuration in lower case (release, debug, ...; empty for none),
# which names a file of the CMake package. The programs of a cross build run under the
# emulator's words, if given.
set -eu
cmake=$1
build=$2
source=$3
scratch=$4
config=${5#config=}
config=${config:-noconfig}
shift 5

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix

# A folder that is there before the install, empty, as /usr/local/share/man is on Debian.
mkdir -p "$prefix/share/man"
. "$(dirname "$0")/scratch_install.sh"
scratch_install "$cmake" "$build" "$prefix" "$scratch"
manifest=$build/install_manifest.txt

# Where the libraries go, as configured: lib, or lib/<multiarch> (cmake/install.cmake); and
# the version, which names the shared library (libpacktext.so.1.1.0) and its SONAME.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
libdir=$(cached CMAKE_INSTALL_LIBDIR)
version=$(cached CMAKE_PROJECT_VERSION)
major=${version%%.*}
case $libdir in
  lib | lib/*-*) ;;
  *) fail "CMAKE_INSTALL_LIBDIR is '$libdir' in $build/CMakeCache.txt: neither lib nor lib/<multiarch>" ;;
esac

# The exact list of what was installed, directories aside: no core libraries, no tests.
expected="bin/pack
bin/packtext
bin/packtextcat
bin/unpack
bin/unpacktext
include/packtext.h
$libdir/cmake/packtext/packtextConfig.cmake
$libdir/cmake/packtext/packtextConfigVersion.cmake
$libdir/cmake/packtext/packtextTargets-$config.cmake
$libdir/cmake/packtext/packtextTargets.cmake
$libdir/libpacktext.a
$libdir/libpacktext.so
$libdir/libpacktext.so.$major
$libdir/libpacktext.so.$version
$libdir/pkgconfig/packtext.pc
share/bash-completion/completions/packtext
share/bash-completion/completions/packtextcat
share/bash-completion/completions/unpacktext
share/doc/pack-unpack/LICENSE
share/doc/pack-unpack/README.md
share/fish/vendor_completions.d/packtext.fish
share/fish/vendor_completions.d/packtextcat.fish
share/fish/vendor_completions.d/unpacktext.fish
share/man/man1/pack.1.gz
share/man/man1/packtext.1.gz
share/man/man1/packtextcat.1.gz
share/man/man1/unpack.1.gz
share/man/man1/unpacktext.1.gz
share/man/man3/packtext.3.gz
share/zsh/vendor-completions/_packtext"
(cd "$prefix" && find . ! -type d) | sed 's|^\./||' | LC_ALL=C sort > "$scratch/installed.txt"
printf '%s\n' "$expected" | LC_ALL=C sort > "$scratch/expected.txt"
diff -u "$scratch/expected.txt" "$scratch/installed.txt" >&2 ||
  fail "installed files (+) differ from the expected list (-)"
# Nor any directory that holds none of them.
dirs=$(cd "$prefix" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
expected_dirs=$(printf '%s\n' "$expected" | while read -r file; do
  folder=${file%/*}
  while [ "$folder" != "$file" ] && [ -n "$folder" ]; do
    echo "$folder"
    file=$folder
    folder=${folder%/*}
  done
done | LC_ALL=C sort -u | tr '\n' ' ')
[ "$dirs" = "$expected_dirs" ] || fail "directories: $dirs; expected: $expected_dirs"

mode() { stat -c %a "$1"; }
for program in pack unpack packtext; do
  [ "$(mode "$prefix/bin/$program")" = 755 ] || fail "bin/$program has mode $(mode "$prefix/bin/$program")"
done
# The companions, their pages and their completions are links to packtext's, beside them.
for link in bin/unpacktext:packtext bin/packtextcat:packtext \
  share/man/man1/unpacktext.1.gz:packtext.1.gz share/man/man1/packtextcat.1.gz:packtext.1.gz \
  share/bash-completion/completions/unpacktext:packtext \
  share/bash-completion/completions/packtextcat:packtext \
  share/fish/vendor_completions.d/unpacktext.fish:packtext.fish \
  share/fish/vendor_completions.d/packtextcat.fish:packtext.fish; do
  file=$prefix/${link%%:*}
  [ -L "$file" ] && [ "$(readlink "$file")" = "${link#*:}" ] ||
    fail "${link%%:*} is not a link to ${link#*:}"
done
# The completions: the sources, unchanged.
for completion in bash-completion/completions/packtext:packtext.bash \
  zsh/vendor-completions/_packtext:_packtext fish/vendor_completions.d/packtext.fish:packtext.fish; do
  file=$prefix/share/${completion%%:*}
  cmp -s "$file" "$source/programs/packtext/completions/${completion#*:}" ||
    fail "share/${completion%%:*} differs from its source"
  [ "$(mode "$file")" = 644 ] || fail "share/${completion%%:*} has mode $(mode "$file")"
done

# Documents: the sources, unchanged.
for doc in README.md LICENSE; do
  file=$prefix/share/doc/pack-unpack/$doc
  cmp -s "$file" "$source/$doc" || fail "$doc differs from the source's"
  [ "$(mode "$file")" = 644 ] || fail "$doc has mode $(mode "$file")"
done

# Manual pages: gzip -9 -n copies of the sources. The first 9 header bytes are the gzip
# magic, deflate, no flags (so no file name), a zero time stamp, and 02, best compression.
for page in pack.1 unpack.1 packtext.1 packtext.3; do
  file=$prefix/share/man/man${page##*.}/$page.gz
  gzip -dc "$file" | cmp -s - "$source/man/$page" || fail "$page.gz is not man/$page compressed"
  header=$(od -An -tx1 -N9 "$file" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || fail "$page.gz header $header: not gzip -9 -n"
  [ "$(mode "$file")" = 644 ] || fail "$page.gz has mode $(mode "$file")"
done

# The library. The header is the source's; the shared library is a file of mode 644 (Debian
# wants no program bits on a library) named by its SONAME link, and the link without a
# version, for the linker, names that; the static library is an archive.
lib=$prefix/$libdir
cmp -s "$prefix/include/packtext.h" "$source/lib/packtext.h" || fail "include/packtext.h differs from lib/packtext.h"
[ "$(mode "$prefix/include/packtext.h")" = 644 ] || fail "packtext.h has mode $(mode "$prefix/include/packtext.h")"
shared=libpacktext.so.$version
if [ ! -f "$lib/$shared" ] || [ -L "$lib/$shared" ]; then fail "$libdir/$shared is not a file"; fi
[ "$(mode "$lib/$shared")" = 644 ] || fail "$shared has mode $(mode "$lib/$shared")"
[ "$(readlink "$lib/libpacktext.so.$major")" = "$shared" ] ||
  fail "libpacktext.so.$major links to '$(readlink "$lib/libpacktext.so.$major")'"
[ "$(readlink "$lib/libpacktext.so")" = "libpacktext.so.$major" ] ||
  fail "libpacktext.so links to '$(readlink "$lib/libpacktext.so")'"
[ "$(head -c 8 "$lib/libpacktext.a")" = '!<arch>' ] || fail "libpacktext.a is not an archive"
[ "$(mode "$lib/libpacktext.a")" = 644 ] || fail "libpacktext.a has mode $(mode "$lib/libpacktext.a")"
if command -v readelf > /dev/null; then
  soname=$(readelf -dW "$lib/$shared" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libpacktext.so.$major" ] || fail "the shared library's SONAME is '$soname'"
fi
# The pkg-config file, written at install time, names the prefix of the install.
grep -qx "prefix=$prefix" "$lib/pkgconfig/packtext.pc" ||
  { cat "$lib/pkgconfig/packtext.pc" >&2; fail "packtext.pc does not name the prefix $prefix"; }
for file in "$lib/pkgconfig/packtext.pc" "$lib"/cmake/packtext/*.cmake; do
  [ "$(mode "$file")" = 644 ] || fail "$file has mode $(mode "$file")"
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
# packtext the same, by each of its names, with a text of LF line ends; under an emulator
# too, a link's program is told the link's name.
printf 'the cat\n' > cat.txt
"$@" "$prefix/bin/packtext" --lf cat.txt || fail "installed packtext exited with $?"
cmp -s cat.txt.w expected.w || fail "installed packtext wrote $(od -An -tx1 cat.txt.w)"
mv cat.txt cat.txt.before
"$@" "$prefix/bin/unpacktext" --lf cat.txt.w || fail "installed unpacktext exited with $?"
cmp -s cat.txt cat.txt.before || fail "installed unpacktext wrote $(od -An -tx1 cat.txt)"
"$@" "$prefix/bin/packtextcat" --lf cat.txt.w > cat.out || fail "installed packtextcat exited with $?"
cmp -s cat.out cat.txt || fail "installed packtextcat wrote $(od -An -tx1 cat.out)"

# The installed programs and libraries carry no .comment section (the compilers' version
# strings); readelf reads each member of the static library.
if command -v readelf > /dev/null; then
  for binary in bin/pack bin/unpack bin/packtext "$libdir/$shared" "$libdir/libpacktext.a"; do
    if readelf -SW "$prefix/$binary" | grep -qF ' .comment '; then
      fail "$binary still has a .comment section"
    fi
  done
fi

# An install from a build that lacks a file it takes stops before it copies anything. The
# companion's page link is taken aside for it: no other test reads it.
aside=$build/man/unpacktext.1.gz
mv "$aside" "$scratch/aside.1.gz"
if "$cmake" --install "$build" --prefix "$scratch/partial" > partial.log 2>&1; then
  mv "$scratch/aside.1.gz" "$aside"
  fail "cmake --install went on without man/unpacktext.1.gz"
fi
mv "$scratch/aside.1.gz" "$aside"
# CMake folds the lines of its messages.
tr -s ' \n' ' ' < partial.log | grep -q "lacks man/unpacktext.1.gz" || { cat partial.log; fail "the refusal does not name the file"; }
[ ! -e "$scratch/partial" ] || fail "the refused install put in place: $(find "$scratch/partial")"

# Uninstall, after a second install over the first, which finds the folders there: every
# file listed goes, and every folder the first install made but those that hold another's
# file; the folder that was there before stays.
cd "$scratch"
"$cmake" --install "$build" --prefix "$prefix" > reinstall.log || { cat reinstall.log; fail "reinstall"; }
mkdir -p "$prefix/share/doc/another"
touch "$prefix/share/doc/another/README"
"$cmake" -DMANIFEST="$manifest" "-DPACKAGE=pack-unpack;packtext" -P "$source/cmake/uninstall.cmake" \
  > uninstall.log 2>&1 || { cat uninstall.log; fail "uninstall"; }
grep -q "Removed $prefix/bin/pack\$" uninstall.log || { cat uninstall.log; fail "uninstall did not name bin/pack"; }
left=$(cd "$prefix" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "share share/doc share/doc/another share/doc/another/README share/man " ] ||
  { cat uninstall.log; fail "left after uninstall: $left"; }
[ ! -e "$build/install_folders.txt" ] || fail "the uninstall kept the list of folders"
# The same through DESTDIR, which the install puts before every path and the manifest
# leaves out.
stage=$scratch/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /opt/pack-unpack > stage_install.log ||
  { cat stage_install.log; fail "cmake --install with DESTDIR"; }
[ -x "$stage/opt/pack-unpack/bin/pack" ] || fail "no bin/pack under DESTDIR"
# The pkg-config file names the prefix the files will be used from, without DESTDIR.
grep -qx "prefix=/opt/pack-unpack" "$stage/opt/pack-unpack/$libdir/pkgconfig/packtext.pc" ||
  fail "packtext.pc under DESTDIR does not name the prefix /opt/pack-unpack"
DESTDIR=$stage "$cmake" -DMANIFEST="$manifest" -P "$source/cmake/uninstall.cmake" \
  > stage_uninstall.log 2>&1 || { cat stage_uninstall.log; fail "uninstall with DESTDIR"; }
left=$(find "$stage/opt/pack-unpack" -mindepth 1)
[ -z "$left" ] || fail "left after uninstall with DESTDIR: $left"
# Without a manifest, the uninstall fails and says so.
if "$cmake" -DMANIFEST="$scratch/none.txt" -P "$source/cmake/uninstall.cmake" > none.log 2>&1 ||
  ! grep -q "No install manifest" none.log; then
  cat none.log
  fail "uninstall without a manifest"
fi

echo "install tree: the $(wc -l < "$scratch/expected.txt") files, as expected; the installed programs work; uninstalled, with the folders the install made"
