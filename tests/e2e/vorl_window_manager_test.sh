#!/usr/bin/env bash
# The real program under a window manager (openbox) in a real X server: where
# the progress window opens, run after run, and closing the main window from
# its frame, during a run and when idle. One scenario a run:
# vorl_window_manager_test.sh PATH_TO_VORL SCENARIO.
set -euo pipefail
vorl=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-window-manager-$scenario"
source "$here/program_session.sh"

files="$work/files"
mkdir "$files"

# The progress window and the message boxes are both captioned "Vorl".
progress_title="Vorl"

start_under_window_manager() {
  start_x_server
  start_window_manager || fail "no window manager"
  "$vorl" >"$vorl_log" 2>&1 &
  vorl_pid=$!
  main_window=$(wait_for_window "$main_title") || fail "the main window did not open"
}

# Waits until the program has ended; sets exit_code to its exit code.
wait_for_exit() {
  local deadline=$((SECONDS + 20))
  while kill -0 "$vorl_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
  done
  exit_code=0
  wait "$vorl_pid" || exit_code=$?
  vorl_pid=
}

# Each run's progress window, looked at until it goes, must have its centre
# on the main window's, across within a few pixels, and down within a title
# bar's height (Qt places a dialog's frame where the window manager places its
# client area), and keep one size through every step.
scenario_progress_place() {
  # A source the script feeds while it looks, so that each run shows its
  # progress for as long as the script likes; then the massage and the save.
  mkfifo "$files/source"
  start_under_window_manager
  choose_source "$files/source"
  choose_destination "$files/out.txt"
  local main_left main_top main_width main_height
  read -r main_left main_top main_width main_height < <(window_geometry "$main_window")
  centre_x=$((main_left + main_width / 2))
  centre_y=$((main_top + main_height / 2))
  local run progress looks
  for run in 1 2 3 4 5; do
    start_feeding "$files/source" 0.02
    focus_window "$main_window"
    wait_for_focus "$main_window" || fail "run $run: the main window never took the focus"
    click_do_it
    progress=$(wait_for_window "$progress_title") || fail "run $run: no progress window"
    first_size=
    for looks in 1 2 3 4 5; do
      look_at_progress "$progress" || fail "run $run: the progress window went while loading"
      sleep 0.1
    done
    stop_feeding
    while look_at_progress "$progress"; do sleep 0.05; done
    wait_for_no_window "$progress_title" 60 || fail "run $run: the run did not end"
  done
  kill -0 "$vorl_pid" 2>/dev/null || fail "the program ended"
}

# Checks the place and size of progress window $1 against the main window's
# centre (centre_x, centre_y) and the size it first had (first_size, set at
# the first look); false once it is no longer on screen.
look_at_progress() {
  local left top width height
  [[ "$(xwininfo -id "$1" 2>/dev/null)" == *IsViewable* ]] || return 1
  read -r left top width height < <(window_geometry "$1" 2>/dev/null) && [ -n "$height" ] || return 1
  local size="${width}x${height}"
  [ -n "$first_size" ] || first_size=$size
  [ "$size" = "$first_size" ] || fail "run $run: the progress window went from $first_size to $size"
  local dx=$((left + width / 2 - centre_x)) dy=$((top + height / 2 - centre_y))
  [ ${dx#-} -le 4 ] && [ ${dy#-} -le 32 ] \
    || fail "run $run: the progress window at $left,$top ($size), the main window's centre at $centre_x,$centre_y"
}

# A run reading a source that never ends, until the main window is closed
# through the window manager: the run is cancelled, the program ends with exit
# code 0, the destination is as it was and nothing is left beside it.
scenario_close_during_run() {
  printf 'old contents\n' >"$files/out.txt"
  cp "$files/out.txt" "$work/out.before"
  mkfifo "$files/slow source"
  ls -A "$files" >"$work/names.before"
  start_under_window_manager
  start_feeding "$files/slow source"
  choose_source "$files/slow source"
  choose_destination "$files/out.txt"
  focus_window "$main_window"
  wait_for_focus "$main_window" || fail "the main window never took the focus"
  click_do_it
  wait_for_window "$progress_title" >/dev/null || fail "no progress window"
  wmctrl -i -c "$main_window"
  wait_for_exit
  stop_feeding
  [ "$exit_code" = 0 ] || fail "the program ended with exit code $exit_code"
  cmp -s "$files/out.txt" "$work/out.before" || fail "the destination changed"
  ls -A "$files" | cmp -s - "$work/names.before" || fail "files left beside the destination: $(ls -A "$files")"
}

# Closed when idle, the main window ends the program as "&Quit" does.
scenario_close_when_idle() {
  start_under_window_manager
  wmctrl -i -c "$main_window"
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "the program ended with exit code $exit_code"
}

"scenario_$scenario"
echo "1 passed, 0 failed"
