#!/bin/sh
# Packs and unpacks a text in a scratch folder and shows what came of it.
# Usage: PACK=path UNPACK=path demo.sh TEXT SCRATCH_FOLDER
set -eu
text=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$text" "$scratch/q.q"
cd "$scratch"
"$PACK"
"$UNPACK"
size() { wc -c < "$1" | tr -d ' '; }
printf 'q.q  %7s bytes  (the text)\n' "$(size q.q)"
printf 'w.w  %7s bytes  (packed)\n' "$(size w.w)"
printf 'e.e  %7s bytes  (unpacked)\n' "$(size e.e)"
if cmp -s q.q e.e; then
  echo "e.e equals q.q: the round trip is exact (in $scratch)"
else
  echo "e.e differs from q.q (in $scratch)"
  exit 1
fi
