# The common part of every journey script: sourced by each one as
#   source lib.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
# It re-runs the script under a virtual X display with a window manager, makes a scratch
# home and the 30-picture folder, and gives the helpers below. The script ends with
# journeys_end. Exit 77 (skipped) only when xvfb-run, xdotool or openbox is missing.
set -uo pipefail
lumivant=$1 client=$2 make_folder=$3 session_dump=$4 output=$5

if [[ "${JOURNEYS_INSIDE_XVFB:-}" != 1 ]]; then
  for tool in xvfb-run xdotool openbox; do
    if ! command -v "$tool" >/dev/null; then
      echo "journeys: $tool is missing; skipped"
      exit 77
    fi
  done
  mkdir -p "$output"
  JOURNEYS_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

unset QT_QPA_PLATFORM
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../smoke/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
# Only real process ids: "kill 0" would end the whole process group, ctest included.
cleanup() {
  local p
  for p in "${wm_pid:-}" "${pid:-}"; do
    [[ -n $p && $p != 0 ]] && kill "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME=$work/home XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME"
# The program answers in its own time, later on a busy machine: a check of what it produces
# polls for it. Only a failure waits out the timeout.
# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false if it never did.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
# expect_soon WHAT WANTED COMMAND...: expect_eq on COMMAND's output, polled for up to 30 s.
expect_soon() {
  local what=$1 wanted=$2 got end=$((SECONDS + 30))
  shift 2
  while got=$("$@" 2>/dev/null); [[ $got != "$wanted" ]]; do
    ((SECONDS < end)) || { fail "$what: got '$got', wanted '$wanted'"; return 1; }
    sleep 0.1
  done
}
# A file's identity and time: the program writes by replacing, so each write changes it.
stamp() { stat -c '%i %.9Y %s' "$1" 2>/dev/null; }
fresh() { [[ -e $1 && "$(stamp "$1")" != "$2" ]]; } # fresh FILE STAMP: written since STAMP
# written FILE STAMP: waits up to 30 s for FILE to be written after STAMP was taken.
written() { wait_until 30 fresh "$1" "$2"; }
openbox >/dev/null 2>&1 &
wm_pid=$!
# The window manager marks the root window once it manages windows.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 30 wm_ready || { echo "journeys: the window manager did not start"; exit 1; }

folder=$work/pictures
"$make_folder" "$folder" || { echo "journeys: no picture folder"; exit 1; }
options=$XDG_DATA_HOME/Lumivant/config/option.json
session=$folder/session.json.bin

failures=0
fail() {
  echo "journeys: FAILED: $*"
  failures=$((failures + 1))
}
step() { echo "journeys: $*"; }

shot() { "$client" shot "$output/$1.png" >/dev/null 2>&1 || fail "no screenshot $1"; }

# --- the program ---------------------------------------------------------------------------
pid=0 win=0
start() {
  "$lumivant" 2>>"$output/program.log" &
  pid=$!
  win=$("$client" find "Lumivant - 1.1" 60) || { fail "no main window"; return 1; }
  activate || { fail "the main window did not become active"; return 1; }
  geometry
}
# Gives the main window the focus and waits until it has it (at most 30 s).
activate() {
  wait_until 30 viewable "$win" || return 1
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  wait_until 30 focused "$win"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
# Client origin and size of the main window in root coordinates (xwininfo: xdotool counts
# the window manager's frame offset twice).
geometry() {
  local info
  info=$(xwininfo -id "$win")
  wx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  wy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  ww=$(awk '/Width:/ {print $2}' <<<"$info")
  wh=$(awk '/Height:/ {print $2}' <<<"$info")
}
# Waits up to 60 s for the program to end; rc is its exit code.
finish() {
  if ! wait_until 60 ended; then
    fail "the program did not end"
    kill -9 "$pid"
  fi
  wait "$pid"
  rc=$?
  pid=0
}
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# The menu bar sits above the client area of the form: controls are placed by their form
# coordinates plus its height.
menu_h=0
at() { # at X Y: moves the mouse to the form's client point X,Y
  local x=$((wx + $1)) y=$((wy + menu_h + $2))
  # --sync waits for a motion that never comes when the mouse is there already.
  [[ "$(xdotool getmouselocation --shell 2>/dev/null | head -2 | tr '\n' ' ')" == "X=$x Y=$y " ]] &&
    return 0
  xdotool mousemove --sync "$x" "$y"
}
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
keys() { xdotool key --delay 60 "$@"; sleep 0.4; }
typed() { xdotool type --delay 15 "$1"; sleep 0.3; }
region() { # region X Y W H in client coordinates -> "colours reds hash"
  "$client" region $((wx + $1)) $((wy + menu_h + $2)) "$3" "$4"
}
colours() { region "$@" | cut -d' ' -f1; }
reds() { region "$@" | cut -d' ' -f2; }
hash() { region "$@" | cut -d' ' -f3; }
# The red label under the filter edit: its red pixels, and whether it shows a message.
label_reds() { reds 621 59 166 16; }
red_label() { (($(label_reds) > 20)); }

# Controls in form coordinates: the list panel starts at 91; a row is 162 high.
memo_of_row() { echo "$((161 + 100)) $((91 + 162 * $1 + 31 + 50))"; }
thumb_of_row() { echo "$((11 + 70)) $((91 + 162 * $1 + 11 + 70))"; }
thumb_hash() { hash 11 $((91 + 162 * $1 + 11)) 140 140; }
# A row's thumbnail shows a picture, not the bare box.
thumb_drawn() { (($(colours $(thumb_of_row "$1" | awk '{print $1-60, $2-60}') 120 120) > 40)); }
thumbs_drawn() { local r; for r in 0 1 2 3; do thumb_drawn "$r" || return 1; done; }
unfocus() { click 150 40; } # the insert memo: no caret in any row
wheel() { # wheel N: N notches down (negative: up) over the list
  local button=5 n=$1
  ((n < 0)) && button=4 n=$((-n))
  at 400 400
  for _ in $(seq "$n"); do xdotool click "$button"; sleep 0.3; done
  sleep 0.7
}

# Waits (at most 30 s) until the keyboard focus is on a window shown over the main window: a
# dialog is up. The pause lets it settle before the first key.
await_dialog() {
  wait_until 30 dialog_up || { fail "no dialog came up"; return 1; }
  sleep 0.3
}
dialog_up() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) && [[ $focus != "$win" ]] && viewable "$focus"
}
choose_folder() { # the folder dialog: the path typed into its name field
  local file=$1/session.json.bin before
  before=$(stamp "$file")
  keys alt+d o
  await_dialog
  keys ctrl+a
  typed "$1"
  keys Return
  # Opening writes the folder's session file once its scan has ended.
  written "$file" "$before" || fail "the folder was not opened: $1"
  activate || fail "the main window did not come back"
}
# "Filter anwenden": the folder is scanned anew, then its session file written.
apply_filter() {
  local before
  before=$(stamp "$session")
  click 733 18
  written "$session" "$before" || fail "the filter was not applied"
}
# The session file is written first when saving: the captions follow in the same step.
save() {
  local before
  before=$(stamp "$session")
  keys alt+d s
  written "$session" "$before" || fail "the save wrote no session file"
}
undo() { keys alt+b r; }
encoding() { # encoding N: the N-th item (0..3) of "&Encoding"
  keys alt+e e
  for _ in $(seq "$1"); do keys Down; done
  keys Return
}
edit_row() { # edit_row ROW TEXT: types TEXT at the end of the row's caption
  click $(memo_of_row "$1")
  keys ctrl+End
  typed "$2"
}
dump() { "$session_dump" "$session"; }
# item_count [SESSION_FILE]: the listed pictures (the settings' lines left out: a filter
# may hold '|').
item_count() {
  "$session_dump" "${1:-$session}" | grep -v -E '^(use_filter|use_regex|filter)=' | grep -c '|'
}
caption() { cat "$folder/$1.txt"; }
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
expect_eq() { # expect_eq WHAT GOT WANTED
  [[ "$2" == "$3" ]] || fail "$1: got '$2', wanted '$3'"
}
question_answer() { # answers the save question with a key (Escape, alt+n, alt+j)
  "$client" find "Lumivant" 20 >/dev/null || fail "no save question"
  await_dialog
  shot "question"
  keys "$1"
}

# Ends the script: the count of failures decides its exit code.
journeys_end() {
  if ((failures > 0)); then
    echo "journeys: $failures failures; screenshots in $output"
    exit 1
  fi
  echo "journeys: passed; screenshots in $output"
  exit 0
}
