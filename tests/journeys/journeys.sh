#!/usr/bin/env bash
# User journeys in a real window: open, scroll, edit, save in four encodings, insert and
# undo, filter, preview, the save question, a crash, options across a restart.
#   journeys.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

hex_of() { hex "$folder/$1.txt"; }
top_label() { hash 171 $((91 + 1)) 400 25; }
top_label_differs() { [[ "$(top_label)" != "$1" ]]; }
row0_text() { hash $(memo_of_row 0 | awk '{print $1-90, $2-40}') 300 60; }
row0_differs() { [[ "$(row0_text)" != "$1" ]]; }
preview_shown() { (($("$client" region $((px + 100)) $((py + 100)) 200 200 | cut -d' ' -f1) > 40)); }
filtered_names() { dump | cut -d'|' -f1 | grep -v = | tr '\n' ' '; }
strands_of_all() { echo "$(dump | grep -c '^strand_.*|')/$(dump | grep -c '|')"; }
size_now() { geometry; echo "${ww}x${wh}"; }

# --- journey 1: open through the dialog, scroll, edit, save in all four encodings ------------
step "1: open, scroll, edit, save in four encodings"
start || exit 1
menu_h=$((wh - 800))
shot "01_started"
choose_folder "$folder"
[[ -f "$session" ]] || fail "opening wrote no session file"
expect_soon "items after opening" 30 item_count
wait_until 30 thumb_drawn 0 || fail "the first row shows no thumbnail"
shot "02_opened"
"$client" shot "$output/main_window.png" "$wx" "$wy" "$ww" "$wh" || fail "no window shot"
label_before=$(top_label)
at 400 400
xdotool click 5
wait_until 30 top_label_differs "$label_before" || fail "the wheel did not scroll"
shot "03_wheel"
click 795 700 # the scroll bar's track below the thumb: a page down
sleep 1
shot "04_bar"
at 400 400
for _ in $(seq 12); do xdotool click 4; sleep 0.1; done
expect_soon "back at the top" "$label_before" top_label

edit_row 0 " eins"
save
expect_soon "UTF-8" "$(printf 'caption stadt_03 eins' | od -An -tx1 -v | tr -d ' \n')" hex_of stadt_03
encoding 1
edit_row 0 " zwei"
save
expect_soon "UTF-8 mit BOM" "efbbbf$(printf 'caption stadt_03 eins zwei' | od -An -tx1 -v | tr -d ' \n')" hex_of stadt_03
encoding 2
edit_row 0 " drei"
save
expect_soon "UTF-16 LE" "fffe$(printf 'caption stadt_03 eins zwei drei' | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')" hex_of stadt_03
encoding 3
edit_row 0 " vier"
save
expect_soon "UTF-16 BE" "feff$(printf 'caption stadt_03 eins zwei drei vier' | iconv -t UTF-16BE | od -An -tx1 -v | tr -d ' \n')" hex_of stadt_03
shot "05_saved"

# --- journey 2: insert at the start and at the end, undo twice, save ------------------------
step "2: insert, undo, save"
encoding 0
expect_eq "the Latin-1 caption before" "$(hex "$folder/strand_07.txt")" "$(printf 'Stra\xdfe am Meer' | od -An -tx1 -v | tr -d ' \n')"
click 150 40 # the insert memo: the row's caret no longer blinks in the picture
row0_before=$(row0_text)
typed "vorne "
click 389 20 # "Einfügen"
expect_eq "the insert writes no file" "$(hex "$folder/wald_02.txt")" "fffe$(printf 'caption wald_02' | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')"
click 150 40
keys ctrl+a
typed " hinten"
click 442 20 # the split button's arrow: "am Anfang", "am Ende"
keys Down Down Return
wait_until 30 row0_differs "$row0_before" || fail "the rows do not show the inserted text"
shot "06_inserted"
undo
undo
expect_soon "the rows after two undos" "$row0_before" row0_text
save
expect_soon "two undos" "caption wald_02" caption wald_02
# The undo changed every caption: the Latin-1 one was read as Windows-1252 and is now UTF-8.
expect_soon "Latin-1 after undo, saved as UTF-8" "$(printf 'Straße am Meer' | od -An -tx1 -v | tr -d ' \n')" hex_of strand_07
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
expect_soon "front and back" "vorne caption wald_02 hinten" caption wald_02
expect_soon "Latin-1 caption front and back" "$(printf 'vorne Straße am Meer hinten' | od -An -tx1 -v | tr -d ' \n')" hex_of strand_07
shot "07_saved"

# --- journey 3: the filter, plain and regular, an invalid pattern, filter off ---------------
step "3: filter"
click 488 43 # "Filter für die Dateien-Suche"
click 488 66 # "Regulärer Ausdruck" off: a plain pattern
click 570 18 # the filter edit
typed "STRAND"
apply_filter # "Filter anwenden"
expect_soon "plain filter" "10/10" strands_of_all
click 488 66 # regular expression again
click 570 18
keys ctrl+a
typed "("
wait_until 30 red_label || fail "no red message under an invalid pattern"
shot "08_invalid_pattern"
keys ctrl+a
typed '^wald_0[1-5]$'
expect_soon "message gone for a valid pattern" 0 label_reds
apply_filter
expect_soon "regular filter" "wald_02.png wald_05.png " filtered_names
shot "09_filtered"
click 488 43 # filter off: the whole folder again
expect_soon "filter off" 30 item_count

# --- journey 4: the preview over a thumbnail -------------------------------------------------
step "4: preview"
read -r tx ty < <(thumb_of_row 0)
at "$tx" "$ty"
for d in 1 2 3; do at $((tx + d)) "$ty"; sleep 0.2; done
px=$((wx + tx + 3 + 5)) py=$((wy + menu_h + ty + 5))
wait_until 30 preview_shown || fail "no preview beside the cursor"
shot "10_preview"
edit_row 1 " mit Vorschau"
at 400 700
sleep 0.5

# --- journey 5: closing with unsaved edits: Abbrechen, Nein, Ja -----------------------------
step "5: close with unsaved edits"
before=$(hex "$folder/stadt_06.txt")
"$client" close "$win"
question_answer Escape
sleep 1 # nothing is to happen
running || fail "Abbrechen closed the window"
activate || fail "the main window did not come back after Abbrechen"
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
expect_soon "Ja saves" "vorne caption stadt_06 hinten gesichert" caption stadt_06

# --- journey 6: a crash with unsaved edits ---------------------------------------------------
step "6: kill -9 with unsaved edits, start again"
start || exit 1
edit_row 0 " nach Absturz"
step "waiting for the autosave (every 60 s)"
autosaved() { dump | grep -q '^stadt_03.bmp|1|.* nach Absturz$'; }
wait_until 150 autosaved || fail "the autosave did not keep the edit"
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=0
start || exit 1
shot "11_after_crash"
save
expect_soon "the edit after the crash" "vorne caption stadt_03 eins zwei drei vier hinten nach Absturz" caption stadt_03

# --- journey 7: the options survive a restart -------------------------------------------------
step "7: options across a restart"
encoding 2
size_at_start=$(size_now)
xdotool windowsize --sync "$win" 900 850
size_differs() { [[ "$(size_now)" != "$size_at_start" ]]; }
wait_until 30 size_differs
geometry
size_before="${ww}x${wh}"
"$client" close "$win"
finish
grep -q '"encoding": 2' "$options" || fail "option.json keeps no encoding 2"
start || exit 1
expect_soon "window size restored" "$size_before" size_now
wait_until 30 test -f "$session" || fail "the last folder was not reopened"
edit_row 0 "!"
save
bom_of_stadt_03() { hex_of stadt_03 | cut -c1-4; }
expect_soon "encoding restored" "fffe" bom_of_stadt_03
shot "12_restarted"
"$client" close "$win"
finish

journeys_end
