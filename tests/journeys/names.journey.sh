#!/usr/bin/env bash
# Pictures whose names are not valid UTF-8 in a real window: every one is listed with its own
# thumbnail and caption, its label reads the name as Windows-1252, the filter finds it by what
# the label shows, a typed caption lands in the file with the same bytes, and after kill -9
# the session brings the pending edit back to that file.
#   names.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

# Names and captions are compared as bytes, whatever the locale.
grep_bytes() { LC_ALL=C grep -a "$@"; }
sort_bytes() { LC_ALL=C sort "$@"; }
utf8() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
# NUL-ended names, sorted, one line of hex each. In a UTF-8 locale "read" misses the NUL
# after a byte that is not UTF-8.
hex_lines() {
  local LC_ALL=C name
  sort -z | while IFS= read -r -d '' name; do utf8 "$name"; echo; done
}
names_hex() { find "$names" -mindepth 1 -printf '%f\0' | hex_lines; } # the folder's names

# name (bytes) | picture it copies | its caption file's bytes
cases=(
  $'M\xfcller.png|wald_02.png|Gr\xfc\xdfe aus M\xfcnchen' # Latin-1 name and caption
  $'M\xc3\xbcller.png|stadt_03.bmp|Zwilling'               # the same name in UTF-8
  $'\xff\xfe.jpg|strand_01.jpg|zwei Bytes'
  $'lang\xc0\xaf.png|wald_05.png|zu lang kodiert'          # an overlong '/'
  $'Sur\xed\xa0\x80.bmp|stadt_06.bmp|Ersatzzeichen'       # an encoded surrogate
  $'Gr\xc3\xbc\xc3\x9fe.jpg|strand_04.jpg|Gr\xc3\xbc\xc3\x9fe'
  $'Sch\xc3\xa4del \xf0\x9f\x92\x80.jpg|strand_07.jpg|Emoji' # U+1F480: D83D DC80
  $'x\x81y.png|wald_08.png|undefiniert'                    # 81: no Windows-1252 character
  $'x\xef\xbf\xbdy.bmp|stadt_09.bmp|Ersatz'                # what the label shows for it
)
names=$work/names
mkdir -p "$names"
expected_dump=()
for entry in "${cases[@]}"; do
  name=${entry%%|*} source=${entry#*|}
  text=${source#*|} source=${source%%|*}
  cp "$folder/$source" "$names/$name"
  printf '%s' "$text" >"$names/${name%.*}.txt"
  # The session holds captions as UTF-8; Windows-1252 for the one that is not.
  shown=$text
  iconv -f UTF-8 -t UTF-8 <<<"$text" >/dev/null 2>&1 || shown=$(iconv -f WINDOWS-1252 -t UTF-8 <<<"$text")
  expected_dump+=("$name|0|$shown")
done
count=${#cases[@]}
session=$names/session.json.bin
latin=$'M\xfcller.png'
twin=$'M\xc3\xbcller.png'

# The list shows four rows; wheel notches scroll by one.
first=0
# The thumbnails of the four rows: every notch changes them, the pictures being distinct.
thumb_column() { hash 11 91 140 $((162 * 4)); }
column_differs() { [[ "$(thumb_column)" != "$1" ]]; }
column_is() { [[ "$(thumb_column)" == "$1" ]]; }
top_column="" # the column at the top of the list, taken once it is drawn
scroll_to() { # scroll_to ITEM: the list's first row shows ITEM
  at 400 400
  local n before
  for ((n = 0; n < count; ++n)); do xdotool click 4; sleep 0.1; done
  wait_until 30 column_is "$top_column" || fail "the list did not get back to its top"
  for ((n = 0; n < $1; ++n)); do
    before=$(thumb_column)
    xdotool click 5
    wait_until 30 column_differs "$before" || fail "a notch did not scroll"
  done
  first=$1
}
item_of() { dump | grep_bytes -n -F "$1|" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
row_of() { # row_of NAME: scrolls NAME into view; row: the row showing it
  local item to
  item=$(item_of "$1")
  [[ -n $item ]] || { fail "not listed: $(printf '%q' "$1")"; item=0; }
  if ((item < first || item > first + 3)); then
    to=$item
    ((to > count - 4)) && to=$((count - 4))
    scroll_to "$to"
  fi
  row=$((item - first))
}

step "names: open a folder of pictures named with bytes that are not UTF-8"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$names"
[[ -f "$session" ]] || fail "opening wrote no session file"
item_count() { dump | grep_bytes -c '|'; }
expect_soon "items after opening" "$count" item_count
expect_eq "each picture with its own caption" "$(dump | grep_bytes '|' | sort_bytes)" \
  "$(printf '%s\n' "${expected_dump[@]}" | sort_bytes)"
unfocus
wait_until 30 thumbs_drawn || fail "the first page shows no thumbnails"
top_column=$(thumb_column)
shot "01_opened"
"$client" shot "$output/window_opened.png" "$wx" "$wy" "$ww" "$wh" || fail "no window shot"

step "names: every picture shows its own thumbnail"
thumbs=()
for page in 0 4 $((count - 4)); do
  scroll_to "$page"
  shot "02_page_$page"
  for row in 0 1 2 3; do
    wait_until 30 thumb_drawn "$row" || fail "item $((page + row)) shows no thumbnail"
    thumbs[page + row]=$(thumb_hash $row)
  done
done
expect_eq "distinct thumbnails" "$(printf '%s\n' "${thumbs[@]}" | sort -u | wc -l)" "$count"

step "names: the labels read the bytes as Windows-1252"
# The label's text after "#n: ": the Latin-1 name must look like its UTF-8 twin.
label_text() { hash 192 $((91 + 162 * $1 + 1)) 370 25; }
label_shot() { # label_shot FILE ROW: the compared part of the row's label
  "$client" shot "$output/$1.png" $((wx + 192)) $((wy + menu_h + 91 + 162 * $2 + 1)) 370 25 ||
    fail "no shot $1"
}
scroll_to 0
row_of "$latin"
latin_label=$(label_text "$row")
label_shot label_latin "$row"
row_of "$twin"
expect_eq "the Latin-1 label as its UTF-8 twin" "$(label_text "$row")" "$latin_label"
label_shot label_twin "$row"
row_of $'x\x81y.png'
undefined_label=$(label_text "$row")
label_shot label_undefined "$row"
row_of $'x\xef\xbf\xbdy.bmp'
expect_eq "a byte Windows-1252 leaves undefined as U+FFFD" "$(label_text "$row")" "$undefined_label"
label_shot label_fffd "$row"
[[ "$undefined_label" != "$latin_label" ]] || fail "the label hashes tell nothing apart"

step "names: the filter tests the name as its label shows it"
listed() { dump | grep_bytes '|' | cut -d'|' -f1 | sort_bytes; }
# filter_to PATTERN PIECE...: types the pattern piece by piece and applies it. xdotool maps an
# "ü" to a spare key for a moment, and the window may miss it: typed alone, and again until
# the session holds the whole pattern.
filter_to() {
  local pattern=$1 attempt piece
  shift
  for attempt in 1 2 3; do
    click 570 18 # the filter edit
    keys ctrl+a BackSpace
    for piece in "$@"; do LC_ALL=C.UTF-8 xdotool type --delay 100 "$piece"; sleep 0.3; done
    apply_filter # "Filter anwenden"
    [[ "$(dump | grep_bytes '^filter=')" == "filter=$pattern" ]] && return 0
  done
  fail "the filter edit did not take $pattern"
}
click 488 43 # "Filter für die Dateien-Suche"; "Regulärer Ausdruck" stays checked
filter_to "ü" "ü"
expect_eq "filter ü" "$(listed)" "$(printf '%s\n' "$latin" "$twin" $'Gr\xc3\xbc\xc3\x9fe.jpg' | sort_bytes)"
shot "03_filter_ue"
filter_to '^Müller$' "^M" "ü" 'ller$'
shot "03_filter_mueller"
expect_eq "filter ^Müller\$" "$(listed)" "$(printf '%s\n' "$latin" "$twin" | sort_bytes)"
click 488 43 # filter off
expect_soon "filter off" "$count" item_count

step "names: a caption typed into the Latin-1 row, saved"
before_names=$(names_hex)
# The folder holds the pictures, their captions and the session, nothing else.
expected_names=$(for entry in "${cases[@]}"; do
  name=${entry%%|*}
  printf '%s\0%s\0' "$name" "${name%.*}.txt"
done | cat - <(printf 'session.json.bin\0') | hex_lines)
expect_eq "the folder's names before the save" "$before_names" "$expected_names"
# The bytes of every caption but the Latin-1 named one.
other_captions() {
  local entry name
  for entry in "${cases[@]:1}"; do
    name=${entry%%|*}
    hex "$names/${name%.*}.txt"
    echo
  done
}
others_before=$(other_captions)
scroll_to 0
row_of "$latin"
edit_row "$row" " neu"
save
latin_caption() { hex "$names/M"$'\xfc'"ller.txt"; }
expect_soon "the Latin-1 named caption" "$(utf8 'Grüße aus München neu')" latin_caption
expect_eq "the other captions, its UTF-8 twin among them" "$(other_captions)" "$others_before"
expect_eq "the folder's names after the save" "$(names_hex)" "$expected_names"
find "$names" -mindepth 1 -printf '%f\0' | sort_bytes -z | od -c >"$output/names_after_save.txt"
unfocus
shot "04_saved"
"$client" close "$win"
finish
expect_eq "exit code" "$rc" 0
# The JSON writer escapes each '/'.
grep -q -F "\"last_open\": \"${names//\//\\/}\"" "$options" || fail "option.json keeps no last_open of the folder"

step "names: an unsaved edit, the autosave, kill -9"
start || exit 1
[[ -f "$session" ]] || fail "the last folder was not reopened"
scroll_to 0
row_of "$latin"
edit_row "$row" " nach Absturz"
step "waiting for the autosave (every 60 s)"
autosaved() { dump | grep_bytes -q -x -F "$latin|1|Grüße aus München neu nach Absturz"; }
wait_until 150 autosaved || fail "the autosave did not keep the edit with the Latin-1 name"
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=0

step "names: start again, the edit is back; save"
start || exit 1
scroll_to 0
row_of "$latin"
unfocus
shot "05_after_crash"
"$client" shot "$output/row_after_crash.png" "$wx" $((wy + menu_h + 91 + 162 * row)) 800 162 ||
  fail "no shot of the row"
save
expect_soon "the edit after the crash, same file" "$(utf8 'Grüße aus München neu nach Absturz')" \
  latin_caption
expect_eq "the folder's names after the crash" "$(names_hex)" "$expected_names"
find "$names" -mindepth 1 -printf '%f\0' | sort_bytes -z | od -c >"$output/names_after_crash.txt"
"$client" close "$win"
finish
expect_eq "exit code" "$rc" 0
journeys_end
