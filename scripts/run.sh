#!/usr/bin/env bash
# The main job: builds everything (installing what is missing) and runs the program. Until the
# window exists this is the orv tool, which describes itself and the databank operations.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build/orv help
