#!/usr/bin/env bash
# Takes the README's pictures: the main job's cluster, PC1's window after a search for "Audio"
# saved as docs/window.png, and PC1's Kestrix with the files it shares as docs/kestrix.png, both
# drawn under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs
NIMBO_SCREENSHOT="$(pwd)/docs/window.png" KESTRIX_SCREENSHOT="$(pwd)/docs/kestrix.png" \
  NIMBO_HEADLESS=1 bash scripts/run.sh
