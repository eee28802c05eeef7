#!/usr/bin/env bash
# Installs the Debian packages given as arguments when any of them is missing:
# as root directly, otherwise through sudo; when neither works it stops and
# prints the command to run.
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -eq 0 ]; then
  sh -c "$command"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo -E sh -c "$command"
else
  echo "Cannot install packages without root. Run this, then try again:" >&2
  echo "  sudo sh -c '$command'" >&2
  exit 1
fi
