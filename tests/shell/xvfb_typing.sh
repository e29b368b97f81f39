#!/usr/bin/env bash
# Starts the program with a new document on a virtual X server, types music
# into it with real key presses, saves with Ctrl+S and reads the file back.
# Mode "copy": two chords typed, selected with Shift+Right, copied with
# Ctrl+C and pasted after themselves with Ctrl+V.
set -euo pipefail
program=$1 tests=$2 plktool=$3 work=$4 mode=${5:-typing}
rm -rf "$work" && mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config QT_QPA_PLATFORM=xcb
# An options file, so that the start is not a first run, and a new document.
QT_QPA_PLATFORM=offscreen "$tests" --write-score "$work/scratch.plk"
"$plktool" new "$work/NEW.plk"
mkdir -p "$XDG_CONFIG_HOME/Corvin Tablature Composer"
printf '[SessionProfile]\nApplicationDataPath=%s/\nOptionsFilePath=%s/PellarkProfile.ini\n' "$work" "$work" \
  > "$XDG_CONFIG_HOME/Corvin Tablature Composer/CorvinTab.ini"
cp "$work/NEW.plk" "$work/before.plk"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" --no-splash "$1" & pid=$!
  # The window comes a while after the start (longer under the sanitizers or
  # on a loaded machine): it is waited for, shown and focused, at most 60 s.
  win=""
  for i in $(seq 1 300); do
    win=$(xdotool search --onlyvisible --name "NEW.plk - CorvinTab" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    kill -0 $pid 2>/dev/null && echo "no window; the program runs with these:" || echo "no window; the program ended"
    xwininfo -root -tree | grep -v "(has no name)"
    kill $pid
    exit 1
  fi
  sleep 1
  for i in $(seq 1 60); do
    timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null && break
    sleep 0.5
  done
  if [ "$2" = copy ]; then
    xdotool type --delay 80 "ac"
    xdotool key --delay 80 Home shift+Right shift+Right ctrl+c ctrl+v
  else
    # A crotchet chord of two courses, then two quavers a line apart, as a
    # user types them.
    xdotool type --delay 80 "a"
    xdotool key --delay 80 Left Down Down
    xdotool type --delay 80 "c"
    xdotool type --delay 80 ">d"
    xdotool key --delay 80 Down
    xdotool type --delay 80 "b"
  fi
  xdotool key --delay 80 ctrl+s
  # The save is waited for, at most 90 s: slower under the sanitizers.
  for i in $(seq 1 180); do
    cmp -s "$1" "$(dirname "$1")/before.plk" || break
    sleep 0.5
  done
  sleep 0.5
  # What was on the screen, for a failure to show.
  xwininfo -root -tree | grep -v "(has no name)" > "$(dirname "$1")/windows.txt"
  kill $pid; wait $pid 2>/dev/null || true
' "$program" "$work/NEW.plk" "$mode"
cmp -s "$work/NEW.plk" "$work/before.plk" && { echo "NEW.plk was not saved; the windows were:"; cat "$work/windows.txt"; exit 1; }
"$plktool" dump --json "$work/NEW.plk" > "$work/dump.json"
python3 - "$work/dump.json" "$mode" <<'EOF'
import json, sys
doc = json.load(open(sys.argv[1]))
voice = doc["sections"][0]["systems"][0]["parts"][0]["voices"][0]["chords"]
typed = [(c["kind"], c["rhythm"] & 15, sorted((n["course"], n["fret"]) for n in c["notes"])) for c in voice]
want = [("chord", 3, [(0, 0), (2, 2)]), ("chord", 4, [(2, 3)]), ("chord", 4, [(3, 1)])]
if sys.argv[2] == "copy":
    want = [("chord", 3, [(0, 0)]), ("chord", 3, [(0, 2)])] * 2
if typed != want:
    print("typed:", typed)
    print("wanted:", want)
    sys.exit(1)
EOF
