#!/usr/bin/env bash
# A large selection through the X11 clipboard of the real program: a text of
# 64 MiB copied through the window, then Ctrl+A and Ctrl+C in the destination
# view; another program (xclip) reads the clipboard and PRIMARY and gets the
# whole text, UTF-8 with LF line ends, while the window keeps answering the
# window manager's ping (wm_ping) between the turns of its work.
# Usage: vorl_clipboard_e2e_test.sh PATH_TO_VORL PATH_TO_WM_PING
set -euo pipefail
vorl=$1
wm_ping=$2
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-e2e-clipboard"
source "$here/program_session.sh"
ping_pid=
end_more() { [ -z "$ping_pid" ] || kill "$ping_pid" 2>/dev/null || true; }

# Clicks inside the destination view of the stored layout, scaled as the
# window was (its client width is 488 at scale 1).
click_destination_view() {
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  xdotool mousemove "$((X + (240 + 5) * WIDTH / 488))" "$((Y + (168 + 5) * WIDTH / 488))" click 1
}

# 64 MiB of lines of UTF-8, LF line ends.
line='Caf\303\251 \346\227\245\346\234\254 0123456789 the quick brown fox jumps over the lazy dog\n'
printf "$line%.0s" $(seq 1 8192) >"$work/block"
for _ in $(seq 1 $((64 * 1024 * 1024 / $(stat -c %s "$work/block")))); do cat "$work/block"; done >"$work/source.txt"

start_program "$vorl"
choose_source "$work/source.txt"
choose_destination "$work/out.txt"
click_do_it
deadline=$((SECONDS + 60))
# The safe save links the destination into place once it is whole.
until [ -f "$work/out.txt" ]; do
  [ $SECONDS -lt $deadline ] || fail "the copy run did not finish"
  sleep 0.2
done
# Keys pressed while the run goes are dropped; the run's progress window, a
# window captioned Vorl, goes when the run ends.
wait_for_no_window "Vorl" || fail "the copy run did not end"
# The clipboard's bytes: the destination's, each CR LF made LF.
sed 's/\r$//' "$work/out.txt" >"$work/expected"

"$wm_ping" "$main_window" >"$work/pings.txt" &
ping_pid=$!
focus_window "$main_window"
click_destination_view
xdotool key ctrl+a ctrl+c
# Ceilings that only a hang reaches: beside two busy loops this whole test
# takes about half a minute, and a machine loaded further takes longer.
wait_for_selection clipboard "$work/expected" 180 120 || fail "the clipboard did not get the whole text"
wait_for_selection primary "$work/expected" 180 120 || fail "PRIMARY did not get the whole text"
kill -TERM "$ping_pid"
wait "$ping_pid" || true
ping_pid=
read -r _ answered _ median _ slowest rest <"$work/pings.txt" || true
echo "pings answered $answered, median ${median} ms, slowest ${slowest} ms ${rest:-}"
[ -z "${rest:-}" ] || fail "a ping went unanswered"
[ "${answered:-0}" -gt 0 ] || fail "no ping answered"
# What counts is that the window answers between the turns of its work; how
# soon is the machine's speed (beside two busy loops the slowest answer took
# about 600 ms, on a machine loaded further near 2 s). The ceiling is where a
# desktop marks a window not responding: only a window that stops answering
# while it serves the text reaches it.
awk -v slowest="$slowest" 'BEGIN { exit !(slowest < 5000) }' || fail "the window took ${slowest} ms to answer a ping"
echo "PASSED"
