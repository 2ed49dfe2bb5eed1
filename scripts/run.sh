#!/usr/bin/env bash
# The main job: a cluster of three ORV computers on this host. It builds everything, makes the
# three computers (prefixes) in one folder, gives each a small collection of generated files,
# starts their engines and the responders of the two others, searches the cluster for "Audio"
# from the first computer through the headless window, pages through the rows, downloads a hit
# of another computer and shows that it arrived whole; then it stops every process it started.
#
#   NIMBO_DEMO=DIR        the cluster's folder (default: demo-cluster in the project); a folder
#                         of its own, marked by a file .nimbo-demo, or a new or empty one
#   NIMBO_SKIP_BUILD=1    use the programs as they are built
#   NIMBO_BUILD_DIR=DIR   where the programs are built (default: build in the project)
#   NIMBO_SCREENSHOT=FILE at the end, PC3's engine hangs and PC1's window searches again: a picture
#                         of it, with PC3 named as not answering (drawn under Xvfb)
#   KESTRIX_SCREENSHOT=FILE a picture of PC1's Kestrix after the download: the Organizer of the
#                         files PC1 shares (drawn under Xvfb)
#   NIMBO_HEADLESS=1      no window even where a display is present
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
build=${NIMBO_BUILD_DIR:-$project/build}
orv=$build/orv
nimbo=$build/nimbo
demo=${NIMBO_DEMO:-$project/demo-cluster}
marker=$demo/.nimbo-demo
nodes=(PC1 PC2 PC3)

# The folder is emptied of an earlier cluster before each run: it must be one this script made.
if [ -e "$demo" ] && [ ! -f "$marker" ] &&
  [ -n "$(ls -A "$demo" 2>/dev/null || echo unreadable)" ]; then
  echo "run.sh: $demo is not empty and was not made by this script (it has no .nimbo-demo);" \
    "choose another folder with NIMBO_DEMO=DIR" >&2
  exit 1
fi
if [ "${NIMBO_SKIP_BUILD:-}" != 1 ]; then
  echo "== Building the programs (a first build takes several minutes)"
  bash scripts/build.sh orv nimbo kestrix
fi

# The processes this script starts in the background, each stopped by its pid.
started=()
stop_all() {
  local node pid
  # An engine ends the responders it started on a request; stopping the computers first leaves
  # only this script's own processes.
  for node in "${nodes[@]}"; do
    [ -d "$demo/$node" ] && { "$orv" --prefix "$demo/$node" stop >/dev/null 2>&1 || true; }
  done
  for pid in "${started[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 1 50); do
    any_runs || return 0
    sleep 0.1
  done
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
any_runs() {
  local pid
  for pid in "${started[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}
trap stop_all EXIT

# Sample files of three categories, generated here: a short tone as WAV, a text, a small image.
make_samples() {
  local drive=$1 node=$2
  mkdir -p "$drive/Music" "$drive/Docs" "$drive/Pictures" "$drive/Downloads"
  awk -v node="$node" 'BEGIN {
      n = 8000; printf "RIFF"; le32(36 + n); printf "WAVEfmt "; le32(16); le16(1); le16(1);
      le32(8000); le32(8000); le16(1); le16(8); printf "data"; le32(n);
      for (i = 0; i < n; i++) printf "%c", 128 + int(100 * sin(i * (0.05 + length(node) / 100)));
    }
    function le16(v) { printf "%c%c", v % 256, int(v / 256) % 256 }
    function le32(v) { le16(v % 65536); le16(int(v / 65536)) }' > "$drive/Music/$node theme.wav"
  printf 'Notes of %s\nThe cluster of three computers searches itself.\n' "$node" > "$drive/Docs/$node notes.txt"
  { printf 'P6\n16 16\n255\n'; head -c 768 /dev/zero | tr '\0' '\200'; } > "$drive/Pictures/$node sky.ppm"
}

# Shares one file of a computer, as its user would from a terminal.
offer() {
  local prefix=$1 description=$2 file=$3
  "$orv" --prefix "$prefix" share add "$file" --description "$description" >/dev/null
}

echo "== Making a cluster of three computers in $demo"
# The computers of an earlier run may still run if that run was killed.
stop_all
mkdir -p "$demo"
touch "$marker"
for node in "${nodes[@]}" spool; do rm -rf "${demo:?}/$node"; done
for node in "${nodes[@]}"; do
  prefix=$demo/$node
  "$orv" --prefix "$prefix" init --node "$node" --cluster "$demo/spool" >/dev/null
  make_samples "$prefix/drive_c" "$node"
  offer "$prefix" "Audio: a short tone of $node" "$prefix/drive_c/Music/$node theme.wav"
  offer "$prefix" "Text: notes of $node" "$prefix/drive_c/Docs/$node notes.txt"
  offer "$prefix" "Picture: the sky over $node" "$prefix/drive_c/Pictures/$node sky.ppm"
done
echo "   PC1 shares: $("$orv" --prefix "$demo/PC1" share list | cut -f5 | tr '\n' ' ')"

echo "== Starting the engines, and the responders of PC2 and PC3"
declare -A engine
for node in "${nodes[@]}"; do
  "$orv" --prefix "$demo/$node" engine &
  started+=("$!")
  engine[$node]=$!
done
for node in PC2 PC3; do
  "$nimbo" --headless --serve --prefix "$demo/$node" 2>/dev/null &
  started+=("$!")
done
for _ in $(seq 1 100); do
  # The folder is empty until the first engine has beaten: grep then fails, and under pipefail
  # so would the assignment.
  alive=$({ grep -l 'EXISTS!' "$demo/PC1/drive_c/ORV/Cluster/Nodes/"* 2>/dev/null || true; } | wc -l)
  [ "$alive" -eq 3 ] && break
  sleep 0.1
done
echo "   nodes PC1 knows: $(ls "$demo/PC1/drive_c/ORV/Cluster/Nodes" | tr '\n' ' ')"

echo "== PC1 searches the cluster for \"Audio\" in its headless window"
coproc WINDOW { exec "$nimbo" --headless --prefix "$demo/PC1" 2>/dev/null; }
started+=("$WINDOW_PID")
# Sends one command to the window and puts its output into $out (no subshell: the window's
# pipes are only open in this shell).
ask() {
  printf '%s\n' "$1" >&"${WINDOW[1]}"
  out=""
  local line
  while IFS= read -r line <&"${WINDOW[0]}"; do
    [ "$line" = . ] && return 0
    out+="$line"$'\n'
  done
}
show() { printf '%s' "$out" | tr '\t' ' ' | sed 's/^/   /'; }

ask "select Audio"
ask "find"
for _ in $(seq 1 40); do
  ask status
  case "$out" in 100%*"3 node(s) responded."*) break ;; esac
  ask "run 250"
done
echo "-- status:"; show
ask rows; echo "-- rows 0 to 2:"; show
ask down
ask rows; echo "-- one row down, rows 1 to 3:"; show
ask up

# A hit of another computer: the first shown row whose source is not PC1.
ask rows
row=0
while IFS= read -r line; do
  case "$line" in PC1:* | "") row=$((row + 1)) ;; *) break ;; esac
done <<< "$(printf '%s' "$out" | cut -f1)"
ask "click-row $row"
ask details; echo "-- details of row $row:"; show
url=$(printf '%s' "$out" | cut -f1)
ask 'download C:\Downloads'
state=""
for _ in $(seq 1 50); do
  state=$("$orv" --prefix "$demo/PC1" db get 'C:\ORV\Engine\Transfers.dat' 'Transfer1 state')
  case "$state" in done | failed*) break ;; esac
  ask "run 100"
done
ask quit

source_node=${url#orv://}
source_node=${source_node%%/*}
name=${url##*\\}
arrived="$demo/PC1/drive_c/Downloads/$name"
original="$demo/$source_node/drive_c/Music/$name"
echo "== Downloading $url into C:\\Downloads of PC1: $state"
if [ "$state" = done ] && cmp -s "$arrived" "$original"; then
  echo "   arrived whole: $(stat -c %s "$arrived") bytes, the same as on $source_node"
else
  echo "   the download did not arrive" >&2
  exit 1
fi
if [ -n "${KESTRIX_SCREENSHOT:-}" ]; then
  echo "== A picture of PC1's Kestrix, the Organizer of its shared files: $KESTRIX_SCREENSHOT"
  xvfb-run -a -s "-screen 0 1024x768x24" "$build/kestrix" --prefix "$demo/PC1" \
    --screenshot "$KESTRIX_SCREENSHOT" 2>/dev/null
fi
if [ "${NIMBO_HEADLESS:-}" != 1 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "== PC1's window is open: search, page, download, drop files; close it to stop the cluster"
  "$nimbo" --prefix "$demo/PC1" 2>/dev/null || true
fi
if [ -n "${NIMBO_SCREENSHOT:-}" ]; then
  # Frozen, not stopped: a stopped engine leaves the cluster, a frozen one is a node that hangs.
  echo "== PC3's engine hangs; a picture of PC1's window after a search for \"Audio\" that PC3"
  echo "   does not answer: $NIMBO_SCREENSHOT"
  kill -STOP "${engine[PC3]}"
  xvfb-run -a -s "-screen 0 1024x768x24" "$nimbo" --prefix "$demo/PC1" --search Audio \
    --screenshot "$NIMBO_SCREENSHOT" 2>/dev/null
  kill -CONT "${engine[PC3]}"
fi
echo "== Stopping the cluster"
