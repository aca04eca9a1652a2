#!/usr/bin/env bash
# The list follows the user: the focus stays with its picture across the wheel, the bar's own
# menu ends with every row's own thumbnail, a smaller window still reaches the last picture,
# and Tab reaches the scroll bar, whose keys scroll.
#   list.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

captions() { (cd "$folder" && md5sum -- *.txt); }
# Every caption file but the one named is as it was.
others_unchanged() { # others_unchanged BEFORE NAME
  diff <(grep -v " $2.txt\$" <<<"$1") <(captions | grep -v " $2.txt\$") >/dev/null
}
page_hashes() { local r; for r in $(seq 0 $(($1 - 1))); do thumb_hash "$r"; done; }
# Every one of the four rows shows another thumbnail than in TOP.
page_left() { # page_left TOP
  local now r
  now=$(page_hashes 4)
  for r in 1 2 3 4; do
    [[ "$(sed -n "${r}p" <<<"$now")" != "$(sed -n "${r}p" <<<"$1")" ]] || return 1
  done
}
bar_menu() { # bar_menu N: the N-th entry (0: Scroll here, 1: Top, 2: Bottom, ...) by position
  at 795 400
  xdotool click 3
  sleep 0.7
  local downs=()
  for _ in $(seq 0 "$1"); do downs+=(Down); done
  keys "${downs[@]}" Return
  sleep 1
}

start || exit 1
menu_h=$((wh - 800))
choose_folder "$folder"
expect_soon "items after opening" 30 item_count
shot "list_01_opened"

# --- 1: the focus stays with its picture, never with the row ---------------------------------
step "1: a caption wheeled away takes no typing; one still shown keeps it"
before=$(captions)
click $(memo_of_row 1) # below the one line of stadt_06: the caret at its end
wheel 3
typed "Q"
save
shot "list_02_typed_after_wheel"
expect_eq "no caption changed after typing into a caption wheeled away" "$(captions)" "$before"
wheel -3
click $(memo_of_row 1)
wheel 1
typed "Q"
save
expect_soon "the caption wheeled one row up keeps the typing" "caption stadt_06Q" \
  caption stadt_06
others_unchanged "$before" stadt_06 || fail "another caption changed with stadt_06"
wheel -1

# --- 2: "Bottom" from the bar's own menu gives every row its own thumbnail --------------------
step "2: the bar's menu: Bottom"
wait_until 30 thumbs_drawn || fail "the first page shows no thumbnails"
top=$(page_hashes 4)
bar_menu 2
# The checks below compare the page once it has left the top and is drawn.
wait_until 30 page_left "$top"
wait_until 30 thumbs_drawn
shot "list_03_bottom_from_menu"
bottom=$(page_hashes 4)
expect_eq "four different thumbnails at the bottom" "$(sort -u <<<"$bottom" | wc -l)" 4
for r in 0 1 2 3; do
  [[ "$(sed -n "$((r + 1))p" <<<"$bottom")" != "$(sed -n "$((r + 1))p" <<<"$top")" ]] ||
    fail "row $r keeps the thumbnail of the first page"
done
# The wheel decodes the page again: the same thumbnails.
wheel -1
wheel 1
expect_soon "the thumbnails after the menu are those of the pictures" "$bottom" page_hashes 4
bar_menu 1 # Top
expect_soon "Top from the menu" "$top" page_hashes 4

# --- 3: a lower window still reaches and edits the last picture --------------------------------
step "3: opened with five rows, then four: the last picture"
xdotool windowsize --sync "$win" "$ww" $((930 + menu_h))
sleep 1.5
geometry
choose_folder "$folder"
bar_menu 2
shot "list_04_five_rows"
xdotool windowsize --sync "$win" "$ww" $((800 + menu_h))
sleep 1.5
geometry
before=$(captions)
bar_menu 2 # Bottom of the range for four rows
shot "list_05_four_rows_bottom"
edit_row 3 " zuletzt"
save
expect_soon "the last picture edited in the lower window" "caption wald_29 zuletzt" \
  caption wald_29
others_unchanged "$before" wald_29 || fail "another caption changed with wald_29"

# --- 4: Tab reaches the scroll bar, End shows the last picture ---------------------------------
step "4: Tab to the bar, Home, End, Shift+Tab"
bar_menu 1 # Top
click $(memo_of_row 3)
keys Tab
keys Home
keys End
shot "list_06_tab_end"
keys shift+Tab
keys ctrl+End
typed "!"
save
expect_soon "Shift+Tab from the bar: the last picture's caption" "caption wald_29 zuletzt!" \
  caption wald_29
keys Tab
keys Page_Up
shot "list_07_page_up"
keys shift+Tab
typed "?"
save
# From wald_26 to wald_29 a page up: wald_14 to wald_17.
expect_soon "Page Up moved a page" "?caption wald_17" caption wald_17

"$client" close "$win"
finish
journeys_end
