#!/usr/bin/env bash
# Starts the real program under a virtual display, finds its window, closes it as a user
# does, and checks the exit code and the configuration folder; then once more under a window
# manager (openbox), where a resize by the user must not move the window. Screenshots go to
# OUTPUT.
#   smoke.sh LUMIVANT SMOKE_CLIENT OUTPUT
# Exit 77 (skipped) only when xvfb-run is missing.
set -uo pipefail
lumivant=$1 client=$2 output=$3

if [[ "${SMOKE_INSIDE_XVFB:-}" != 1 ]]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "smoke: xvfb-run is missing; skipped"
    exit 77
  fi
  mkdir -p "$output"
  SMOKE_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x900x24" "$0" "$@"
fi

unset QT_QPA_PLATFORM
# Under the sanitizers: the X11 platform's session-bus library keeps a buffer until exit.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failures=0
fail() {
  echo "smoke: FAILED: $*"
  failures=$((failures + 1))
}

# Waits for the program to end (at most 20 s); sets rc to its exit code.
finish() {
  local pid=$1
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "smoke: the program did not end; stopping it"
    kill "$pid"
  fi
  wait "$pid"
  rc=$?
}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# 1. A fresh machine: the window opens, the close box ends the program with 0.
HOME=$home/fresh XDG_DATA_HOME=$home/fresh/data "$lumivant" &
pid=$!
if id=$("$client" find "Lumivant - 1.1" 30); then
  sleep 1
  "$client" shot "$output/main_window.png" || fail "no screenshot"
  "$client" close "$id"
  finish "$pid"
  [[ "$rc" == 0 ]] || fail "exit code $rc after the close request"
else
  fail "no window titled 'Lumivant - 1.1'"
  kill "$pid" 2>/dev/null
fi
[[ -d "$home/fresh/data/Lumivant/config" ]] || fail "Lumivant/config was not created"

# 2. A file where the configuration folder belongs: one error box, no main window, exit 0.
mkdir -p "$home/blocked/data"
echo "a file" >"$home/blocked/data/Lumivant"
HOME=$home/blocked XDG_DATA_HOME=$home/blocked/data "$lumivant" &
pid=$!
if box=$("$client" find "Lumivant" 30); then
  sleep 0.5
  "$client" shot "$output/error_box.png" || fail "no screenshot"
  "$client" find "Lumivant - 1.1" 0 >/dev/null && fail "the main window opened"
  "$client" close "$box"
  finish "$pid"
  [[ "$rc" == 0 ]] || fail "exit code $rc after the error box"
else
  fail "no error box"
  kill "$pid" 2>/dev/null
fi
[[ -e "$home/blocked/data/Lumivant/config/option.json" ]] && fail "options were written"

# 3. Under a window manager: it knows the smallest size before the window shows, and a
#    resize by the user that runs into it leaves the window where it is.
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  HOME=$home/wm XDG_DATA_HOME=$home/wm/data "$lumivant" &
  pid=$!
  # "X Y WIDTH HEIGHT" of the window's client area on the screen.
  place() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'; }
  if id=$("$client" find "Lumivant - 1.1" 30); then
    sleep 1
    xprop -id "$id" WM_NORMAL_HINTS | grep -q "minimum size: 804 by 761" ||
      fail "the window manager does not know the smallest size 804 x 761"
    read -r x y w h < <(place "$id")
    [[ "$w" == 804 ]] || fail "opens $w wide, not at its smallest width 804"
    # The user drags the bottom right corner of the frame up and left, past the smallest size.
    cx=$((x + w)) cy=$((y + h + 3))
    xdotool mousemove "$cx" "$cy" sleep 0.3 mousedown 1 sleep 0.3 \
      mousemove $((cx - 60)) $((cy - 60)) sleep 0.3 mousemove $((cx - 250)) $((cy - 250)) sleep 0.3 \
      mouseup 1
    sleep 1
    read -r x2 y2 w2 h2 < <(place "$id")
    [[ "$x2 $y2" == "$x $y" ]] || fail "the resize moved the window from $x,$y to $x2,$y2"
    [[ "$w2 $h2" == "804 761" ]] || fail "resized to $w2 x $h2, not to the smallest 804 x 761"
    "$client" shot "$output/window_manager_smallest.png" || fail "no screenshot"
    "$client" close "$id"
    finish "$pid"
    [[ "$rc" == 0 ]] || fail "exit code $rc under the window manager"
  else
    fail "no window titled 'Lumivant - 1.1' under the window manager"
    kill "$pid" 2>/dev/null
  fi
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
else
  fail "openbox is missing (scripts/install-deps installs it)"
fi

if ((failures > 0)); then
  exit 1
fi
echo "smoke: passed; screenshots in $output"
