#!/usr/bin/env bash
# Checks the shell completions of packtext (programs/packtext/completions): each file parses
# in its shell (bash -n, zsh -n, fish --no-execute; a shell that is not installed is skipped
# and named), and the bash and fish ones offer what the words before the cursor ask for, in
# a folder of a text, packed files with two suffixes and a subfolder: the packed names where
# the command unpacks, tests or lists, the others where it packs.
# Usage: completions_check.sh COMPLETIONS_FOLDER SCRATCH_FOLDER
set -euo pipefail
completions=$1
scratch=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

bash -n "$completions/packtext.bash" || fail "packtext.bash does not parse"
if command -v zsh > /dev/null; then
  zsh -n "$completions/_packtext" || fail "_packtext does not parse"
else
  echo "zsh is not installed: _packtext not parsed"
fi
fish=
if command -v fish > /dev/null; then
  fish --no-execute "$completions/packtext.fish" || fail "packtext.fish does not parse"
  fish=fish
else
  echo "fish is not installed: packtext.fish not parsed"
fi

rm -rf "$scratch"
mkdir -p "$scratch/sub"
cd "$scratch"
touch notes.txt notes.txt.w 'two words.txt.w' other.pk

# The words of a command line as bash gives them to the completion (it cuts at "="), the
# last being the one at the cursor; the names that must be offered; and those that must not,
# each list with commas between its names.
cases=(
  "packtext ''|notes.txt,sub|notes.txt.w"
  "packtext -d ''|notes.txt.w,two words.txt.w,sub|notes.txt"
  "packtext -vt ''|notes.txt.w|notes.txt"
  "packtext --list ''|notes.txt.w|notes.txt"
  "unpacktext ''|notes.txt.w|notes.txt"
  "/usr/bin/packtextcat ''|notes.txt.w|notes.txt"
  "packtext -S .pk -d ''|other.pk|notes.txt.w"
  "packtext -dS.pk ''|other.pk|notes.txt.w"
  "packtext --suffix = .pk -l ''|other.pk|notes.txt.w"
  "packtext -o ''|notes.txt,notes.txt.w|"
  "packtext -oxd ''|notes.txt|notes.txt.w"
  "packtext -- -d ''|notes.txt|notes.txt.w"
  "packtext --un|--unpack|--rm"
  "packtext -T ''|0,16|notes.txt"
)
# shellcheck source=/dev/null
. "$completions/packtext.bash"
for entry in "${cases[@]}"; do
  IFS='|' read -r line offered unoffered <<< "$entry"
  eval "COMP_WORDS=($line)"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  # As bash runs it: without set -e, and where compopt, outside a completion, fails.
  set +e
  _packtext
  set -e
  IFS=, read -ra offered <<< "$offered"
  IFS=, read -ra unoffered <<< "$unoffered"
  for name in "${offered[@]}"; do
    printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "${name}" ||
      fail "bash, $line: '$name' not offered, only: ${COMPREPLY[*]}"
  done
  for name in "${unoffered[@]}"; do
    ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$name" ||
      fail "bash, $line: '$name' offered"
  done
done
echo "bash: the ${#cases[@]} command lines complete as they should"

# fish completes a command line as it is typed; it ends folders with /.
[ -n "$fish" ] || exit 0
fish_cases=(
  "packtext -d |notes.txt.w,sub/|notes.txt"
  "unpacktext |notes.txt.w|notes.txt"
  "packtext -vl --suffix=.pk |other.pk|notes.txt.w"
  "packtext -dS.pk |other.pk|notes.txt.w"
  "packtext -d -vS .pk |other.pk|notes.txt.w"
  "packtext --un|--unpack|--rm"
)
for entry in "${fish_cases[@]}"; do
  IFS='|' read -r line offered unoffered <<< "$entry"
  got=$(fish -c 'source $argv[1]; complete -C $argv[2]' "$completions/packtext.fish" "$line" |
    cut -f1)
  IFS=, read -ra offered <<< "$offered"
  IFS=, read -ra unoffered <<< "$unoffered"
  for name in "${offered[@]}"; do
    grep -qxF -- "$name" <<< "$got" || fail "fish, $line: '$name' not offered, only: $got"
  done
  for name in "${unoffered[@]}"; do
    ! grep -qxF -- "$name" <<< "$got" || fail "fish, $line: '$name' offered"
  done
done
echo "fish: the ${#fish_cases[@]} command lines complete as they should"
