#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are missing (installing needs root).
# One look at dpkg's database for all of them: a run with nothing to install stays quick.
set -euo pipefail

echo "-- checking the Debian packages: $*"
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
missing=()
for package in "$@"; do
  grep -qx "$package installed" <<< "$installed" || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "-- all $# are installed"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "these Debian packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "-- installing ${missing[*]}"
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
