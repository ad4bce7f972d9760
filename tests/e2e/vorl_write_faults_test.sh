#!/usr/bin/env bash
# Write faults in the real program, under a real X server: a file-size limit
# smaller than the output (the program started under prlimit) and a pipe as
# the destination whose reader goes away part way. Either must show the
# message box "Stream write error", leave the destination as it was with no
# temporary file beside it, and keep the window working.
#   vorl_write_faults_test.sh PATH_TO_VORL SCENARIO
set -euo pipefail
vorl=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/program_session.sh"

files="$work/files" # the folder of the source and the destination: nothing may appear in it
mkdir "$files"
reader_pid=
end_more() { [ -z "$reader_pid" ] || kill "$reader_pid" 2>/dev/null || true; }

# Waits for the message box, keeps its picture in $work/$1.png, closes it and
# checks that the program and its window carry on.
close_message_box() {
  local box
  box=$(wait_for_message_box 60) || fail "no message box ($1)"
  import -window "$box" "$work/$1.png" || fail "cannot take a picture of the message box"
  focus_window "$box"
  xdotool key Return
  wait_for_no_window "Vorl" || fail "the message box did not close"
  kill -0 "$vorl_pid" 2>/dev/null || fail "the program ended after the message box"
  wait_for_window "$main_title" >/dev/null || fail "the main window is gone"
}

# The box's text cannot be read from outside, so its picture is compared
# with the box a full device gives, whose message is "Stream write error"
# (the core's tests check that): the same text draws the same pixels.
expect_same_box_as_a_full_device() {
  choose_destination /dev/full
  click_do_it
  close_message_box full-device
  [ "$(compare -metric AE "$work/$1.png" "$work/full-device.png" null: 2>&1 || true)" = 0 ] \
    || fail "the message box of $1 does not say what a full device's says"
}

expect_folder() {
  local names
  names=$(ls -A "$files" | tr '\n' ' ')
  [ "$names" = "$1" ] || fail "the folder holds '$names' where it should hold '$1'"
}

# A source whose massaged text is 8 MiB, its massaged text made by other
# means, and a destination to be kept.
make_files() {
  { head -c $((8 << 20)) < <(yes 'Nine bananas and a man named Ann ran on.') && echo; } >"$files/source.txt"
  tr -d a <"$files/source.txt" | tr n X | sed 's/$/\r/' >"$work/expected"
  printf 'the old destination\r\n' >"$files/destination.txt"
  cp "$files/destination.txt" "$work/old-destination"
}

scenario_file_size_limit() {
  make_files
  # A soft limit of 1 MiB; the hard limit stays unlimited, so the limit can be lifted again below.
  printf '#!/bin/sh\nexec prlimit --fsize=%d:unlimited -- "%s"\n' $((1 << 20)) "$vorl" >"$work/limited"
  chmod +x "$work/limited"
  start_program "$work/limited"
  choose_source "$files/source.txt"
  choose_destination "$files/destination.txt"
  click_do_it
  close_message_box file-size-limit
  cmp -s "$files/destination.txt" "$work/old-destination" || fail "the destination changed"
  expect_folder "destination.txt source.txt "
  expect_same_box_as_a_full_device file-size-limit

  # Without the limit the same window saves the file.
  prlimit --pid "$vorl_pid" --fsize=unlimited || fail "cannot lift the limit"
  choose_destination "$files/destination.txt"
  click_do_it
  wait_for_same_bytes "$files/destination.txt" "$work/expected" || fail "the run after the fault did not save"
  expect_folder "destination.txt source.txt "
}

scenario_pipe_reader_goes() {
  make_files
  rm "$files/destination.txt"
  mkfifo "$files/pipe"
  # The reader is in place before the program opens the pipe, reads 64 KiB of the 8 MiB and goes.
  head -c 65536 "$files/pipe" >"$work/received" &
  reader_pid=$!
  start_program "$vorl"
  choose_source "$files/source.txt"
  choose_destination "$files/pipe"
  click_do_it
  close_message_box pipe-reader-goes
  wait "$reader_pid" || fail "the reader did not get its bytes"
  reader_pid=
  [ "$(stat -c %s "$work/received")" = 65536 ] || fail "the reader got $(stat -c %s "$work/received") bytes"
  [ -p "$files/pipe" ] || fail "the pipe is no pipe any more"
  expect_folder "pipe source.txt "
  expect_same_box_as_a_full_device pipe-reader-goes
}

"scenario_$scenario"
echo "1 passed, 0 failed"
