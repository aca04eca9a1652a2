#!/usr/bin/env bash
# The pattern library's length limit in the real window: a regular expression of 4097
# characters is "zu lang" in the red label and lists nothing; one of 4096 is valid.
#   bounds.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

step "bounds: a pattern at and over the limit"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$folder"
expect_soon "items after opening" 30 item_count
click 488 43 # "Filter für die Dateien-Suche"; "Regulärer Ausdruck" stays checked
click 570 18 # the filter edit
# 64 characters, doubled six times through the clipboard: 4096.
typed "$(printf 'a%.0s' $(seq 64))"
for _ in $(seq 6); do
  keys ctrl+a ctrl+c End ctrl+v
done
sleep 0.5 # no message expected: nothing to wait for
expect_eq "a pattern of 4096 characters is valid" "$(label_reds)" 0
typed "a"
wait_until 30 red_label || fail "no red message for 4097 characters"
shot "01_too_long"
apply_filter # "Filter anwenden"
expect_soon "a pattern over the limit lists nothing" 0 item_count
shot "02_nothing_listed"
click 570 18
keys End BackSpace
expect_soon "back at 4096 characters: valid" 0 label_reds
keys ctrl+a
typed "^wald"
apply_filter
expect_soon "a short pattern lists again" 10 item_count
shot "03_listed_again"
keys alt+F4
finish
journeys_end
