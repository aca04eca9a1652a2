#!/usr/bin/env bash
# Typing into captions that hold what the box shows differently: a caption beginning with
# U+FFFE, one holding U+2029 and one with mixed line breaks keep every character the keys
# did not touch; a UTF-16 caption with a lone surrogate is never written; a damaged options
# file is kept aside and a new one is written.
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
expect_eq "items after opening" "$(dump | grep -c '|')" 4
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
xdotool windowactivate --sync "$win" >/dev/null 2>&1
expect_eq "U+FFFE first" "$(hex "$kept/a_fffe.txt")" "$(bytes '\xef\xbf\xbeabx')"
expect_eq "U+2029" "$(hex "$kept/b_2029.txt")" "$(bytes 'A\xe2\x80\xa9B!')"
expect_eq "mixed breaks" "$(hex "$kept/c_mixed.txt")" "$(bytes 'a\r\nb\nc\rd!\r\nz')"
expect_eq "lone surrogate" "$(hex "$kept/d_lone.txt")" "$(bytes '\xff\xfea\x00\x00\xd8b\x00')"

step "2: close; the damaged options file is kept aside"
"$client" close "$win"
question_answer alt+n
finish
expect_eq "the damaged options, kept" "$(cat "$options.unreadable" 2>/dev/null)" "$damaged"
grep -q '"last_open"' "$options" || fail "no new options file"
journeys_end
