#!/usr/bin/env bash
# Builds everything and runs the benchmarks: the databank store against its baselines and SQLite,
# draining queues, and the end-to-end search and download of a cluster, each over the spool
# folder and over message servers in the same run, and the idle share of a core of each program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build/databank_bench "$@"
build/queue_bench
build/share_bench
build/collection_search_bench 10
build/search_answer_bench
build/terminal_search_bench 5
build/search_bench 10
build/transfer_bench 100
build/transfer_bench 1024
build/idle_bench 60
build/transfer_record_bench
