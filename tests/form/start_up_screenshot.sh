#!/usr/bin/env bash
# Starts the real program in an X server of its own (1024 x 768), checks that
# its window opens where and as large as it should, saves a picture of it for
# a person to look at, and ends it with Alt+Q.
# Usage: start_up_screenshot.sh PROGRAM PICTURE.png
set -euo pipefail
program=$1 picture=$2
title="Vorl, version 27 Jly 2011"
mkdir -p "$(dirname "$picture")"
source "$(cd "$(dirname "$0")" && pwd)/../e2e/x_session.sh"
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; stop_x_server' EXIT
start_x_server

# Options Qt would act on, were they passed to it: the window must still open here.
QT_QPA_PLATFORM=xcb "$program" -platform offscreen -style windows -geometry 10x10+0+0 &
pid=$!

window=$(wait_for_window "$title")

# Without a window manager the frame is the client area: 268, 92 on 1024 x 768.
geometry=$(xwininfo -id "$window")
for expected in "Absolute upper-left X:  268" "Absolute upper-left Y:  92" "Width: 488" "Height: 328"; do
  grep -q "$expected" <<<"$geometry" || { echo "window geometry: expected '$expected' in:" >&2; echo "$geometry" >&2; exit 1; }
done

# The window is shown before its first paint ends: pictures are taken until
# one has its controls (more than 8 colours).
deadline=$((SECONDS + 20))
while :; do
  import -window "$window" "$picture"
  colours=$(convert "$picture" -format '%k' info:)
  [ "$colours" -le 8 ] || break
  [ $SECONDS -lt $deadline ] || { echo "the picture is nearly blank ($colours colours)" >&2; exit 1; }
  sleep 0.1
done
echo "saved $picture"

focus_window "$window"
xdotool key alt+q
deadline=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { echo "Alt+Q did not end the program" >&2; exit 1; }
  sleep 0.1
done
program_pid=$pid
pid=
wait "$program_pid" || { echo "the program ended with exit code $?" >&2; exit 1; }
