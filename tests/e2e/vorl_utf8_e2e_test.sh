#!/usr/bin/env bash
# A UTF-8 file through the real program in a real X server: the copy run's
# bytes, and the two views handling the text as characters, seen through the
# X11 selections as another program would see them (xclip): a keyboard
# selection of four characters in the source view, copied and offered as
# PRIMARY; PRIMARY pasted into the destination view with the middle button;
# characters typed there and taken back one at a time with Backspace.
# Usage: vorl_utf8_e2e_test.sh PATH_TO_VORL
set -euo pipefail
vorl=$1
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-e2e-utf8"
source "$here/program_session.sh"

# Clicks with button $5 at $3, $4 pixels inside the control at $1, $2 of the
# stored layout, scaled as the window was (its client width is 488 at scale 1).
click_inside() {
  local left=$1 top=$2 dx=$3 dy=$4 button=$5
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  xdotool mousemove "$((X + (left + dx) * WIDTH / 488))" "$((Y + (top + dy) * WIDTH / 488))" click "$button"
}
source_view() { click_inside 16 168 "$@"; }
destination_view() { click_inside 240 168 "$@"; }

# "Café", "Ñandú", "日本語 😀", written out as bytes; and what the copy run makes of them.
printf 'Caf\303\251\nN\314\203and\303\272\n\346\227\245\346\234\254\350\252\236 \360\237\230\200\n' >"$work/source.txt"
printf 'Cf\303\251\r\nN\314\203Xd\303\272\r\n\346\227\245\346\234\254\350\252\236 \360\237\230\200\r\n' >"$work/expected"

start_program "$vorl"
choose_source "$work/source.txt"
choose_destination "$work/out.txt"
click_do_it
wait_for_same_bytes "$work/out.txt" "$work/expected" || fail "the destination does not hold the massaged bytes"

# Four characters of the source's first line, five bytes: "Café".
focus_window "$main_window"
source_view 5 5 1
xdotool key ctrl+Home shift+Right shift+Right shift+Right shift+Right
printf 'Caf\303\251' >"$work/cafe"
wait_for_selection primary "$work/cafe" || fail "a keyboard selection in the source view did not become PRIMARY"
xdotool key ctrl+c
wait_for_selection clipboard "$work/cafe" || fail "Ctrl+C did not put the four characters on the clipboard"

# The second line starts with a letter and a combining mark: one step.
xdotool key Down Home shift+Right
printf 'N\314\203' >"$work/n_tilde"
wait_for_selection primary "$work/n_tilde" || fail "Shift+Right split a letter from its combining mark"

# A read-only view takes no middle-button paste: its text stays as loaded.
source_view 5 80 2
xdotool key ctrl+a ctrl+c
printf 'Caf\303\251\nN\314\203and\303\272\n\346\227\245\346\234\254\350\252\236 \360\237\230\200\n' >"$work/source_lf"
wait_for_selection clipboard "$work/source_lf" || fail "the source view changed, or the clipboard lacks LF line ends"

# Select "Café" again, with the mouse this time: a drag over four cells.
source_view 3 5 1
eval "$(xdotool getwindowgeometry --shell "$main_window")"
cell=$(((WIDTH * 6 + 487) / 488))
xdotool mousedown 1
xdotool mousemove_relative -- "$((4 * cell))" 0
xdotool mouseup 1
wait_for_selection primary "$work/cafe" || fail "a mouse selection in the source view did not become PRIMARY"

# The middle button below the destination's text pastes PRIMARY at its end;
# then characters typed there (each on a key of typed_letters.xkb), the last
# two taken back by Backspace.
destination_view 5 5 1
destination_view 5 80 2
xdotool key eacute EuroSign U1F600 ntilde BackSpace BackSpace exclam
xdotool key ctrl+a ctrl+c
printf 'Cf\303\251\nN\314\203Xd\303\272\n\346\227\245\346\234\254\350\252\236 \360\237\230\200\nCaf\303\251\303\251\342\202\254!' \
  >"$work/destination_lf"
wait_for_selection clipboard "$work/destination_lf" || fail "the destination view did not take PRIMARY and the typed characters"

echo "1 passed, 0 failed"
