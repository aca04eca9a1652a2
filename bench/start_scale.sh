#!/usr/bin/env bash
# Starts the real program under a virtual X display with its last folder a folder of 100,000
# pictures with captions, and measures the time until the window with the first page is
# shown and the peak memory of the process (VmHWM). Targets: under 2 s warm, under 400 MB.
#   bench/start_scale.sh BUILD_DIR [RUNS]
# BUILD_DIR is a Release build (-DLUMIVANT_BENCH=ON -DCMAKE_BUILD_TYPE=Release). The folder is
# the one bench_editor_scale keeps in BUILD_DIR (made here with journey_make_folder when
# missing). The first run warms the page cache and is not counted. A screenshot of the last
# run goes to BUILD_DIR/start_scale.png.
set -euo pipefail

if [[ -z "${START_SCALE_INSIDE_XVFB:-}" ]]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "start_scale: $tool missing" >&2; exit 77; }
  done
  START_SCALE_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=$(cd "${1:?usage: start_scale.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-3}
program=$build/app/lumivant
folder=$build/scale-folder-100000
client=$build/tests/smoke/smoke_client
[[ -x $program ]] || { echo "start_scale: no program at $program" >&2; exit 2; }

if [[ ! -e $folder.complete ]]; then
  maker=$build/tests/journeys/journey_make_folder
  [[ -x $maker ]] || { echo "start_scale: no folder and no $maker" >&2; exit 2; }
  echo "start_scale: making $folder"
  rm -rf "$folder"
  "$maker" "$folder" 100000
  sync
  touch "$folder.complete"
fi

home=$(mktemp -d "$build/start-scale-home-XXXXXX")
trap 'rm -rf "$home"' EXIT
config=$home/data/Lumivant/config
mkdir -p "$config"
# The options as the program writes them: UTF-8 with a byte-order mark.
printf '\xEF\xBB\xBF{\n  "application": {\n    "window": {\n      "left": 20,\n      "top": 20,\n      "width": 900,\n      "height": 900\n    }\n  },\n  "last_open": "%s"\n}\n' \
  "$folder" >"$config/option.json"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_once() {
  rm -f "$folder/session.json.bin"
  local started pid win="" shown
  started=$(now_ms)
  HOME=$home XDG_DATA_HOME=$home/data "$program" >"$home/out.log" 2>&1 &
  pid=$!
  while [[ -z $win ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "start_scale: the program ended" >&2; cat "$home/out.log" >&2; exit 1; }
    win=$(xdotool search --onlyvisible --name '^Lumivant - ' 2>/dev/null | head -1 || true)
    [[ -n $win ]] || sleep 0.01
  done
  shown=$(now_ms)
  # The window is filled in its constructor: once it is shown, the first page is in it; the
  # session file written at the end of the open says the folder was read whole.
  [[ -s $folder/session.json.bin ]] || { echo "start_scale: the folder was not opened" >&2; exit 1; }
  sleep 1
  [[ -x $client ]] && "$client" shot "$build/start_scale.png" >/dev/null 2>&1
  local peak
  peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$pid/status")
  # Closed as a window manager closes it; nothing was edited, so nothing is asked.
  if [[ -x $client ]]; then "$client" close "$win" >/dev/null 2>&1 || kill "$pid"; else kill "$pid"; fi
  wait "$pid" || true
  echo "$((shown - started)) $peak"
}

start_once >/dev/null # warms the page cache
worst_ms=0
worst_mb=0
for ((i = 1; i <= runs; i++)); do
  read -r ms mb < <(start_once)
  echo "run $i: window with the first page shown after $ms ms, peak memory $mb MB"
  ((ms > worst_ms)) && worst_ms=$ms
  ((mb > worst_mb)) && worst_mb=$mb
done
rm -f "$folder/session.json.bin"
echo "start of 100000 pictures: worst $worst_ms ms (target under 2000 ms warm), peak memory worst $worst_mb MB (target under 400 MB)"
