#!/usr/bin/env bash
# User journeys in a real window: open, scroll, edit, save in four encodings, insert and
# undo, filter, preview, the save question, a crash, options across a restart.
#   journeys.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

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
expect_eq "the Latin-1 caption before" "$(hex "$folder/strand_07.txt")" "$(printf 'Stra\xdfe am Meer' | od -An -tx1 -v | tr -d ' \n')"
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
# The undo changed every caption: the Latin-1 one was read as Windows-1252 and is now UTF-8.
expect_eq "Latin-1 after undo, saved as UTF-8" "$(hex "$folder/strand_07.txt")" "$(printf 'Straße am Meer' | od -An -tx1 -v | tr -d ' \n')"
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
expect_eq "Latin-1 caption front and back" "$(hex "$folder/strand_07.txt")" "$(printf 'vorne Straße am Meer hinten' | od -An -tx1 -v | tr -d ' \n')"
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

journeys_end
