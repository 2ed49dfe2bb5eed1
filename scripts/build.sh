#!/usr/bin/env bash
# Installs what the build needs (Debian packages; installing needs root) and builds everything
# into build/. Warnings are errors unless ORV_WERROR=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make libgtest-dev libbenchmark-dev libsqlite3-dev qt6-base-dev xvfb xauth
  fonts-dejavu-core procps zlib1g-dev nats-server libnats-dev libcrypt-dev)
bash scripts/ensure_packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR="${ORV_WERROR:-ON}" >/dev/null
cmake --build build -j"$(nproc)"
