#!/bin/sh
# Checks the MIME type of packed files (cmake/debian/packtext-mime.xml) as the Debian
# package's users get it: update-mime-database, which dpkg's trigger runs, reads it in a
# scratch folder without a word on standard error, and gives the type its glob *.w and its
# comment. Exits 77, skipped, where update-mime-database (Debian: shared-mime-info) is not
# installed.
# Usage: mime_check.sh XML_FILE SCRATCH_FOLDER
set -eu
xml=$1
scratch=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v update-mime-database > /dev/null ||
  { echo "update-mime-database is not installed (Debian: shared-mime-info)"; exit 77; }
rm -rf "$scratch"
mime=$scratch/mime
mkdir -p "$mime/packages"
cp "$xml" "$mime/packages/packtext.xml"
# It warns of a folder outside the search path of the XDG variables.
XDG_DATA_DIRS=$scratch update-mime-database "$mime" 2> "$scratch/errors.txt" ||
  { cat "$scratch/errors.txt"; fail "update-mime-database"; }
[ ! -s "$scratch/errors.txt" ] || { cat "$scratch/errors.txt"; fail "update-mime-database complained"; }
grep -qx '50:application/x-packtext:\*\.w' "$mime/globs2" ||
  { cat "$mime/globs2"; fail "no glob *.w for application/x-packtext"; }
grep -q '<comment>packed text</comment>' "$mime/application/x-packtext.xml" ||
  fail "application/x-packtext has not the comment 'packed text'"
echo "application/x-packtext: *.w, packed text"
