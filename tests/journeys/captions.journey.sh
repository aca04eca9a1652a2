#!/usr/bin/env bash
# Captions in a real window: two pictures that share one caption file show and save one text;
# a Latin-1 caption is shown with its umlauts and, once changed, saved properly encoded.
#   captions.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

# a.jpg and a.png share a.txt; g.txt is Latin-1, h.txt the same text in UTF-8.
shared=$work/shared
mkdir -p "$shared"
cp "$folder/strand_01.jpg" "$shared/a.jpg"
cp "$folder/wald_02.png" "$shared/a.png"
cp "$folder/wald_02.png" "$shared/g.png"
cp "$folder/wald_02.png" "$shared/h.png"
printf 'alt' >"$shared/a.txt"
printf 'Gr\xf6\xdfe' >"$shared/g.txt"
printf 'Gr\xc3\xb6\xc3\x9fe' >"$shared/h.txt"
utf8() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
utf16le() { printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 -v | tr -d ' \n'; }
# The text part of a row's memo, away from its scroll bar.
memo_hash() { hash 165 $((91 + 162 * $1 + 35)) 300 60; }

step "captions: open a folder with a shared caption and a Latin-1 caption"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$shared"
expect_eq "items" "$("$session_dump" "$shared/session.json.bin" | cut -d'|' -f1 | tr '\n' ' ')" \
  "a.jpg a.png g.png h.png "
unfocus
shot "01_opened"
expect_eq "the Latin-1 row looks like the UTF-8 row" "$(memo_hash 2)" "$(memo_hash 3)"
expect_eq "both rows of a.txt alike" "$(memo_hash 0)" "$(memo_hash 1)"
second_before=$(memo_hash 1)

step "captions: an edit in one row shows in the other at once"
edit_row 0 " JPG"
unfocus
shot "02_shared_edit"
[[ "$(memo_hash 1)" != "$second_before" ]] || fail "the second row of a.txt did not change"
expect_eq "both rows of a.txt alike after the edit" "$(memo_hash 0)" "$(memo_hash 1)"

step "captions: the Latin-1 caption edited, saved as UTF-16 LE"
encoding 2
edit_row 2 " neu"
unfocus
shot "03_latin1_edited"
save
expect_eq "the Latin-1 caption as UTF-16 LE" "$(hex "$shared/g.txt")" "fffe$(utf16le 'Größe neu')"
expect_eq "a.txt once, as shown" "$(hex "$shared/a.txt")" "fffe$(utf16le 'alt JPG')"
expect_eq "the unchanged caption is not written" "$(hex "$shared/h.txt")" "$(utf8 'Größe')"

step "captions: insert at the end, save as UTF-8"
encoding 0
click 150 40
keys ctrl+a
typed " Y"
click 442 20 # the split button's arrow: "am Anfang", "am Ende"
keys Down Down Return
unfocus
shot "04_inserted"
expect_eq "both rows of a.txt alike after the insert" "$(memo_hash 0)" "$(memo_hash 1)"
save
expect_eq "a.txt after the insert" "$(hex "$shared/a.txt")" "$(utf8 'alt JPG Y')"
expect_eq "g.txt after the insert" "$(hex "$shared/g.txt")" "$(utf8 'Größe neu Y')"
expect_eq "h.txt after the insert" "$(hex "$shared/h.txt")" "$(utf8 'Größe Y')"
expect_eq "the session before the captions" \
  "$("$session_dump" "$shared/session.json.bin" | head -2 | tr '\n' ' ')" \
  "a.jpg|1|alt JPG Y a.png|1|alt JPG Y "

step "captions: an edit in the other row, saved"
edit_row 1 "!"
unfocus
expect_eq "both rows of a.txt alike after the second edit" "$(memo_hash 0)" "$(memo_hash 1)"
save
expect_eq "a.txt after the second edit" "$(hex "$shared/a.txt")" "$(utf8 'alt JPG Y!')"
shot "05_saved"

step "captions: close"
"$client" close "$win"
finish
expect_eq "exit code" "$rc" 0
journeys_end
