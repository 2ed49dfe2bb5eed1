#!/usr/bin/env bash
# Builds the programs and tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (clang; the benchmarks are left out) and runs every test there. The first report of
# either sanitizer ends its process, so it fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure_packages.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON \
  -DORV_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
