#!/usr/bin/env bash
# German everywhere: Qt's own folder dialog and context menus, and where the folder dialog
# starts (at home, then beside the open folder with it selected).
#   german.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

# Two more folders: one in the home folder, one beside the picture folder.
mkdir -p "$HOME/Bilder" "$work/nebenan"
cp "$folder"/stadt_0[1-3].* "$HOME/Bilder/" 2>/dev/null
printf 'neben' >"$work/nebenan/note.txt"

# The dialog's window, by its German title; its id, or nothing.
dialog_window() { xdotool search --sync --onlyvisible --name '^Verzeichnis suchen$' 2>/dev/null | head -1; }

step "1: with no folder ever opened the dialog starts at home, German"
start || exit 1
menu_h=$((wh - 800))
keys alt+d o
await_dialog
[[ -n "$(timeout 30 bash -c "$(declare -f dialog_window); dialog_window")" ]] ||
  fail "no folder dialog titled 'Verzeichnis suchen'"
shot "01_dialog_at_home"
# A name relative to where it starts: "Bilder" is found only at home.
typed "Bilder"
keys Return
wait_until 30 test -f "$HOME/Bilder/session.json.bin" || fail "the dialog did not start at home"
activate || fail "the main window did not come back"

step "2: beside the open folder, with it selected"
choose_folder "$folder"
[[ -f "$session" ]] || fail "the picture folder was not opened"
before=$(stamp "$session")
keys alt+d o
await_dialog
shot "02_dialog_beside_the_folder"
# Accepting the name it shows opens the same folder again.
keys Return
written "$session" "$before" || fail "the selected folder was not the open one"
activate || fail "the main window did not come back"
expect_soon "items after reopening" 30 item_count
# A sibling's bare name: found only when the dialog starts in the parent.
keys alt+d o
await_dialog
keys ctrl+a
typed "nebenan"
keys Return
wait_until 30 test -f "$work/nebenan/session.json.bin" || fail "the dialog did not start in the parent"
activate || fail "the main window did not come back"

step "3: the context menus of a caption box and the scroll bar are German"
choose_folder "$folder"
click $(memo_of_row 0)
at $(memo_of_row 0)
xdotool click 3
sleep 1
shot "03_memo_menu"
keys Escape
at 795 400
xdotool click 3
sleep 1
shot "04_scrollbar_menu"
keys Escape

step "4: close"
keys alt+d b
finish
expect_eq "exit code" "$rc" 0

journeys_end
