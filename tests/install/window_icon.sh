#!/usr/bin/env bash
# Starts the program (an installed one) in its own X server and checks what
# the desktop sees of it: the main window and a message box carry the icon at
# every size installed beside it, and the window's class is the one the
# desktop entry names, so that the desktop matches the window to its entry.
# Usage: window_icon.sh PREFIX
set -euo pipefail
prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/program_session.sh"

# The sizes of the icon as the installed PNGs have them, one "W x H" a line.
installed_sizes=$(cd "$prefix/share/icons/hicolor" && ls -d [0-9]*x[0-9]* | sed 's/\([0-9]*\)x\([0-9]*\)/\1 x \2/' | sort)
[ -n "$installed_sizes" ] || fail "no PNG icon installed under $prefix"

# Checks that window $1 ($2 names it) carries the icon at every installed size.
expect_icon() {
  local sizes
  sizes=$(xprop -len 100000000 -id "$1" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]* x [0-9]*\)).*/\1/p' | sort)
  [ "$sizes" = "$installed_sizes" ] || fail "$2 has icon sizes '$(echo $sizes)', expected '$(echo $installed_sizes)'"
}

start_program "$prefix/bin/vorl"
expect_icon "$main_window" "the main window"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/"*.desktop)
xprop -id "$main_window" WM_CLASS | grep -q "\"$wm_class\"" \
  || fail "the window's class is not '$wm_class': $(xprop -id "$main_window" WM_CLASS)"

# A failure shows a message box, captioned "Vorl" and carrying the icon too.
choose_source "$work/missing.txt"
choose_destination "$work/out.txt"
click_do_it
box=$(wait_for_message_box) || fail "no message box for a missing source"
expect_icon "$box" "the message box"
