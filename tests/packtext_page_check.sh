#!/bin/sh
# Holds the messages that packtext(1) and the README quote to the program's own: every line of
# the page's examples (.EX to .EE), or of the README's fenced blocks, that starts with
# "packtext: " must be one that packtext prints in one of the runs below, numbers aside, so
# that a message reworded in the code shows in its documents. The runs are those the
# documents show, on small texts of the same kinds.
# Usage: packtext_page_check.sh PACKTEXT PAGE SCRATCH_FOLDER [EMULATOR...]
# PAGE is a manual page, or a Markdown file (.md).
set -eu
packtext=$1
page=$2
scratch=$3
shift 3

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
said=$scratch/said.txt
: > "$said"
run() { "$@" >> "$said" 2>&1 || true; }

printf 'one' > b.txt
run "$@" "$packtext" b.txt
printf 'the cat\r\nsat on the mat\r\n' > notes.txt
run "$@" "$packtext" notes.txt
rm notes.txt
printf 'the cat\nsat on the mat\n' > notes.txt
run "$@" "$packtext" -v notes.txt
awk 'BEGIN { for (i = 0; i < 40; i++) printf "word "; print "" }' > long.txt
run "$@" "$packtext" --allow-loss long.txt
rm long.txt
run "$@" "$packtext" -d long.txt.w
run "$@" "$packtext" -x
printf 'one\r\ntwo\r\n' > dos.txt
run "$@" "$packtext" dos.txt

# The page's example lines, without groff's escapes; both sides with N for each number.
shape() { sed 's/[0-9][0-9]*/N/g'; }
case $page in
  *.md) awk '/^```/ { inside = !inside; next } inside' "$page" ;;
  *) sed -n '/^\.EX/,/^\.EE/p' "$page" | sed 's/\\-/-/g; s/\\(aq/'"'"'/g; s/\\e/\\/g' ;;
esac | grep '^packtext: ' | shape | LC_ALL=C sort -u > quoted.txt
shape < "$said" | LC_ALL=C sort -u > printed.txt
[ -s quoted.txt ] || fail "$page quotes no message"
missing=$(LC_ALL=C comm -23 quoted.txt printed.txt)
[ -z "$missing" ] || fail "$page quotes lines that packtext does not print:
$missing
It printed:
$(cat printed.txt)"
echo "$page: the $(wc -l < quoted.txt) messages it quotes are packtext's own"
