#!/usr/bin/env bash
# Opens a document and a facsimile picture in the window on a virtual X
# server, then checks that the screenshot shows the page above and the
# picture below it.
set -euo pipefail
field() { awk -F: -v k="$1" '$1 ~ k { gsub(/ /, "", $2); print $2 }' "$work/window.txt"; }
share() { # the share of pixels within 3% of the colour, in the window's band from top to bottom (per cent)
  convert "$work/screen.png" -crop "${w}x$(( h * ($3 - $2) / 100 ))+$x+$(( y + h * $2 / 100 ))" +repage \
    -fuzz 3% -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:mean]' info:
}
geometry() {
  x=$(field "Absolute upper-left X") y=$(field "Absolute upper-left Y") w=$(field "Width") h=$(field "Height")
}
if [ "${1:-}" = --painted ]; then
  # Whether the last screenshot shows the picture yet.
  work=$2
  geometry
  [ -n "$w" ] || exit 1
  awk -v s="$(share 'rgb(40,90,160)' 60 90)" 'BEGIN { exit !(s > 0.8) }'
  exit
fi
tests=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config QT_QPA_PLATFORM=xcb
QT_QPA_PLATFORM=offscreen "$tests" --write-score "$work/Lute book.plk"
convert -size 1600x900 'xc:rgb(40,90,160)' "$work/scan.png"
mkdir -p "$XDG_CONFIG_HOME/Corvin Tablature Composer"
printf '[SessionProfile]\nApplicationDataPath=%s/\nOptionsFilePath=%s/PellarkProfile.ini\n' "$work" "$work" \
  > "$XDG_CONFIG_HOME/Corvin Tablature Composer/CorvinTab.ini"
# The window paints a while after it is mapped (longer under the sanitizers
# or on a loaded machine): screenshots are taken until the picture shows, for
# at most 90 s, and the last one is judged.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$0" --facsimile-window "$1" "$2" & pid=$!
  for i in $(seq 1 150); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Lute book.plk - CorvinTab"; then break; fi
    sleep 0.2
  done
  for i in $(seq 1 90); do
    sleep 1
    xwininfo -name "Lute book.plk - CorvinTab" > "$3/window.txt" || continue
    import -window root "$3/screen.png"
    bash "$4" --painted "$3" && break
  done
  kill $pid; wait $pid 2>/dev/null || true
' "$tests" "$work/Lute book.plk" "$work/scan.png" "$work" "$0"
geometry
[ -n "$w" ] || { echo "no window titled with the document"; exit 1; }
# The lower band holds the picture, fitted to the width; the upper band the
# white page and no picture.
picture=$(share 'rgb(40,90,160)' 60 90)
awk -v s="$picture" 'BEGIN { exit !(s > 0.8) }' || { echo "no facsimile below the score (share $picture)"; exit 1; }
page=$(share white 10 40)
awk -v s="$page" 'BEGIN { exit !(s > 0.3) }' || { echo "no page above the facsimile (share $page)"; exit 1; }
above=$(share 'rgb(40,90,160)' 10 40)
awk -v s="$above" 'BEGIN { exit !(s < 0.01) }' || { echo "the facsimile covers the score (share $above)"; exit 1; }
