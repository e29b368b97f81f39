#!/usr/bin/env bash
# The window on a virtual X server with the ribbon on each category: the
# pictures stay in the work folder for review; each must be a real picture.
set -euo pipefail
tests=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export CORVIN_RIBBON_SCREENS=$work QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" "$tests" --gtest_filter='RibbonScreens.*'
count=0
for f in "$work"/ribbon-*.png; do
  [ -s "$f" ] || { echo "empty picture $f"; exit 1; }
  count=$((count + 1))
done
[ "$count" -ge 8 ] || { echo "only $count pictures in $work"; exit 1; }
