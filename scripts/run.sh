#!/usr/bin/env bash
# Builds the guide and runs it on the bundled sample content. Arguments go to the guide program.
# Only the guide and what it needs (the packaged assets and the content tool that builds them) are
# built, not the tests and benchmarks; JOBS sets the job count (default: the machine's cores).
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS="guide guide_assets" bash scripts/build.sh build >&2
exec ./build/bin/guide "$@"
