#!/usr/bin/env bash
# The Windows test programs run under 64-bit Wine with an Xvfb display, in a private
# prefix inside the build tree. This script owns that environment:
#
#   wine-env.sh STATE start   make the prefix if needed, start Xvfb and a persistent
#                             wineserver unless they already run for STATE
#   wine-env.sh STATE stop    stop the wineserver and Xvfb that `start` left running
#   wine-env.sh STATE run [--own-desktop RUNNER] PROGRAM [ARGS...]
#                             run one Windows program; when no server runs for STATE,
#                             start one for this program only and stop it afterwards.
#                             With --own-desktop, RUNNER (the tree's ownDesktop.exe)
#                             runs it on a desktop of its own, on an Xvfb display of
#                             its own.
#
# STATE is a folder of the build tree; it holds the prefix and the process ids.
# Nothing is downloaded: Mono and Gecko are disabled before the prefix is made.
set -euo pipefail

state=$1; shift
action=$1; shift
mkdir -p "$state"
state=$(cd "$state" && pwd)

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
# winemenubuilder is off too: a test that saves a shell link must not add menu entries to
# the machine's own desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset WINESERVER
wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || wine_loader=$(command -v wine64 || command -v wine)
export WINELOADER=$wine_loader
wineserver_bin=$(command -v wineserver)

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

# An Xvfb server whose process id and display number are kept in the folder $1.
start_xvfb() {
  local pidfile=$1/xvfb.pid dispfile=$1/xvfb.display
  if alive "$pidfile" && [ -s "$dispfile" ]; then return 0; fi
  rm -f "$pidfile" "$dispfile"
  # -displayfd lets the server pick a free display number and tell us which.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dispfile" </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    [ -s "$dispfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$dispfile" ]; then
    echo "wine-env: Xvfb did not start" >&2
    return 1
  fi
}

stop_xvfb() {
  local pidfile=$1/xvfb.pid
  if alive "$pidfile"; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
    for _ in $(seq 1 50); do alive "$pidfile" || break; sleep 0.1; done
  fi
  rm -f "$pidfile" "$1/xvfb.display"
}

use_display() { export DISPLAY=":$(tr -d '[:space:]' <"$1/xvfb.display")"; }

start_wineserver() {
  local pidfile=$state/wineserver.pid
  if alive "$pidfile"; then return 0; fi
  # -f keeps it in the foreground, so the id we record is the server's own.
  "$wineserver_bin" -f -p </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
}

stop_wineserver() {
  local pidfile=$state/wineserver.pid
  "$wineserver_bin" -k 2>/dev/null || true
  if alive "$pidfile"; then
    for _ in $(seq 1 50); do alive "$pidfile" || break; sleep 0.1; done
    kill "$(cat "$pidfile")" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}

wine_reg() { "$WINELOADER" reg add "$@" /f >/dev/null 2>&1; }

make_prefix() {
  [ -f "$WINEPREFIX/.vx-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1
  # Without a window manager every hide or close waits about 2 s unless Wine manages
  # nothing itself.
  wine_reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
  # A crashing test child must end, not wait on Wine's crash dialog.
  wine_reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d ''
  "$WINELOADER" winecfg -v win10 </dev/null >/dev/null 2>&1
  "$wineserver_bin" -w
  touch "$WINEPREFIX/.vx-ready"
}

# Prefix creation and server start are serialised: CTest runs tests in parallel.
with_lock() {
  exec 9>"$state/lock"
  flock 9
  "$@"
  flock -u 9
}

do_start() {
  start_xvfb "$state"
  use_display "$state"
  if ! alive "$state/wineserver.pid"; then
    make_prefix
    start_wineserver
    # Boot the prefix's service processes now, with no output attached: started by the
    # first test program instead, they would keep its output pipe open and CTest would
    # wait for them.
    "$WINELOADER" wineboot </dev/null >/dev/null 2>&1
  fi
}

do_stop() {
  stop_wineserver
  stop_xvfb "$state"
}

case "$action" in
  start) with_lock do_start ;;
  stop) with_lock do_stop ;;
  run)
    if [ "${1-}" = --own-desktop ] && [ ! -f "${2-}" ]; then
      echo "wine-env: the runner ${2-} is missing; build the tree's vx_own_desktop target" >&2
      exit 2
    fi
    own=0
    exec 9>"$state/lock"
    flock 9
    if ! alive "$state/wineserver.pid" || ! alive "$state/xvfb.pid"; then
      do_start
      own=1
    fi
    use_display "$state"
    flock -u 9
    # A program that ends before it has written a single byte never reached its main
    # function (every test program prints first): that is Wine failing to start it,
    # which happens rarely when many programs start at once. Run such a program once
    # more; a program that really fails that early fails again. The same holds for a
    # program ended by Xlib's fatal "X Error of failed request": only Wine's display
    # driver talks to the X server, and under load it rarely loses a race with a window
    # it has just destroyed. Under heavy load the race can repeat at once, so such a run
    # is tried up to three times, after a pause; a fault of the program's own repeats in
    # every run.
    #
    # This runner's own notices go to standard error, so that a test that judges the
    # program's standard output sees only what the program wrote.
    #
    # The program runs in a session of its own and writes to a file that is shown as it
    # grows. When it ends, what it started and left behind is ended too: a process of
    # Wine's that hangs after its own exit was reported would otherwise keep the output
    # open, and the test would wait for it until its time-out.
    out=$(mktemp)
    rc=0
    session=
    end_session() {
      [ -n "$session" ] || return 0
      local left
      for _ in $(seq 1 25); do
        left=$(pgrep -s "$session" -d ' ' || true)
        [ -n "$left" ] || break
        sleep 0.2
      done
      if [ -n "$left" ]; then
        echo "wine-env: ending what $1 left running: $left" >&2
        pkill -KILL -s "$session" || true
      fi
      session=
    }
    command=("$@")
    display=
    if [ "$1" = --own-desktop ]; then
      # The runner starts PROGRAM itself, so it gets PROGRAM's Windows path (drive Z: is
      # the root of the file system).
      program=$(realpath -m "$3")
      command=("$2" "Z:${program//\//\\}" "${@:4}")
      shift 2
      # The desktop gets a display of its own too: on a shared display the windows of
      # other desktops would still cover its windows on the screen and take the display's
      # focus from them.
      display=$(mktemp -d)
      start_xvfb "$display"
      use_display "$display"
    fi
    end_display() {
      [ -n "$display" ] || return 0
      stop_xvfb "$display"
      rm -rf "$display"
      display=
    }
    trap 'end_session "$1"; end_display; exit 143' TERM INT
    for attempt in 1 2 3; do
      : >"$out"
      setsid -w "$WINELOADER" "${command[@]}" </dev/null >"$out" 2>&1 &
      session=$!
      tail -n +1 -s 0.2 -f --pid="$session" "$out" &
      shown=$!
      set +e
      wait "$session"
      rc=$?
      wait "$shown"
      set -e
      end_session "$1"
      [ "$attempt" -eq 3 ] && break
      if [ ! -s "$out" ] && [ "$attempt" -eq 1 ]; then
        echo "wine-env: $1 ended with code $rc before writing anything; running it again" >&2
      elif [ "$rc" -ne 0 ] && grep -q '^X Error of failed request' "$out"; then
        echo "wine-env: $1 was ended by an error of Wine's display connection; running it again" >&2
        sleep 5
      else
        break
      fi
    done
    trap - TERM INT
    end_display
    rm -f "$out"
    if [ "$own" = 1 ]; then
      flock 9
      do_stop
      flock -u 9
    fi
    exit "$rc"
    ;;
  *) echo "usage: wine-env.sh STATE start|stop|run [--own-desktop RUNNER] PROGRAM [ARGS...]" >&2; exit 2 ;;
esac
