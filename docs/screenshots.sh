#!/bin/sh
# Takes the README's screenshots: runs the tour (tests/tst_Tour.cpp) on a
# virtual X server, where it keeps each main screen as docs/<screen>.png.
# Needs Xvfb and ImageMagick's import. Usage: docs/screenshots.sh [build dir]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tst_Tour -j"$(nproc)"

# The first display number that no X server holds.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
done
Xvfb ":$n" -screen 0 1400x900x24 -nolisten tcp &
server=$!
trap 'kill "$server"' EXIT INT TERM
tries=0
until [ -e "/tmp/.X11-unix/X$n" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || { echo "Xvfb :$n did not start" >&2; exit 1; }
    sleep 0.1
done

# German dates on the tiles, as the program's users see them.
DISPLAY=":$n" QT_QPA_PLATFORM=xcb LC_TIME=de_DE.UTF-8 RAVO_TOUR_SCREENS="$PWD/docs" "$build/bin/tst_Tour"
ls -l docs/*.png
