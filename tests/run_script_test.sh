#!/usr/bin/env bash
# The main job's script refuses a folder it did not make, and leaves it as it was.
#   bash tests/run_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$tmp/folder/PC1" "$tmp/folder/spool"
echo keep > "$tmp/folder/PC1/notes"
echo keep > "$tmp/file"
for demo in "$tmp/folder" "$tmp/file"; do
  status=0
  NIMBO_SKIP_BUILD=1 NIMBO_BUILD_DIR="$tmp/no-programs" NIMBO_HEADLESS=1 NIMBO_DEMO="$demo" \
    bash "$source_dir/scripts/run.sh" > "$tmp/out" 2> "$tmp/err" || status=$?
  [ "$status" = 1 ] || fail "$demo: exit status $status, not 1"
  grep -q "was not made by this script" "$tmp/err" || fail "$demo: no reason given: $(cat "$tmp/err")"
done
[ "$(cat "$tmp/folder/PC1/notes")" = keep ] && [ -d "$tmp/folder/spool" ] ||
  fail "the folder was changed"
[ ! -e "$tmp/folder/.nimbo-demo" ] || fail "the folder was marked as the script's own"
[ "$(cat "$tmp/file")" = keep ] || fail "the file was changed"
echo "refused both"
