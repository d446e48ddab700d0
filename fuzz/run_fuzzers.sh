#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for SECONDS_EACH seconds, all at the same
# time, each on a working copy of its seed corpus and saved regressions (the repository stays
# as it is), and fails if any of them finds a crash, a leak, a timeout or too much memory use.
# Prints each target's executions and seconds; the inputs that failed are kept in
# BUILD_FOLDER/fuzz-artifacts/<target>/ and shown in hex.
#
# Usage: fuzz/run_fuzzers.sh SECONDS_EACH [BUILD_FOLDER]   (default: build/fuzz)
# The build: cmake --workflow --preset fuzz
set -euo pipefail

usage="usage: $0 SECONDS_EACH [BUILD_FOLDER]"
seconds=${1:?$usage}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-$root/build/fuzz}" && pwd)
binaries=$build/fuzz
dict=$binaries/phrases.dict
artifacts=$build/fuzz-artifacts

# Every target has a seed corpus folder of its name.
targets=()
for corpus in "$root"/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
for target in "${targets[@]}"; do
  if [[ ! -x $binaries/$target ]]; then
    echo "$binaries/$target is missing; build it with: cmake --workflow --preset fuzz" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
[[ -f $dict ]] && options+=(-dict="$dict")

# Leaves "status seconds" in the target's result file; a run that never started fails.
run_target() {
  local target=$1
  local corpus=$work/$target/corpus
  mkdir -p "$corpus"
  echo "-1 0" >"$work/$target/result"
  rm -rf "${artifacts:?}/$target"
  mkdir -p "$artifacts/$target"
  cp "$root/fuzz/corpus/$target"/* "$corpus"/
  if [[ -d $root/fuzz/regressions/$target ]]; then
    find "$root/fuzz/regressions/$target" -maxdepth 1 -type f -exec cp {} "$corpus"/ \;
  fi
  local start=$SECONDS
  local status=0
  "$binaries/$target" "${options[@]}" -artifact_prefix="$artifacts/$target/" "$corpus" \
    >"$work/$target/log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$work/$target/result"
}

for target in "${targets[@]}"; do
  run_target "$target" &
done
wait

stat_of() {
  sed -n "s/^stat::$2: *//p" "$work/$1/log" | tail -n 1
}

failed=()
printf '%-22s %12s %8s %8s %10s %7s  %s\n' target executions seconds exec/s new_units rss_mb result
for target in "${targets[@]}"; do
  read -r status elapsed <"$work/$target/result"
  result=ok
  if [[ $status != 0 ]]; then
    result="FAILED (status $status)"
    failed+=("$target")
  fi
  printf '%-22s %12s %8s %8s %10s %7s  %s\n' "$target" \
    "$(stat_of "$target" number_of_executed_units)" "$elapsed" \
    "$(stat_of "$target" average_exec_per_sec)" "$(stat_of "$target" new_units_added)" \
    "$(stat_of "$target" peak_rss_mb)" "$result"
done

for target in "${failed[@]}"; do
  echo
  echo "=== $target: the end of its log"
  tail -n 60 "$work/$target/log"
  for input in "$artifacts/$target"/*; do
    [[ -f $input ]] || continue
    echo "--- $input ($(wc -c <"$input") bytes):"
    od -An -tx1 -v "$input" | head -n 40
  done
done
[[ ${#failed[@]} == 0 ]]
