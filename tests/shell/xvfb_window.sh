#!/usr/bin/env bash
# Starts the program with a document on a virtual X server, then checks the
# title of its window and that the screenshot shows a page.
set -euo pipefail
# The page is a white sheet on the darker window: white must fill a good part,
# and the music drawn on it leaves dark lines inside it.
white() { convert "$1" -fuzz 2% -fill black +opaque white -format '%[fx:mean]' info:; }
ink() { convert "$1" -crop 600x400+60+150 +repage -colorspace Gray -threshold 50% -negate -format '%[fx:mean]' info:; }
if [ "${1:-}" = --painted ]; then
  # Whether the screenshot shows the page with its music yet.
  awk -v w="$(white "$2")" -v k="$(ink "$2")" 'BEGIN { exit !(w > 0.15 && k > 0.005) }'
  exit
fi
program=$1 tests=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config QT_QPA_PLATFORM=xcb
QT_QPA_PLATFORM=offscreen "$tests" --write-score "$work/Lute book.plk"
QT_QPA_PLATFORM=offscreen "$tests" --write-score "$work/Second.plk"
mkdir -p "$XDG_CONFIG_HOME/Corvin Tablature Composer"
printf '[SessionProfile]\nApplicationDataPath=%s/\nOptionsFilePath=%s/PellarkProfile.ini\n' "$work" "$work" \
  > "$XDG_CONFIG_HOME/Corvin Tablature Composer/CorvinTab.ini"
# The window comes and paints a while after the start (longer under the
# sanitizers or on a loaded machine): each step is waited for, at most 60 s,
# and the screenshots are taken until the page shows; the last one is judged.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" --no-splash "$1" & pid=$!
  for i in $(seq 1 300); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Lute book.plk - CorvinTab"; then break; fi
    sleep 0.2
  done
  for i in $(seq 1 60); do
    sleep 1
    import -window root "$2/screen.png"
    bash "$4" --painted "$2/screen.png" && break
  done
  # A second start opens its own window with its own document.
  "$0" --no-splash "$3" & second=$!
  for i in $(seq 1 300); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Second.plk - CorvinTab"; then break; fi
    sleep 0.2
  done
  xwininfo -root -tree > "$2/windows.txt"
  kill $pid $second; wait $pid $second 2>/dev/null || true
' "$program" "$work/Lute book.plk" "$work" "$work/Second.plk" "$0"
grep -q '"Lute book.plk - CorvinTab"' "$work/windows.txt" || { echo "no window titled with the document"; cat "$work/windows.txt"; exit 1; }
grep -q '"Second.plk - CorvinTab"' "$work/windows.txt" || { echo "the second start shows no window"; cat "$work/windows.txt"; exit 1; }
shown=$(white "$work/screen.png")
awk -v w="$shown" 'BEGIN { exit !(w > 0.15) }' || { echo "no page on the screen (white share $shown)"; exit 1; }
drawn=$(ink "$work/screen.png")
awk -v k="$drawn" 'BEGIN { exit !(k > 0.005) }' || { echo "no music on the first page (ink share $drawn)"; exit 1; }
