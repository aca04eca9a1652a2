#!/usr/bin/env bash
# User journeys in a real window: the program under a virtual X display with a window
# manager, driven by keyboard and mouse through xdotool, checked on the files it writes and
# on what the screen shows. Screenshots go to OUTPUT.
#   journeys.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
# Exit 77 (skipped) only when xvfb-run, xdotool or openbox is missing.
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
  JOURNEYS_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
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
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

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
  win=$("$client" find "Lumivant - 1.1" 30) || { fail "no main window"; return 1; }
  sleep 1.5
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  geometry
}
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
# Waits up to 20 s for the program to end; rc is its exit code.
finish() {
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end"
    kill -9 "$pid"
  fi
  wait "$pid"
  rc=$?
  pid=0
}
running() { kill -0 "$pid" 2>/dev/null; }

# The menu bar sits above the client area of the form: controls are placed by their form
# coordinates plus its height.
menu_h=0
at() { # at X Y: moves the mouse to the form's client point X,Y
  xdotool mousemove --sync $((wx + $1)) $((wy + menu_h + $2))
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

# Controls in form coordinates: the list panel starts at 91; a row is 162 high.
memo_of_row() { echo "$((161 + 100)) $((91 + 162 * $1 + 31 + 50))"; }
thumb_of_row() { echo "$((11 + 70)) $((91 + 162 * $1 + 11 + 70))"; }

# Waits (at most 20 s) until the keyboard focus leaves the main window: a dialog is up.
await_dialog() {
  for _ in $(seq 200); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" != "$win" ]] && { sleep 0.5; return 0; }
    sleep 0.1
  done
  fail "no dialog came up"
}
choose_folder() { # the folder dialog: the path typed into its name field
  keys alt+d o
  await_dialog
  keys ctrl+a
  typed "$1"
  keys Return
  sleep 2
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
}
save() { keys alt+d s; sleep 1; }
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

# --- journey 1: open through the dialog, scroll, edit, save in all four encodings ------------
step "1: open, scroll, edit, save in four encodings"
start || exit 1
menu_h=$((wh - 800))
shot "01_started"
choose_folder "$folder"
[[ -f "$session" ]] || fail "opening wrote no session file"
expect_eq "items after opening" "$(dump | grep -c '|')" 30
shot "02_opened"
"$client" shot "$output/main_window.png" "$wx" "$wy" "$ww" "$wh" || fail "no window shot"
(( $(colours $(thumb_of_row 0 | awk '{print $1-60, $2-60}') 120 120) > 40 )) ||
  fail "the first row shows no thumbnail"
label_before=$(hash 171 $((91 + 1)) 400 25)
at 400 400
xdotool click 5 && sleep 1
[[ "$(hash 171 $((91 + 1)) 400 25)" != "$label_before" ]] || fail "the wheel did not scroll"
shot "03_wheel"
click 795 700 # the scroll bar's track below the thumb: a page down
sleep 1
shot "04_bar"
at 400 400
for _ in $(seq 12); do xdotool click 4; sleep 0.1; done
sleep 1
expect_eq "back at the top" "$(hash 171 $((91 + 1)) 400 25)" "$label_before"

edit_row 0 " eins"
save
expect_eq "UTF-8" "$(hex "$folder/stadt_03.txt")" "$(printf 'caption stadt_03 eins' | od -An -tx1 -v | tr -d ' \n')"
encoding 1
edit_row 0 " zwei"
save
expect_eq "UTF-8 mit BOM" "$(hex "$folder/stadt_03.txt")" "efbbbf$(printf 'caption stadt_03 eins zwei' | od -An -tx1 -v | tr -d ' \n')"
encoding 2
edit_row 0 " drei"
save
expect_eq "UTF-16 LE" "$(hex "$folder/stadt_03.txt")" "fffe$(printf 'caption stadt_03 eins zwei drei' | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')"
encoding 3
edit_row 0 " vier"
save
expect_eq "UTF-16 BE" "$(hex "$folder/stadt_03.txt")" "feff$(printf 'caption stadt_03 eins zwei drei vier' | iconv -t UTF-16BE | od -An -tx1 -v | tr -d ' \n')"
shot "05_saved"

# --- journey 2: insert at the start and at the end, undo twice, save ------------------------
step "2: insert, undo, save"
encoding 0
latin1_before=$(hex "$folder/strand_07.txt")
click 150 40 # the insert memo: the row's caret no longer blinks in the picture
row0_before=$(hash $(memo_of_row 0 | awk '{print $1-90, $2-40}') 300 60)
typed "vorne "
click 389 20 # "Einfügen"
expect_eq "the insert writes no file" "$(hex "$folder/wald_02.txt")" "fffe$(printf 'caption wald_02' | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')"
click 150 40
keys ctrl+a
typed " hinten"
click 442 20 # the split button's arrow: "am Anfang", "am Ende"
keys Down Down Return
shot "06_inserted"
[[ "$(hash $(memo_of_row 0 | awk '{print $1-90, $2-40}') 300 60)" != "$row0_before" ]] ||
  fail "the rows do not show the inserted text"
undo
undo
expect_eq "the rows after two undos" "$(hash $(memo_of_row 0 | awk '{print $1-90, $2-40}') 300 60)" "$row0_before"
save
expect_eq "two undos" "$(caption wald_02)" "caption wald_02"
expect_eq "invalid UTF-8 after undo" "$(hex "$folder/strand_07.txt")" "$latin1_before"
click 150 40
keys ctrl+a
typed "vorne "
click 389 20
click 150 40
keys ctrl+a
typed " hinten"
click 442 20
keys Down Down Return
save
expect_eq "front and back" "$(caption wald_02)" "vorne caption wald_02 hinten"
expect_eq "invalid UTF-8 kept" "$(hex "$folder/strand_07.txt")" "$(printf 'vorne ' | od -An -tx1 -v | tr -d ' \n')${latin1_before}$(printf ' hinten' | od -An -tx1 -v | tr -d ' \n')"
shot "07_saved"

# --- journey 3: the filter, plain and regular, an invalid pattern, filter off ---------------
step "3: filter"
click 488 43 # "Filter für die Dateien-Suche"
click 488 66 # "Regulärer Ausdruck" off: a plain pattern
click 570 18 # the filter edit
typed "STRAND"
click 733 18 # "Filter anwenden"
sleep 1
expect_eq "plain filter" "$(dump | grep -c '^strand_.*|')/$(dump | grep -c '|')" "10/10"
click 488 66 # regular expression again
click 570 18
keys ctrl+a
typed "("
sleep 0.5
shot "08_invalid_pattern"
(( $(reds 621 59 166 16) > 20 )) || fail "no red message under an invalid pattern"
keys ctrl+a
typed '^wald_0[1-5]$'
sleep 0.5
expect_eq "message gone for a valid pattern" "$(reds 621 59 166 16)" 0
click 733 18
sleep 1
expect_eq "regular filter" "$(dump | cut -d'|' -f1 | grep -v = | tr '\n' ' ')" "wald_02.png wald_05.png "
shot "09_filtered"
click 488 43 # filter off: the whole folder again
sleep 1.5
expect_eq "filter off" "$(dump | grep -c '|')" 30

# --- journey 4: the preview over a thumbnail -------------------------------------------------
step "4: preview"
read -r tx ty < <(thumb_of_row 0)
at "$tx" "$ty"
for d in 1 2 3; do at $((tx + d)) "$ty"; sleep 0.2; done
sleep 1
shot "10_preview"
px=$((wx + tx + 3 + 5)) py=$((wy + menu_h + ty + 5))
(( $("$client" region $((px + 100)) $((py + 100)) 200 200 | cut -d' ' -f1) > 40 )) ||
  fail "no preview beside the cursor"
edit_row 1 " mit Vorschau"
at 400 700
sleep 0.5

# --- journey 5: closing with unsaved edits: Abbrechen, Nein, Ja -----------------------------
step "5: close with unsaved edits"
before=$(hex "$folder/stadt_06.txt")
"$client" close "$win"
question_answer Escape
sleep 1
running || fail "Abbrechen closed the window"
"$client" close "$win"
question_answer alt+n
finish
expect_eq "Nein keeps the caption file" "$(hex "$folder/stadt_06.txt")" "$before"
[[ -f "$session" ]] && fail "the session file stayed after a confirmed close"
start || exit 1
sleep 1
edit_row 1 " gesichert"
"$client" close "$win"
question_answer alt+j
finish
expect_eq "Ja saves" "$(caption stadt_06)" "vorne caption stadt_06 hinten gesichert"

# --- journey 6: a crash with unsaved edits ---------------------------------------------------
step "6: kill -9 with unsaved edits, start again"
start || exit 1
edit_row 0 " nach Absturz"
step "waiting for the autosave (60 s)"
sleep 63
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=0
dump | grep -q '^stadt_03.bmp|1|.* nach Absturz$' || fail "the autosave did not keep the edit"
start || exit 1
shot "11_after_crash"
save
expect_eq "the edit after the crash" "$(caption stadt_03)" "vorne caption stadt_03 eins zwei drei vier hinten nach Absturz"

# --- journey 7: the options survive a restart -------------------------------------------------
step "7: options across a restart"
encoding 2
xdotool windowsize --sync "$win" 900 850
sleep 1
geometry
size_before="${ww}x${wh}"
"$client" close "$win"
finish
grep -q '"encoding": 2' "$options" || fail "option.json keeps no encoding 2"
start || exit 1
expect_eq "window size restored" "${ww}x${wh}" "$size_before"
[[ -f "$session" ]] || fail "the last folder was not reopened"
edit_row 0 "!"
save
expect_eq "encoding restored" "$(hex "$folder/stadt_03.txt" | cut -c1-4)" "fffe"
shot "12_restarted"
"$client" close "$win"
finish

if ((failures > 0)); then
  echo "journeys: $failures failures; screenshots in $output"
  exit 1
fi
echo "journeys: passed; screenshots in $output"
