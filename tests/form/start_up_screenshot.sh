#!/usr/bin/env bash
# Starts the real program in the X server of DISPLAY (run it under
# xvfb-run with a 1024 x 768 screen), checks that its window opens where and
# as large as it should, saves a picture of it for a person to look at, and
# ends it with Alt+Q.
# Usage: start_up_screenshot.sh PROGRAM PICTURE.png
set -euo pipefail
program=$1 picture=$2
title="Vorl, version 27 Jly 2011"
mkdir -p "$(dirname "$picture")"

# Options Qt would act on, were they passed to it: the window must still open here.
"$program" -platform offscreen -style windows -geometry 10x10+0+0 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
deadline=$((SECONDS + 20))
while [ -z "$window" ]; do
  [ $SECONDS -lt $deadline ] || { echo "no window titled '$title'" >&2; exit 1; }
  window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || sleep 0.1
done
sleep 0.5 # let the first paint finish

# Without a window manager the frame is the client area: 268, 92 on 1024 x 768.
geometry=$(xwininfo -id "$window")
for expected in "Absolute upper-left X:  268" "Absolute upper-left Y:  92" "Width: 488" "Height: 328"; do
  grep -q "$expected" <<<"$geometry" || { echo "window geometry: expected '$expected' in:" >&2; echo "$geometry" >&2; exit 1; }
done

import -window "$window" "$picture"
colours=$(convert "$picture" -format '%k' info:)
[ "$colours" -gt 8 ] || { echo "the picture is nearly blank ($colours colours)" >&2; exit 1; }
echo "saved $picture"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key alt+q
deadline=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { echo "Alt+Q did not end the program" >&2; exit 1; }
  sleep 0.1
done
trap - EXIT
wait "$pid" || { echo "the program ended with exit code $?" >&2; exit 1; }
