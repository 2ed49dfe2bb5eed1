#!/usr/bin/env bash
# The programs installed with `cmake --install` into a temporary folder: what lands where, the
# services as systemd reads them, the launchers that `orv init` writes from there, and the main job
# run on the installed programs.
#   bash tests/install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
tmp=$(realpath "$(mktemp -d)")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$tmp/usr" >/dev/null
bin=$tmp/usr/bin
[ "$(ls "$bin" | tr '\n' ' ')" = "kestrix nimbo orv " ] ||
  fail "bin holds $(ls "$bin" | tr '\n' ' '), not just the three programs"
for file in share/applications/nimbo.desktop share/applications/kestrix.desktop \
  share/icons/hicolor/scalable/apps/nimbo.svg share/icons/hicolor/scalable/apps/kestrix.svg; do
  [ -s "$tmp/usr/$file" ] || fail "$file is not installed"
done
grep -qx 'Exec=nimbo' "$tmp/usr/share/applications/nimbo.desktop" ||
  fail "the desktop entry does not start nimbo"

# The services, where a package puts them for systemd, starting the installed orv. systemd reads
# them without running: whatever it says of them (an unknown key, a value it ignores, a program
# that is not there) is a fault, although only some of it fails the verification.
units=$tmp/usr/lib/systemd
for scope in system user; do
  grep -qxF "ExecStart=\"$bin/orv\" --prefix \"%f\" engine" "$units/$scope/orv-engine@.service" ||
    fail "the $scope engine service does not start the installed orv"
done
verify() {
  local said
  said=$("$@" 2>&1) || fail "$*: $said"
  [ -z "$said" ] || fail "$*: $said"
}
verify systemd-analyze verify "$units/system/orv-engine@.service" "$units/system/orv-nats@.service"
mkdir -m 0700 "$tmp/runtime"
verify env XDG_RUNTIME_DIR="$tmp/runtime" systemd-analyze --user verify \
  "$units/user/orv-engine@.service"

# The package holds the same, its engine services starting the orv it installs, and makes the
# system service's user when it is installed.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$tmp/package" >/dev/null
deb=$(echo "$tmp"/package/*.deb)
dpkg-deb -c "$deb" > "$tmp/package/files"
for unit in system/orv-engine@.service system/orv-nats@.service user/orv-engine@.service; do
  grep -q " \./usr/lib/systemd/$unit\$" "$tmp/package/files" || fail "the package lacks $unit"
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/lib/systemd/$unit" |
    cmp -s - <(sed "s#\"$bin/orv\"#\"/usr/bin/orv\"#" "$units/$unit") ||
    fail "the package's $unit is not the installed one starting /usr/bin/orv"
done
dpkg-deb -I "$deb" postinst | grep -q 'useradd --system' || fail "the package makes no user orv"

# Launchers name a program by its name where PATH finds the installed one, else by its path.
launcher() { tail -n 1 "$1/drive_c/ORV/$2/$2.EXE"; }
check_launchers() {
  local prefix=$1 orv=$2 nimbo=$3 kestrix=$4
  [ "$(launcher "$prefix" Nimbo)" = "exec $nimbo --headless --serve --prefix '$prefix'" ] ||
    fail "Nimbo's launcher in $prefix: $(launcher "$prefix" Nimbo)"
  [ "$(launcher "$prefix" Engine)" = "exec $orv --prefix '$prefix' engine" ] ||
    fail "the engine's launcher in $prefix: $(launcher "$prefix" Engine)"
  [ "$(launcher "$prefix" KSX)" = "exec $kestrix --prefix '$prefix'" ] ||
    fail "Kestrix's launcher in $prefix: $(launcher "$prefix" KSX)"
}
PATH="$bin:$PATH" orv --prefix "$tmp/on-path" init --node A --cluster "$tmp/spool-a"
check_launchers "$tmp/on-path" "'orv'" "'nimbo'" "'kestrix'"
PATH=/usr/bin:/bin "$bin/orv" --prefix "$tmp/off-path" init --node B --cluster "$tmp/spool-b"
check_launchers "$tmp/off-path" "'$bin/orv'" "'$bin/nimbo'" "'$bin/kestrix'"

# The main job on the installed programs.
demo=$tmp/demo
PATH="$bin:$PATH" NIMBO_SKIP_BUILD=1 NIMBO_BUILD_DIR="$bin" NIMBO_HEADLESS=1 NIMBO_DEMO="$demo" \
  bash "$source_dir/scripts/run.sh" > "$tmp/run.out" || { cat "$tmp/run.out"; fail "the main job failed"; }
grep -q '^   arrived whole: 8044 bytes' "$tmp/run.out" || { cat "$tmp/run.out"; fail "no whole download"; }
check_launchers "$demo/PC2" "'orv'" "'nimbo'" "'kestrix'"
# Every program it started has ended and left its computer's registry.
for node in PC1 PC2 PC3; do
  for app in Engine Nimbo; do
    running=$("$bin/orv" --prefix "$demo/$node" status is-running "$app")
    [ "$running" = False ] || fail "$app of $node still runs after the main job"
  done
done
echo "installed, initialised and ran the main job from $bin"
