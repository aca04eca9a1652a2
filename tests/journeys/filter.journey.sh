#!/usr/bin/env bash
# What the filter says when a pattern costs too much: the names it decided are listed, the red
# label counts the names left undecided; a folder whose filter runs out of its time lists what
# matched so far and says that the filter was stopped. An ordinary pattern afterwards lists
# again without a red label.
#   filter.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

# 1500 small pictures img_000001 ... for the filter that runs out of its time.
many=$work/many
"$make_folder" "$many" 1500 || fail "no folder of 1500 pictures"
items() { "$session_dump" "$1" | grep -v '=' | grep -c '|'; }

step "filter: a pattern too costly for some names"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$folder"
expect_eq "items after opening" "$(items "$session")" 30
click 488 43 # "Filter für die Dateien-Suche"; "Regulärer Ausdruck" stays checked
click 570 18 # the filter edit
# The wald names match at once; every other name has more ways to fail than a test allows.
typed '^wald|^(?:.?){40}[!?]'
sleep 0.5
expect_eq "the pattern is valid" "$(reds 621 59 166 16)" 0
click 733 18 # "Filter anwenden"
sleep 2
expect_eq "the decided names are listed" "$(items "$session")" 10
shot "01_undecided_names"
(( $(reds 621 59 166 16) > 20 )) || fail "no red label for the undecided names"

step "filter: a folder whose filter runs out of its time"
click 570 18
keys ctrl+a
typed '^(?:.?){40}[!?]'
sleep 0.3
choose_folder "$many"
sleep 3
expect_eq "nothing matched before the stop" "$(items "$many/session.json.bin")" 0
shot "02_filter_stopped"
(( $(reds 621 59 166 16) > 20 )) || fail "no red label for the stopped filter"

step "filter: an ordinary pattern lists again"
click 570 18
keys ctrl+a
typed '^img_00000[1-5]'
click 733 18
sleep 2
expect_eq "an ordinary pattern lists its names" "$(items "$many/session.json.bin")" 5
expect_eq "no red label" "$(reds 621 59 166 16)" 0
shot "03_ordinary_again"
keys alt+F4
finish
journeys_end
