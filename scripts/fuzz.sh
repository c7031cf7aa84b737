#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/<Target>.cpp) with clang and runs each for SECONDS
# (default 60) from its seed corpus in fuzz/corpus/<Target>/. Inputs found to reach new code are
# kept in build-fuzz/corpus/<Target>/ (so a later run goes on from there), anything that crashed,
# hung or leaked in build-fuzz/findings/<Target>/, each run's output in build-fuzz/logs/.
# JOBS targets run at once (default: the machine's cores). Exits with 1 when a target found
# something.
#
# Usage: scripts/fuzz.sh [SECONDS] [Target...]     e.g. scripts/fuzz.sh 3600 before a release
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc)}
dir=build-fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

CC=clang-16 CXX=clang++-16 JOBS=$jobs bash scripts/build.sh "$dir" \
  -DGUIDE_FUZZ=ON -DGUIDE_TESTS=OFF -DGUIDE_BENCH=OFF >/dev/null

mkdir -p "$dir/logs"
run_one() {
  local dir=$1 seconds=$2 target=$3
  mkdir -p "$dir/corpus/$target" "$dir/findings/$target"
  local seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  "$dir/bin/fuzz-$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$target/" "$dir/corpus/$target" "${seeds[@]}" \
    >"$dir/logs/$target.log" 2>&1 || true
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$dir" "$seconds" {}

status=0
printf '%-22s %14s %8s %8s %s\n' target executions seconds corpus findings
for target in "${targets[@]}"; do
  log="$dir/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "$dir/corpus/$target" -type f | wc -l)
  found=$(find "$dir/findings/$target" -type f | wc -l)
  printf '%-22s %14s %8s %8s %s\n' "$target" "${runs:-?}" "${took:-?}" "$corpus" "$found"
  if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
    status=1
  fi
done
exit $status
