#!/usr/bin/env bash
# Line breaks through the keyboard: a caption keeps its own kind of break (LF, CR LF; CR LF
# for one that has none yet), Shift+Enter breaks the line as Enter does and never stores
# U+2028, in a caption and in the insert box; and a folder whose name holds a backslash is
# refused with a message.
#   linebreaks.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

bytes() { printf "$1" | od -An -tx1 -v | tr -d ' \n'; }

lines=$work/lines
mkdir -p "$lines"
cp "$folder/wald_02.png" "$lines/a_lf.png"
cp "$folder/wald_02.png" "$lines/b_crlf.png"
cp "$folder/wald_02.png" "$lines/c_none.png"
printf 'erste Zeile\nzweite Zeile' >"$lines/a_lf.txt"
printf 'erste Zeile\r\nzweite Zeile' >"$lines/b_crlf.txt"
printf 'ohne Umbruch' >"$lines/c_none.txt"
session=$lines/session.json.bin
hex_of() { hex "$lines/$1.txt"; }

# --- typing: a word, Shift+Enter, a word, Enter, a word at the end of each caption -----------
step "1: typed line breaks keep the caption's kind"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$lines"
expect_soon "items after opening" 3 item_count
for row in 0 1 2; do
  click $(memo_of_row "$row")
  keys ctrl+End
  typed " Wort"
  keys shift+Return
  typed "neu"
  keys Return
  typed "Ende"
done
shot "01_typed"
save
expect_soon "LF caption" "$(bytes 'erste Zeile\nzweite Zeile Wort\nneu\nEnde')" hex_of a_lf
expect_soon "CR LF caption" "$(bytes 'erste Zeile\r\nzweite Zeile Wort\r\nneu\r\nEnde')" hex_of b_crlf
expect_soon "caption without a break" "$(bytes 'ohne Umbruch Wort\r\nneu\r\nEnde')" hex_of c_none

# --- the insert box: its breaks take each caption's kind ------------------------------------
step "2: the insert box"
click 150 40
keys ctrl+a
typed " X"
keys shift+Return
typed "Y"
click 442 20 # the split button's arrow: "am Anfang", "am Ende"
keys Down Down Return
shot "02_inserted"
save
expect_soon "insert into LF" "$(bytes 'erste Zeile\nzweite Zeile Wort\nneu\nEnde X\nY')" hex_of a_lf
expect_soon "insert into CR LF" "$(bytes 'erste Zeile\r\nzweite Zeile Wort\r\nneu\r\nEnde X\r\nY')" hex_of b_crlf
for name in a_lf b_crlf c_none; do
  [[ "$(hex "$lines/$name.txt")" == *e280a8* ]] && fail "$name.txt holds U+2028"
done

# --- a folder named 'x\y' beside a folder 'x' holding 'y' ------------------------------------
step "3: a folder with a backslash in its name"
mkdir -p "$work/odd/x\\y" "$work/odd/x/y"
cp "$folder/wald_02.png" "$work/odd/x\\y/n.png"
cp "$folder/wald_02.png" "$work/odd/x/y/m.png"
keys alt+d o
await_dialog
keys ctrl+a
typed "$work/odd/x\\y"
keys Return
# The folder dialog goes, the message comes: its own window with the focus.
message_up() { dialog_up && [[ -z "$(xdotool search --onlyvisible --name '^Verzeichnis suchen$' 2>/dev/null)" ]]; }
wait_until 30 message_up || fail "no message for the folder 'x\\y'"
sleep 0.3
shot "03_backslash_refused"
keys Return # the message box
activate || fail "the main window did not come back"
wait_until 30 test -f "$session" || fail "the open folder lost its session file"
[[ -e "$work/odd/x\\y/session.json.bin" ]] && fail "a session file in 'x\\y'"
[[ -e "$work/odd/x/y/session.json.bin" ]] && fail "a session file in 'x/y'"
expect_eq "the open folder stays" "$(dump | grep -c '|')" 3
shot "04_still_open"
"$client" close "$win"
finish
expect_eq "exit code" "$rc" 0

journeys_end
