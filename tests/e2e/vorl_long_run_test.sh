#!/usr/bin/env bash
# Long runs in the real program in a real X server: the progress window of a
# run that takes a while, cancelled with Escape; an endless source (/dev/zero)
# cancelled; clicks made while a run is busy. One scenario a run:
# vorl_long_run_test.sh PATH_TO_VORL SCENARIO.
set -euo pipefail
vorl=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-long-run-$scenario"
source "$here/program_session.sh"

files="$work/files"
mkdir "$files"

# The progress window and the message boxes are both captioned "Vorl".
progress_title="Vorl"

# Waits for the progress window and cancels it with Escape; then no window
# captioned "Vorl" may be left: no message box for a cancelled run.
cancel_with_escape() {
  local progress
  progress=$(wait_for_window "$progress_title") || fail "no progress window: $1"
  focus_window "$progress"
  xdotool key Escape
  wait_for_no_window "$progress_title" || fail "the progress window stayed after Escape: $1"
  sleep 0.5
  ! xdotool search --onlyvisible --name "^${progress_title}\$" >/dev/null 2>&1 || fail "a message box after Escape: $1"
  kill -0 "$vorl_pid" 2>/dev/null || fail "the program ended: $1"
}

# Clicks "&Do it" once the main window has the focus again after a file dialog.
start_run() {
  focus_window "$main_window"
  click_do_it
}

# Waits until the program has used no processor time for a few looks.
wait_until_idle() {
  local last ticks still=0 deadline=$((SECONDS + 30))
  last=$(awk '{ print $14 + $15 }' "/proc/$vorl_pid/stat")
  while [ $still -lt 3 ]; do
    [ $SECONDS -lt $deadline ] || fail "the program never went idle"
    sleep 0.2
    ticks=$(awk '{ print $14 + $15 }' "/proc/$vorl_pid/stat")
    if [ "$ticks" = "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$ticks
  done
}

scenario_cancel() {
  # A generous bound on the program's memory, should /dev/zero be read for long.
  ulimit -v $((8 << 20))
  printf 'old contents\n' >"$files/out.txt"
  cp "$files/out.txt" "$work/out.before"
  mkfifo "$files/slow source"
  ls -A "$files" >"$work/names.before"

  start_program "$vorl"
  start_feeding "$files/slow source"
  choose_source "$files/slow source"
  choose_destination "$files/out.txt"
  start_run
  cancel_with_escape "slow source"
  stop_feeding
  cmp -s "$files/out.txt" "$work/out.before" || fail "the destination changed after cancelling a slow run"

  choose_source /dev/zero
  start_run
  cancel_with_escape "/dev/zero"
  cmp -s "$files/out.txt" "$work/out.before" || fail "the destination changed after cancelling /dev/zero"
  ls -A "$files" | cmp -s - "$work/names.before" || fail "files left beside the destination: $(ls -A "$files")"

  # The window is usable: a normal run after both.
  printf 'banana\nNan' >"$work/plain.txt"
  printf 'bXX\r\nNX\r\n' >"$work/expected"
  choose_source "$work/plain.txt"
  start_run
  wait_for_same_bytes "$files/out.txt" "$work/expected" || fail "the run after cancelling did not write the destination"
}

scenario_second_click() {
  # The run waits for its source until the script writes it, so every click
  # below comes while it is busy. One xdotool call makes them all, quickly
  # enough for the run to end before its progress window would show.
  mkfifo "$files/source"
  printf 'X\r\n' >"$work/expected"
  start_program "$vorl"
  exec 3<>"$files/source"
  choose_source "$files/source"
  choose_destination "$files/out.txt"
  focus_window "$main_window"
  local do_it source_button
  do_it=$(control_position 16 128 75 25)
  source_button=$(control_position 16 48 75 25)
  # shellcheck disable=SC2086 # the positions are two words each
  xdotool mousemove $do_it click 1 sleep 0.1 click 1 mousemove $source_button click 1
  printf 'an\n' >&3
  exec 3>&-
  wait_for_same_bytes "$files/out.txt" "$work/expected" || fail "the run did not write the destination"
  # A second run would read the FIFO, now without a writer, as empty, and
  # empty the destination; a click on "&Source" would open the dialog.
  wait_until_idle
  cmp -s "$files/out.txt" "$work/expected" || fail "a click made during the run started another run"
  ! xdotool search --onlyvisible --name "^Open\$" >/dev/null 2>&1 || fail "a click made during the run opened the dialog"
}

"scenario_$scenario"
echo "1 passed, 0 failed"
