#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test; then the same tests built
# with the address and undefined-behaviour sanitizers, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  local start=$SECONDS
  "$@"
  echo "test.sh: [$*] took $((SECONDS - start)) s"
}
step bash scripts/build.sh
step ctest --test-dir build --output-on-failure -j"$(nproc)"
step bash scripts/sanitize.sh
step bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
