#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ into build-fuzz/ and runs each for a bounded time: the
# first argument, in seconds (20 by default). Each starts from its seed corpus fuzz/corpus/<target>/
# and keeps what it learns in build-fuzz/corpus/<target>/; an input that crashes a target or breaks
# one of its properties is saved as build-fuzz/findings/<target>-crash-<hash>, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

bash scripts/ensure_packages.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
  >/dev/null
cmake --build build-fuzz -j"$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p build-fuzz/findings
failed=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  mkdir -p "build-fuzz/corpus/$target"
  echo "fuzz: $target for ${seconds} s"
  if ! "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/corpus/$target" "$seeds" >"build-fuzz/$target.log" 2>&1; then
    tail -n 40 "build-fuzz/$target.log" >&2
    failed+=("$target")
  fi
  grep -E "^stat::number_of_executed_units" "build-fuzz/$target.log" || true
done
if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
