#!/usr/bin/env bash
# Drives the real program in a real X server as a person would: real key
# presses and mouse clicks, the real file dialogs, real files. One scenario a
# run: vorl_e2e_test.sh PATH_TO_VORL SCENARIO.
set -euo pipefail
vorl=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-e2e-$scenario"
source "$here/program_session.sh"

# Expects a message box captioned "Vorl", closes it with Enter and checks the window goes on.
expect_message_box() {
  local box
  box=$(wait_for_message_box) || fail "no message box: $1"
  focus_window "$box"
  xdotool key Return
  wait_for_no_window "Vorl" || fail "the message box did not close"
  kill -0 "$vorl_pid" 2>/dev/null || fail "the program ended after the message box"
  wait_for_window "$main_title" >/dev/null || fail "the main window is gone"
}

run_and_expect() {
  local destination=$1 expected=$2
  click_do_it
  wait_for_same_bytes "$destination" "$expected" || fail "$destination does not hold the massaged text"
}

scenario_copy() {
  # A path with "&" and a space, every kind of line end, a zero byte.
  printf 'banana\nAnn and Nan\r\naaa\rx\n\rn\0n\r\n' >"$work/source & text.txt"
  printf 'bXX\r\nAXX Xd NX\r\n\r\nx\r\n\r\nX\0X\r\n' >"$work/expected"
  start_program "$vorl"
  choose_source "$work/source & text.txt"
  choose_destination "$work/out.txt"
  run_and_expect "$work/out.txt" "$work/expected"
}

scenario_failures() {
  printf 'an\n' >"$work/source.txt"
  printf 'X\r\n' >"$work/expected"
  start_program "$vorl"
  choose_source "$work/missing.txt"
  choose_destination "$work/out.txt"
  click_do_it
  expect_message_box "missing source"
  [ ! -e "$work/out.txt" ] || fail "a failed load created the destination"

  choose_source "$work/source.txt"
  choose_destination "$work/no such folder/out.txt"
  click_do_it
  expect_message_box "destination in a missing folder"

  # The window is usable again: the next run succeeds.
  choose_destination "$work/out.txt"
  run_and_expect "$work/out.txt" "$work/expected"
}

scenario_same_file() {
  printf 'an\r\nbanana' >"$work/both.txt"
  printf 'X\r\nbXX\r\n' >"$work/expected"
  start_program "$vorl"
  choose_source "$work/both.txt"
  choose_destination "$work/both.txt"
  run_and_expect "$work/both.txt" "$work/expected"
}

scenario_quit() {
  start_program "$vorl"
  focus_window "$main_window"
  click_quit
  local code=0
  wait "$vorl_pid" || code=$?
  vorl_pid=
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

"scenario_$scenario"
echo "1 passed, 0 failed"
