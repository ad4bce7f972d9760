# Helpers for driving the real program in a real X server, sourced by the
# end-to-end tests, the start-up screenshot, the install tests and the window
# benchmark; the helpers of the program's own window below call fail(), which
# the scripts that use them define.
# Every test that needs an X server starts it here. Every wait has a deadline.

x_session_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Starts Xvfb on a free display and exports DISPLAY once a client can reach
# it and it holds the keymap of the letters the tests type; the server ends
# with the caller. Its own messages go to a log that is shown where it does
# not start, or has ended before stop_x_server.
#
# The server listens on an abstract socket alone (-nolisten unix), the one
# clients try first. A server that ends closes that socket, which frees its
# display number, before it removes its socket file: a new server given the
# number in between can lose its socket file to the old one. With no socket
# file there is nothing to remove, and nothing outlives a killed server. It
# never resets (-noreset): when its last client leaves, a server that resets
# drops a client still connecting, such as the program started just after the
# wait below, and forgets the keymap loaded here.
start_x_server() {
  local display_file
  display_file=$(mktemp)
  x_server_log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix -noreset 3>"$display_file" 2>"$x_server_log" &
  x_server_pid=$!
  local deadline=$((SECONDS + 20))
  until [ -s "$display_file" ] && DISPLAY=":$(cat "$display_file")" xdotool getdisplaygeometry >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$x_server_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$x_server_log" >&2
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(cat "$display_file")"
  rm -f "$display_file"
  load_typed_letters
}

# Loads typed_letters.xkb into the server and checks that the server holds
# exactly that keymap: xdotool then finds every letter the tests type on a
# key, and never maps one to a spare key while the program reads the keymap.
load_typed_letters() {
  local keymap="$x_session_folder/typed_letters.xkb" expected loaded
  expected=$(xkbcomp -w 0 -xkb "$keymap" - 2>&1) || { echo "xkbcomp could not compile $keymap: $expected" >&2; return 1; }
  xkbcomp -w 0 "$keymap" "$DISPLAY" >&2 || { echo "the X server did not take $keymap" >&2; return 1; }
  loaded=$(xkbcomp -w 0 "$DISPLAY" -)
  if [ "$loaded" != "$expected" ]; then
    echo "the X server's keymap is not $keymap:" >&2
    diff <(echo "$expected") <(echo "$loaded") >&2
    return 1
  fi
}

# Ends the server and waits for it.
stop_x_server() {
  [ -z "${window_manager_pid:-}" ] || kill "$window_manager_pid" 2>/dev/null || true
  window_manager_pid=
  [ -n "${x_server_pid:-}" ] || return 0
  if ! kill "$x_server_pid" 2>/dev/null; then
    echo "the X server had ended before the test did:" >&2
    cat "$x_server_log" >&2
  fi
  wait "$x_server_pid" 2>/dev/null || true
  rm -f "$x_server_log"
  x_server_pid=
}

# Waits until a window whose title is exactly $1 is shown; prints its id.
wait_for_window() {
  local title=$1 seconds=${2:-20} ids
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    ids=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true)
    if [ -n "$ids" ]; then
      echo "$ids" | head -n 1
      return 0
    fi
    sleep 0.1
  done
  echo "no window titled '$title' within ${seconds}s" >&2
  return 1
}

# Waits until no window titled exactly $1 is shown.
wait_for_no_window() {
  local title=$1 seconds=${2:-20}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$title' still shown after ${seconds}s" >&2
  return 1
}

# Starts openbox, a small window manager, and waits until it manages the
# screen; it ends with the X server.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  window_manager_pid=$!
  local deadline=$((SECONDS + 20))
  until [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]; do
    [ $SECONDS -lt $deadline ] || { echo "openbox did not start" >&2; return 1; }
    sleep 0.05
  done
}

# Prints "left top width height" of window $1's client area on the screen.
# Under a window manager, which puts the window into a frame of its own,
# xdotool's getwindowgeometry counts the frame's offset twice.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

# Waits until window $1 has the keyboard focus. Under a window manager a
# click sent to the main window right after a dialog closed, before the
# window manager has given the focus back, can be lost.
wait_for_focus() {
  local deadline=$((SECONDS + 10))
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || { echo "window $1 never took the focus" >&2; return 1; }
    sleep 0.05
  done
}

# Gives window $1 the keyboard focus (there is no window manager to do it).
focus_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
}

# Prints what a failure needs to be understood from its log alone: each
# window shown, its title and window-manager state, the window holding the
# keyboard focus, and what each of process $1's threads is doing.
describe_session() {
  local id
  echo "windows shown:"
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)' $(xprop -id "$id" _NET_WM_STATE 2>/dev/null)"
  done
  echo "keyboard focus: $(xdotool getwindowfocus 2>/dev/null)"
  if [ -z "${1:-}" ] || [ ! -d "/proc/$1" ]; then
    echo "the program is not running"
    return 0
  fi
  echo "the program's threads (state, kernel wait):"
  for id in /proc/"$1"/task/*; do
    # The state follows the name in parentheses, which may hold spaces.
    echo "  $(cat "$id/comm"): $(sed 's/.*) //; s/ .*//' "$id/stat") $(cat "$id/wchan")"
  done
}

# Waits until file $1 holds exactly the bytes of file $2.
wait_for_same_bytes() {
  local actual=$1 expected=$2 seconds=${3:-30}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    if [ -f "$actual" ] && cmp -s "$actual" "$expected"; then
      return 0
    fi
    sleep 0.1
  done
  echo "$actual never held the expected bytes" >&2
  return 1
}

# ---- The program's own window ----

main_title="Vorl, version 27 Jly 2011"

# Waits until the program shows a message box; prints its id. A run's
# progress window has the box's caption, "Vorl", but is not modal; it goes
# when a failed run ends, just before the run's box shows.
wait_for_message_box() {
  local seconds=${1:-20} id
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt $deadline ]; do
    for id in $(xdotool search --onlyvisible --name "^Vorl\$" 2>/dev/null); do
      if [[ "$(xprop -id "$id" _NET_WM_STATE 2>/dev/null)" == *_NET_WM_STATE_MODAL* ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "no message box within ${seconds}s" >&2
  return 1
}

# Starts an X server and the program ($1) in it, its output going to
# $vorl_log; sets vorl_pid and main_window.
start_program() {
  start_x_server
  "$1" >"${vorl_log:-/dev/null}" 2>&1 &
  vorl_pid=$!
  main_window=$(wait_for_window "$main_title") || fail "the main window did not open"
}

# Where the middle of a control of the main window is on the screen, "x y",
# from its stored position and size, scaled as the window was (its client
# width is 488 at scale 1); click_control clicks it.
control_position() {
  local left=$1 top=$2 width=$3 height=$4 x y window_width window_height
  # Where the window really is: under a window manager xdotool's own
  # geometry is off by the frame.
  read -r x y window_width window_height < <(window_geometry "$main_window")
  echo "$((x + (left + width / 2) * window_width / 488)) $((y + (top + height / 2) * window_width / 488))"
}
click_control() {
  # No --sync: it waits for the pointer to move, forever when it is already there.
  # shellcheck disable=SC2046 # the position is two words
  xdotool mousemove $(control_position "$@") click 1
}
click_do_it() { click_control 16 128 75 25; }
click_quit() { click_control 352 8 75 25; }

# Opens a file dialog by the button's accelerator and types a path into it.
choose_file() {
  local key=$1 dialog_title=$2 path=$3
  focus_window "$main_window"
  xdotool key "$key"
  local dialog
  dialog=$(wait_for_window "$dialog_title") || fail "no '$dialog_title' dialog after $key"
  focus_window "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$path"
  xdotool key Return
  wait_for_no_window "$dialog_title" || fail "the '$dialog_title' dialog did not take $path"
}
choose_source() { choose_file alt+s "Open" "$1"; }
choose_destination() { choose_file alt+d "Save As" "$1"; }

