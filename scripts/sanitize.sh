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
# The cancel of a download on the spool holds both engines still in turn and reads the progress
# through an orv process each 20 ms; under the sanitizers those processes are too slow for its
# six-second waits, so it runs in the normal suite only (its NATS twin runs here too).
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
  -E '^ClusterTest\.ADownloadCancelledHalfWayEndsWithNothingLeft$'
