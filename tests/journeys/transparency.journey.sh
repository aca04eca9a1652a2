#!/usr/bin/env bash
# Pictures with transparent grounds in the real window: the thumbnails and the preview show
# the sky blue of the box where a picture is clear, whatever colour the file stores there,
# and the mix where it is half clear.
#   transparency.journey.sh LUMIVANT CLIENT MAKE_FOLDER SESSION_DUMP OUTPUT
source "$(dirname "$0")/lib.sh" "$@"

icons=$work/icons
"$make_folder" "$icons" icons || { echo "journeys: no icon folder"; exit 1; }

# The region helper hashes the pixels; a single pixel's hash tells its colour.
pixel_hash() { # pixel_hash R G B
  printf '%x' $(((1469598103934665603 ^ ($1 << 16 | $2 << 8 | $3)) * 1099511628211))
}
# colour_near WHAT X Y R G B TOLERANCE: the screen pixel at root X,Y is R,G,B within
# TOLERANCE in each channel, once drawn: the screen is polled.
colour_near() {
  local what=$1 x=$2 y=$3 want_r=$4 want_g=$5 want_b=$6 got
  wait_until 30 colour_within "${@:2}" && return 0
  got=$("$client" region "$x" "$y" 1 1 | cut -d' ' -f3)
  for colour in "0 0 0" "255 255 255"; do
    [[ $got == "$(pixel_hash $colour)" ]] && { fail "$what: ($colour), wanted ($want_r $want_g $want_b)"; return 1; }
  done
  fail "$what: not near ($want_r $want_g $want_b)"
}
colour_within() { # colour_within X Y R G B TOLERANCE
  local got r g b candidate
  got=$("$client" region "$1" "$2" 1 1 | cut -d' ' -f3)
  for ((r = $3 - $6; r <= $3 + $6; ++r)); do
    for ((g = $4 - $6; g <= $4 + $6; ++g)); do
      for ((b = $5 - $6; b <= $5 + $6; ++b)); do
        printf -v candidate '%x' $(((1469598103934665603 ^ (r << 16 | g << 8 | b)) * 1099511628211))
        [[ $got == "$candidate" ]] && return 0
      done
    done
  done
  return 1
}
# Client point X,Y of the main window in root coordinates.
root_x() { echo $((wx + $1)); }
root_y() { echo $((wy + menu_h + $1)); }

sky="166 202 240"
teal_over_sky="83 165 184" # (0, 128, 128) at alpha 128 over the sky blue
# Thumbnails are 5-6-5: the sky blue comes back as (165, 202, 239).

step "transparency: thumbnails"
start || exit 1
menu_h=$((wh - 800))
choose_folder "$icons"
session=$icons/session.json.bin
expect_soon "items after opening" 3 item_count
# Row 0, dot.png: 140 x 140 filling the box at (11, 102); a red disc on clear white.
colour_near "dot: clear corner" "$(root_x 16)" "$(root_y 107)" $sky 3
colour_near "dot: red middle" "$(root_x 81)" "$(root_y 172)" 220 30 30 6
# Row 1, glow.png: 140 x 93 in the middle of the box at (11, 264), so from y 287.
colour_near "glow: clear corner" "$(root_x 14)" "$(root_y 290)" $sky 3
colour_near "glow: half-clear disc" "$(root_x 81)" "$(root_y 334)" $teal_over_sky 6
# Row 2, ring.png: 140 x 140 at (11, 426); a dark ring on clear black.
colour_near "ring: clear corner" "$(root_x 14)" "$(root_y 429)" $sky 3
colour_near "ring: clear middle" "$(root_x 81)" "$(root_y 496)" $sky 3
colour_near "ring: the ring" "$(root_x 131)" "$(root_y 496)" 40 40 60 6
shot "01_thumbnails"
"$client" shot "$output/thumbnails.png" "$(root_x 0)" "$(root_y 91)" 180 500 ||
  fail "no shot of the thumbnails"

step "transparency: preview"
preview_over() { # preview_over ROW: the mouse on the row's thumbnail; px, py: the preview
  local tx ty
  read -r tx ty < <(thumb_of_row "$1")
  at "$tx" "$ty"
  for d in 1 2 3; do at $((tx + d)) "$ty"; sleep 0.2; done
  px=$(($(root_x "$tx") + 3 + 5)) py=$(($(root_y "$ty") + 5))
}
preview_over 2
# The ring fills the 398 x 398 box at (1, 1): its ring 142 pixels from the middle.
colour_near "ring preview: clear corner" $((px + 20)) $((py + 20)) $sky 1
colour_near "ring preview: clear middle" $((px + 200)) $((py + 200)) $sky 1
colour_near "ring preview: the ring" $((px + 342)) $((py + 200)) 40 40 60 3
shot "02_preview_ring"
"$client" shot "$output/preview_ring.png" "$px" "$py" 400 400 || fail "no shot of the preview"
at 400 760
sleep 0.5
preview_over 1
# 398 x 265 from y 67.
colour_near "glow preview: clear corner" $((px + 6)) $((py + 72)) $sky 1
colour_near "glow preview: half-clear disc" $((px + 200)) $((py + 200)) $teal_over_sky 3
shot "03_preview_glow"
"$client" shot "$output/preview_glow.png" "$px" "$py" 400 400 || fail "no shot of the preview"
at 400 760
sleep 0.5
keys alt+F4
finish
journeys_end
