#!/usr/bin/env bash
# Builds the guide and runs it on the bundled sample content. Arguments go to the guide program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >&2
exec ./build/bin/guide "$@"
