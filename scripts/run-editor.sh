#!/usr/bin/env bash
# Runs the editor Vorlix2: installs what is missing, builds the win64 tree (only the
# editor), and starts the editor under 64-bit Wine with the model file given, or with the
# sample model testdata/models/cube.p3d when none is given.
#
#   bash scripts/run-editor.sh [MODEL]
#
# With a display ($DISPLAY set) the editor opens there and the script ends when it is
# closed. Without one (or with VX_HEADLESS=1) it runs on Xvfb, writes a screenshot of the
# editor's window to build/win64/shell/Vorlix2-screenshot.png, closes the editor the way
# a user would (its window is asked to close) and says where the screenshot is. Exits
# non-zero when the build fails or the editor does not start or does not end cleanly.
# Every wait is bounded: an editor that does not end within 60 s of the close request
# (or whose window never appears) is killed, and what was on the screen is kept beside
# the screenshot (Vorlix2-hang.png, the window list in Vorlix2-hang-windows.txt).
#
# VX_BUILD_DIR chooses the build folder (default build/), VX_JOBS the parallel jobs,
# VX_WINE_STATE the Wine state folder (default: the win64 tree's, shared with its tests).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
jobs=${VX_JOBS:-$(nproc)}
tree=$build/win64
state=${VX_WINE_STATE:-$tree/wine}
model=${1:-$root/testdata/models/cube.p3d}

"$root/scripts/install-deps.sh"

if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$tree" -j "$jobs" --target Vorlix2
exe=$tree/shell/Vorlix2.exe
shot=$tree/shell/Vorlix2-screenshot.png

if [ ! -f "$model" ]; then
  echo "run-editor: no such model file: $model" >&2
  exit 1
fi
model=$(cd "$(dirname "$model")" && pwd)/$(basename "$model")

# The private prefix, Xvfb and the wineserver; stopped again at the end when this run
# started them.
running_before=0
if [ -f "$state/wineserver.pid" ] && kill -0 "$(cat "$state/wineserver.pid")" 2>/dev/null; then
  running_before=1
fi
bash "$root/scripts/wine-env.sh" "$state" start
cleanup() {
  if [ "$running_before" = 0 ]; then bash "$root/scripts/wine-env.sh" "$state" stop; fi
}
trap cleanup EXIT

export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
headless=${VX_HEADLESS:-0}
[ -n "${DISPLAY:-}" ] || headless=1
[ "$headless" = 1 ] && export DISPLAY=":$(tr -d '[:space:]' <"$state/xvfb.display")"

# The editor takes Windows paths; the prefix maps the Linux root to drive Z:.
winmodel=$(timeout 60 "$wine" winepath -w "$model" 2>/dev/null | tr -d '\r') || true
if [ -z "$winmodel" ]; then
  echo "run-editor: winepath gave no Windows path for $model within 60 s" >&2
  exit 1
fi

if [ "$headless" = 0 ]; then
  "$wine" "$exe" "$winmodel"
  exit $?
fi

# The first start asks its first-run questions before the model opens; the picture is of
# the model in four views, so this run counts as a later start with that option set.
timeout 60 "$wine" reg add 'HKCU\Software\Velmora\Vorlix2\CConfig' /v FirstRun /t REG_DWORD /d 1 /f \
  >/dev/null 2>&1 || true
timeout 60 "$wine" reg add 'HKCU\Software\Velmora\Vorlix2\CConfig' /v '#Start in four views' /t REG_SZ /d 1 /f \
  >/dev/null 2>&1 || true
"$wine" "$exe" "$winmodel" </dev/null >/dev/null 2>&1 &
editor=$!
hangshot=$tree/shell/Vorlix2-hang.png
hanglist=$tree/shell/Vorlix2-hang-windows.txt
rm -f "$hangshot" "$hanglist"
# Keeps what is on the screen, ends the editor and fails, naming what did not happen.
give_up() {
  timeout 30 import -window root "$hangshot" >/dev/null 2>&1 || true
  timeout 10 xwininfo -root -tree >"$hanglist" 2>&1 || true
  echo "run-editor: $1; the screen: $hangshot, its windows: $hanglist" >&2
  if [ -f "$tree/shell/Vorlix2.log" ]; then
    echo "run-editor: the end of the editor's log:" >&2
    tail -n 20 "$tree/shell/Vorlix2.log" >&2 || true
  fi
  timeout 20 "$wine" taskkill /f /im Vorlix2.exe >/dev/null 2>&1 || true
  sleep 1
  kill -KILL "$editor" 2>/dev/null || true
  exit 1
}
# The main window's caption ends with the program's title once the model is open.
window=
for _ in $(seq 1 300); do
  window=$(timeout 10 xwininfo -root -tree 2>/dev/null | awk '/ - Vorlix2"/ {print $1; exit}') || true
  [ -n "$window" ] && break
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || give_up "the editor's window did not appear"
# The model opens at the editor's first timer tick; its name then leads the caption.
name=$(basename "$model")
name=${name%.*}
for _ in $(seq 1 100); do
  timeout 10 xwininfo -root -tree 2>/dev/null | grep -qF "\"$name" && break
  sleep 0.1
done
# Let it paint before the picture is taken.
sleep 1
timeout 60 import -window "$window" "$shot" || give_up "no screenshot of the editor's window within 60 s"
# Asked to close as a user would; the editor then shuts down on its own, within 60 s.
timeout 60 "$wine" taskkill /im Vorlix2.exe >/dev/null 2>&1 || true
for _ in $(seq 1 600); do
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$editor" 2>/dev/null; then
  give_up "the editor hung: it did not end within 60 s of the close request"
fi
status=0
wait "$editor" || status=$?
echo "run-editor: the editor showed $model; screenshot of its window: $shot"
if [ "$status" -ne 0 ]; then
  echo "run-editor: the editor ended with code $status" >&2
  exit 1
fi
