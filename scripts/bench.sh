#!/usr/bin/env bash
# Builds everything and runs the benchmarks; the ratios are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build/databank_bench "$@"
