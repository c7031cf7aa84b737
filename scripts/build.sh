#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [DIR] [extra cmake options...]
# JOBS sets the job count (default: the machine's cores); TARGETS, when set, names the targets to
# build instead of all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
bash scripts/install-deps.sh
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
targets=()
for target in ${TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$dir" -j "${JOBS:-$(nproc)}" "${targets[@]}"
