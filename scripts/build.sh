#!/usr/bin/env bash
# Installs what the build needs (Debian packages; installing needs root) and builds into build/
# the targets named as arguments, or everything. Warnings are errors unless ORV_WERROR=OFF.
# Each step says what it does, and the build shows its progress a line per file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make ninja-build libgtest-dev libbenchmark-dev libsqlite3-dev qt6-base-dev
  xvfb xauth fonts-dejavu-core procps zlib1g-dev nats-server libnats-dev libcrypt-dev dpkg-dev file
  systemd openssl python3 graphviz)
# dpkg-dev and file: cpack reads with them which libraries the packaged programs need.
# systemd: the install test reads the services with systemd-analyze, which needs no running systemd.
# openssl: the cluster tests make the certificates of servers that speak TLS.
# python3: a test reads orv search's JSON with another program's parser.
# graphviz: the build draws the picture of its floors.
bash scripts/ensure_packages.sh "${packages[@]}"

# A new tree is made for Ninja, which finds nothing to do in a fraction of a second where make's
# walk through every target takes seconds; a tree configured before keeps its generator. A
# configured tree reconfigures itself when a CMakeLists.txt changes, so it is configured again
# only when asked to change the warnings.
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR="${ORV_WERROR:-ON}")
if [ ! -f build/CMakeCache.txt ]; then
  echo "-- configuring build/"
  cmake -S . -B build -G Ninja "${configure[@]}"
elif [ -n "${ORV_WERROR:-}" ]; then
  echo "-- configuring build/ again"
  cmake -S . -B build "${configure[@]}"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
echo "-- building ${*:-everything} in build/"
cmake --build build -j"$(nproc)" "${targets[@]}"
