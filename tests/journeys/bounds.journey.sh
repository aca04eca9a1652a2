#!/usr/bin/env bash
# The pattern library's length limit in the real window: a regular expression of 4097
# characters is "zu lang" in the red label and lists nothing; one of 4096 is valid.
#   bounds.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

step "bounds: a pattern at and over the limit"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$folder"
expect_eq "items after opening" "$(dump | grep -c '|')" 30
click 488 43 # "Filter für die Dateien-Suche"; "Regulärer Ausdruck" stays checked
click 570 18 # the filter edit
# 64 characters, doubled six times through the clipboard: 4096.
typed "$(printf 'a%.0s' $(seq 64))"
for _ in $(seq 6); do
  keys ctrl+a ctrl+c End ctrl+v
done
sleep 0.5
expect_eq "a pattern of 4096 characters is valid" "$(reds 621 59 166 16)" 0
typed "a"
sleep 0.5
shot "01_too_long"
(( $(reds 621 59 166 16) > 20 )) || fail "no red message for 4097 characters"
click 733 18 # "Filter anwenden"
sleep 1.5
expect_eq "a pattern over the limit lists nothing" "$(dump | grep -c '|')" 0
shot "02_nothing_listed"
click 570 18
keys End BackSpace
sleep 0.5
expect_eq "back at 4096 characters: valid" "$(reds 621 59 166 16)" 0
keys ctrl+a
typed "^wald"
click 733 18
sleep 1.5
expect_eq "a short pattern lists again" "$(dump | grep -c '|')" 10
shot "03_listed_again"
keys alt+F4
finish
journeys_end
