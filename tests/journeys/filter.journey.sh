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

step "filter: a pattern too costly for some names"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$folder"
expect_soon "items after opening" 30 item_count
click 488 43 # "Filter für die Dateien-Suche"; "Regulärer Ausdruck" stays checked
click 570 18 # the filter edit
# The wald names match at once; stadt_03 and stadt_06 have more ways to fail than a test
# allows; every other name fails at once. Only two names cost a test's time: a busy machine
# stays far within the filter's time, and the wald names, listed last, are reached.
typed '^wald|^(?=stadt_0[36])(?:.?){40}[!?]'
sleep 0.5 # no message expected: nothing to wait for
expect_eq "the pattern is valid" "$(label_reds)" 0
apply_filter # "Filter anwenden"
expect_soon "the decided names are listed" 10 item_count
wait_until 30 red_label || fail "no red label for the undecided names"
shot "01_undecided_names"

step "filter: a folder whose filter runs out of its time"
click 570 18
keys ctrl+a
typed '^(?:.?){40}[!?]'
choose_folder "$many"
session=$many/session.json.bin
expect_soon "nothing matched before the stop" 0 item_count "$many/session.json.bin"
wait_until 30 red_label || fail "no red label for the stopped filter"
shot "02_filter_stopped"

step "filter: an ordinary pattern lists again"
click 570 18
keys ctrl+a
typed '^img_00000[1-5]'
apply_filter
expect_soon "an ordinary pattern lists its names" 5 item_count "$many/session.json.bin"
expect_soon "no red label" 0 label_reds
shot "03_ordinary_again"
keys alt+F4
finish
journeys_end
