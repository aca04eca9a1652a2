#!/usr/bin/env bash
# Starts the real program under a virtual display, finds its window, closes it as a user
# does, and checks the exit code and the configuration folder. Screenshots go to OUTPUT.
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

if ((failures > 0)); then
  exit 1
fi
echo "smoke: passed; screenshots in $output"
