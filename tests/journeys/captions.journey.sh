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
memo_differs() { [[ "$(memo_hash "$1")" != "$2" ]]; } # memo_differs ROW HASH
memos_alike() { [[ "$(memo_hash "$1")" == "$(memo_hash "$2")" ]]; }
# A row's text is drawn: more colours than the bare box.
memo_drawn() { (($(colours 165 $((91 + 162 * $1 + 35)) 300 60) > 2)); }
listed_names() { "$session_dump" "$session" | cut -d'|' -f1 | tr '\n' ' '; }
hex_of() { hex "$shared/$1"; }
first_items() { "$session_dump" "$session" | head -2 | tr '\n' ' '; }

step "captions: open a folder with a shared caption and a Latin-1 caption"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$shared"
session=$shared/session.json.bin
expect_soon "items" "a.jpg a.png g.png h.png " listed_names
unfocus
for row in 0 1 2 3; do wait_until 30 memo_drawn "$row" || fail "row $row shows no caption"; done
shot "01_opened"
wait_until 30 memos_alike 2 3 || fail "the Latin-1 row does not look like the UTF-8 row"
wait_until 30 memos_alike 0 1 || fail "the rows of a.txt differ"
second_before=$(memo_hash 1)

step "captions: an edit in one row shows in the other at once"
edit_row 0 " JPG"
unfocus
wait_until 30 memo_differs 1 "$second_before" || fail "the second row of a.txt did not change"
wait_until 30 memos_alike 0 1 || fail "the rows of a.txt differ after the edit"
shot "02_shared_edit"

step "captions: the Latin-1 caption edited, saved as UTF-16 LE"
encoding 2
edit_row 2 " neu"
unfocus
shot "03_latin1_edited"
save
expect_soon "the Latin-1 caption as UTF-16 LE" "fffe$(utf16le 'Größe neu')" hex_of g.txt
expect_soon "a.txt once, as shown" "fffe$(utf16le 'alt JPG')" hex_of a.txt
expect_eq "the unchanged caption is not written" "$(hex "$shared/h.txt")" "$(utf8 'Größe')"

step "captions: insert at the end, save as UTF-8"
encoding 0
first_before=$(memo_hash 0)
click 150 40
keys ctrl+a
typed " Y"
click 442 20 # the split button's arrow: "am Anfang", "am Ende"
keys Down Down Return
unfocus
wait_until 30 memo_differs 0 "$first_before" # the insert shown; the rows compared below
wait_until 30 memos_alike 0 1 || fail "the rows of a.txt differ after the insert"
shot "04_inserted"
save
expect_soon "a.txt after the insert" "$(utf8 'alt JPG Y')" hex_of a.txt
expect_soon "g.txt after the insert" "$(utf8 'Größe neu Y')" hex_of g.txt
expect_soon "h.txt after the insert" "$(utf8 'Größe Y')" hex_of h.txt
expect_soon "the session before the captions" "a.jpg|1|alt JPG Y a.png|1|alt JPG Y " first_items

step "captions: an edit in the other row, saved"
first_before=$(memo_hash 0)
edit_row 1 "!"
unfocus
wait_until 30 memo_differs 0 "$first_before" # the edit shown; the rows compared below
wait_until 30 memos_alike 0 1 || fail "the rows of a.txt differ after the second edit"
save
expect_soon "a.txt after the second edit" "$(utf8 'alt JPG Y!')" hex_of a.txt
shot "05_saved"

step "captions: close"
"$client" close "$win"
finish
expect_eq "exit code" "$rc" 0
journeys_end
