#!/usr/bin/env bash
# The file dialogs of the real program in a real X server, typed into as a
# person does: full paths typed while the dialog shows the file's own folder,
# the dialog's size at start. One scenario a run:
# file_dialog_e2e_test.sh PATH_TO_VORL SCENARIO.
set -euo pipefail
vorl=$1
scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="file-dialog-e2e-$scenario"
source "$here/program_session.sh"

# As choose_file, the dialog's key pressed again where the first press was lost.
choose_typed() {
  local key=$1 dialog_title=$2 path=$3
  focus_window "$main_window"
  xdotool key "$key"
  local dialog
  # Without a window manager the window that a dialog just left can miss the
  # first key: pressed again once.
  if ! dialog=$(wait_for_window "$dialog_title" 5 2>/dev/null); then
    focus_window "$main_window"
    xdotool key "$key"
    dialog=$(wait_for_window "$dialog_title") || fail "no '$dialog_title' dialog after $key"
  fi
  focus_window "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$path"
  xdotool key Return
  wait_for_no_window "$dialog_title" || fail "the '$dialog_title' dialog did not take $path"
}
choose_source() { choose_typed alt+s "Open" "$1"; }
choose_destination() { choose_typed alt+d "Save As" "$1"; }

# Clicks "Do it" until $1 holds the bytes of $2: a click right after a dialog
# closed can be lost without a window manager, and a second run does no harm.
run_until() {
  local attempt
  for attempt in 1 2 3; do
    focus_window "$main_window"
    click_do_it
    wait_for_same_bytes "$1" "$2" 10 2>/dev/null && return 0
  done
  return 1
}

scenario_typed_paths() {
  start_program "$vorl"
  local name folder
  for name in w ab "a b" "a&b" "ñandú"; do
    folder="$work/$name"
    mkdir -p "$folder"
    printf 'an %s\n' "$name" >"$folder/s.txt"
    printf 'old\n' >"$folder/out.txt"
    printf 'X %s\r\n' "$(printf '%s' "$name" | sed 's/a//g; s/n/X/g')" >"$work/expected"
    choose_source "$folder/first.txt"
    choose_source "$folder/s.txt"
    choose_destination "$folder/first out.txt"
    choose_destination "$folder/out.txt"
    run_until "$folder/out.txt" "$work/expected" || fail "the paths typed in '$name' were not taken"
  done
  # A name that does not exist, typed in a one-letter folder, in both dialogs.
  choose_source "$work/w/new.txt"
  choose_destination "$work/w/new out.txt"
}

scenario_start_size() {
  start_program "$vorl"
  focus_window "$main_window"
  xdotool key alt+s
  local dialog
  dialog=$(wait_for_window "Open") || fail "no Open dialog"
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  # 65% of the 1024 pixels' width, 60% of the 768 pixels' height; placed
  # centred across, with a third of the room left above and two thirds below.
  [ "$WIDTH" -eq 665 ] && [ "$HEIGHT" -eq 460 ] || fail "the dialog opened at ${WIDTH}x${HEIGHT}"
  [ "$X" -eq 179 ] && [ "$Y" -eq 102 ] || fail "the dialog opened at $X,$Y"
}

# The side bar: the computer, home, the usual folders that exist, then the
# folder of the file chosen in the other dialog. Each place is clicked, a bare
# name typed: the copy run then reads the file of that name in that place.
scenario_places() {
  mkdir -p "$HOME/Desktop" "$HOME/Documents" "$work/chosen" # no Downloads
  local place row=1
  for place in "$HOME" "$HOME/Desktop" "$HOME/Documents" "$work/chosen"; do
    printf 'n %s\n' "$row" >"$place/s.txt"
    row=$((row + 1))
  done
  start_program "$vorl"
  choose_destination "$work/chosen/out.txt"
  row=1
  for place in "$HOME" "$HOME/Desktop" "$HOME/Documents" "$work/chosen"; do
    printf 'X %s\r\n' "$row" >"$work/expected"
    focus_window "$main_window"
    xdotool key alt+s
    local dialog
    dialog=$(wait_for_window "Open") || fail "no Open dialog"
    focus_window "$dialog"
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + 50)) $((Y + 54 + row * 26)) click 1
    sleep 0.5
    xdotool key alt+n ctrl+a
    xdotool type --delay 2 "s.txt"
    xdotool key Return
    wait_for_no_window "Open" || fail "the Open dialog did not take s.txt in place $row"
    run_until "$work/chosen/out.txt" "$work/expected" || fail "place $row of the side bar is not $place"
    row=$((row + 1))
  done
}

# As root the kernel's log (/proc/kmsg) can be opened, and a read of it waits
# for the next message: the dialog must take its name without reading it.
scenario_kernel_log() {
  if [ "$(id -u)" -ne 0 ] || [ ! -r /proc/kmsg ]; then
    echo "not root: /proc/kmsg cannot be opened, nothing to show"
    return 0
  fi
  start_program "$vorl"
  choose_source /proc/kmsg
  choose_source /proc/kmsg
  choose_destination "$work/out.txt"
}

"scenario_$scenario"
echo "1 passed, 0 failed"
