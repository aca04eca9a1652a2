#!/usr/bin/env bash
# Typing into captions that hold what the box shows differently: a caption beginning with
# U+FFFE, one holding U+2029 and one with mixed line breaks keep every character the keys
# did not touch; a UTF-16 caption with a lone surrogate is never written; a damaged options
# file is kept aside and a new one is written. Then each edit lands where it was made: the
# box's undo by key and by its context menu gives back the caption, a deleted break is that
# break, a break typed beside one of another kind stands on the caret's side, and an LF
# caption keeps LF after its breaks were deleted and its row scrolled away and back; a word
# dragged over breaks leaves them as they were. Last, a paste at the start keeps the first
# break, Enter over a selected U+2029 gives the caption's kind of break, and after the menu's
# undo with nothing to take back, Strg+Z takes back only the box's last step.
#   typing.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

bytes() { printf "$1" | od -An -tx1 -v | tr -d ' \n'; }

kept=$work/kept
mkdir -p "$kept"
for name in a_fffe b_2029 c_mixed d_lone; do
  cp "$folder/wald_02.png" "$kept/$name.png"
done
printf '\xef\xbf\xbeab' >"$kept/a_fffe.txt"
printf 'A\xe2\x80\xa9B' >"$kept/b_2029.txt"
printf 'a\r\nb\nc\rd' >"$kept/c_mixed.txt"
printf '\xff\xfea\x00\x00\xd8b\x00' >"$kept/d_lone.txt"
session=$kept/session.json.bin
damaged='{"a": 1, "b": 2 null, "c": 3}'
mkdir -p "$(dirname "$options")"
printf '%s' "$damaged" >"$options"

step "1: one key in each row, then save"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$kept"
expect_soon "items after opening" 4 item_count
edit_row 0 "x"
edit_row 1 "!"
edit_row 2 "!"
keys Return
typed "z"
edit_row 3 "q"
shot "01_typed"
save
# The lone surrogate's file is refused, and the message names it.
await_dialog
shot "02_not_saved"
keys Return
activate || fail "the main window did not come back"
expect_soon "U+FFFE first" "$(bytes '\xef\xbf\xbeabx')" hex "$kept/a_fffe.txt"
expect_soon "U+2029" "$(bytes 'A\xe2\x80\xa9B!')" hex "$kept/b_2029.txt"
expect_soon "mixed breaks" "$(bytes 'a\r\nb\nc\rd!\r\nz')" hex "$kept/c_mixed.txt"
expect_eq "lone surrogate" "$(hex "$kept/d_lone.txt")" "$(bytes '\xff\xfea\x00\x00\xd8b\x00')"

step "2: close; the damaged options file is kept aside"
"$client" close "$win"
question_answer alt+n
finish
expect_eq "the damaged options, kept" "$(cat "$options.unreadable" 2>/dev/null)" "$damaged"
grep -q '"last_open"' "$options" || fail "no new options file"

box_menu() { # box_menu ROW: the caption box's context menu, its first enabled entry chosen
  at $(memo_of_row "$1")
  xdotool click 3
  sleep 0.7
  shot "box_menu_$2"
  keys Down Return
}

edits=$work/edits
mkdir -p "$edits"
for name in e_mixed f_para g_lfcr h_utf16 i_kinds j_lf k_drag; do
  cp "$folder/wald_02.png" "$edits/$name.png"
done
printf 'a\r\nb\nc\rd' >"$edits/e_mixed.txt"
printf 'A\xe2\x80\xa9B\xef\xb7\x90C' >"$edits/f_para.txt"
printf 'a\n\rb' >"$edits/g_lfcr.txt"
printf '\xff\xfe\x3d\xd8\x00\xde\x20\x00\xfc\x00\x29\x20\x42\x00\x0a\x00\x43\x00' \
  >"$edits/h_utf16.txt"
printf 'a\r\nb\nc' >"$edits/i_kinds.txt"
printf 'a\nb' >"$edits/j_lf.txt"
printf 'ab\ncd\xe2\x80\xa9ef\r\ngh' >"$edits/k_drag.txt"

step "3: edits beside breaks and the box's own undo"
rm -f "$options"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$edits"
session=$edits/session.json.bin
expect_soon "items in the edits folder" 7 item_count
# Everything selected and typed over, then Strg+Z.
click $(memo_of_row 0)
keys ctrl+a
typed "x"
keys ctrl+z
# The same with the box's menu: Rückgängig, Wiederherstellen, Rückgängig.
click $(memo_of_row 1)
keys ctrl+a
typed "x"
box_menu 1 undo
box_menu 1 redo
box_menu 1 undo_again
# a, LF, CR, b: Backspace at the start of the second line takes the LF.
click $(memo_of_row 2)
keys ctrl+Home Down BackSpace
# " ü" and the U+2029 after it selected, then Enter (saved as UTF-8, the setting).
click $(memo_of_row 3)
keys ctrl+Home Right shift+Right shift+Right shift+Right Return
shot "03_edited"
# Two rows on: Enter at the end of a line that an LF follows, then a letter.
wheel 2
click $(memo_of_row 2)
keys ctrl+Home Down End Return
typed "z"
# Both breaks of an LF caption deleted; the row scrolled away and back; Enter.
click $(memo_of_row 3)
keys ctrl+End BackSpace BackSpace
wheel -2
wheel 2
click $(memo_of_row 3)
keys ctrl+End Return
typed "z"
shot "04_scrolled_back"
# The first word dragged behind the last line: the breaks it passes keep their kinds.
wheel 1
line=$((91 + 162 * 3 + 40))
at 169 "$line"
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  at $((169 + 10 * step)) $((line + 6 * step))
  sleep 0.1
done
at 229 $((line + 39))
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot "05_dragged"
save
expect_soon "select all, type, Strg+Z" "$(bytes 'a\r\nb\nc\rd')" hex "$edits/e_mixed.txt"
expect_soon "select all, type, the menu's undo, redo, undo" \
  "$(bytes 'A\xe2\x80\xa9B\xef\xb7\x90C')" hex "$edits/f_para.txt"
expect_soon "Backspace after LF, CR" "$(bytes 'a\rb')" hex "$edits/g_lfcr.txt"
expect_soon "Enter over a selection with U+2029" \
  "$(bytes '\xf0\x9f\x98\x80\nB\nC')" hex "$edits/h_utf16.txt"
expect_soon "Enter before an LF" "$(bytes 'a\r\nb\r\nz\nc')" hex "$edits/i_kinds.txt"
expect_soon "LF kept after scrolling" "$(bytes 'a\nz')" hex "$edits/j_lf.txt"
expect_soon "a word dragged over breaks" \
  "$(bytes '\ncd\xe2\x80\xa9ef\r\nghab')" hex "$edits/k_drag.txt"
"$client" close "$win"
finish

breaks=$work/breaks
mkdir -p "$breaks"
for name in l_paste_para m_paste_mixed n_over_para o_menu_undo; do
  cp "$folder/wald_02.png" "$breaks/$name.png"
done
printf 'a\xe2\x80\xa9b' >"$breaks/l_paste_para.txt"
printf 'a\nb\r\nc' >"$breaks/m_paste_mixed.txt"
printf 'a\xe2\x80\xa9b' >"$breaks/n_over_para.txt"
printf 'a\xe2\x80\xa9b\xe2\x80\xa9c' >"$breaks/o_menu_undo.txt"

step "4: a paste at the start, Enter over a break, the menu's undo between box steps"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$breaks"
session=$breaks/session.json.bin
expect_soon "items in the breaks folder" 4 item_count
# "x" copied from the insert box: the clipboard without a tool outside the program.
click 150 40
typed "x"
keys ctrl+a ctrl+c
click $(memo_of_row 0)
keys ctrl+Home ctrl+v
click $(memo_of_row 1)
keys ctrl+Home ctrl+v
# The U+2029 selected, then Enter.
click $(memo_of_row 2)
keys ctrl+Home Right shift+Right Return
shot "06_pasted_and_enter"
# The second U+2029 deleted and Enter typed in its place; the menu's undo has no insert to
# take back; a letter at the end and Strg+Z take back only the letter.
click $(memo_of_row 3)
keys ctrl+Home Right Right Right Delete Return
undo
shot "07_menu_undo"
keys ctrl+End
typed "y"
shot "08_letter"
keys ctrl+z
shot "09_box_undo"
save
expect_soon "a paste at the start, U+2029" \
  "$(bytes 'xa\xe2\x80\xa9b')" hex "$breaks/l_paste_para.txt"
expect_soon "a paste at the start, mixed breaks" \
  "$(bytes 'xa\nb\r\nc')" hex "$breaks/m_paste_mixed.txt"
expect_soon "Enter over a selected U+2029" "$(bytes 'a\r\nb')" hex "$breaks/n_over_para.txt"
expect_soon "Delete, Enter, the menu's undo, a letter, Strg+Z" \
  "$(bytes 'a\xe2\x80\xa9b\r\nc')" hex "$breaks/o_menu_undo.txt"
"$client" close "$win"
finish
journeys_end
