#!/usr/bin/env bash
# Takes the README's picture of the window: the main job's cluster, and PC1's window after a
# search for "Audio", drawn under Xvfb, saved as docs/window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs
NIMBO_SCREENSHOT="$(pwd)/docs/window.png" NIMBO_HEADLESS=1 bash scripts/run.sh
