#!/usr/bin/env bash
# The views as a screen reader hears them, through the accessibility bus
# (AT-SPI) of a session of their own: a listener registered for text changes
# and caret moves (a11y_listener.py) hears the keys typed into the destination
# view, and a copy run's new texts, with LF line ends and offsets that count
# each of them as one character.
# Usage: vorl_a11y_e2e_test.sh PATH_TO_VORL
set -euo pipefail
vorl=$1
here=$(cd "$(dirname "$0")" && pwd)
failure_picture="vorl-e2e-a11y"
source "$here/program_session.sh"

heard="$work/heard"
bus_pid=
listener_pid=
end_more() {
  [ -z "$listener_pid" ] || kill "$listener_pid" 2>/dev/null || true
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  # The bus's own helpers (the accessibility bus and its registry) end with it.
  [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
}
fail_heard() {
  echo "heard:" >&2
  cat "$heard" >&2 2>/dev/null || true
  fail "$@"
}

# Waits until a line of the events heard is exactly $1.
wait_to_hear() {
  local line=$1 deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    grep -qxF -- "$line" "$heard" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "never heard: $line" >&2
  return 1
}

# A session bus of the test's own; the accessibility bus is started on it by
# D-Bus activation when first asked for (at-spi-bus-launcher).
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus_info" | sed -n 1p)
bus_pid=$(echo "$bus_info" | sed -n 2p)
export NO_AT_BRIDGE=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_x_server
/usr/bin/python3 "$here/a11y_listener.py" "$heard" 2>"$work/listener.log" &
listener_pid=$!
deadline=$((SECONDS + 20))
until grep -qx ready "$heard" 2>/dev/null; do
  kill -0 "$listener_pid" 2>/dev/null || { cat "$work/listener.log" >&2; fail "the listener did not start"; }
  [ $SECONDS -lt $deadline ] || fail "the listener did not register"
  sleep 0.1
done

"$vorl" >"$vorl_log" 2>&1 &
vorl_pid=$!
main_window=$(wait_for_window "$main_title") || fail "the main window did not open"

# The destination view holds "meDest", the caret put after it at the end of
# the text. Typed there: "xy", a new line,
# taken back by Backspace.
focus_window "$main_window"
eval "$(xdotool getwindowgeometry --shell "$main_window")"
xdotool mousemove "$((X + 290 * WIDTH / 488))" "$((Y + 250 * WIDTH / 488))" click 1
xdotool key ctrl+End
wait_to_hear $'object:text-caret-moved\teditable\t6\t0\t\'\'' || fail_heard "no caret move to the end of the destination"
xdotool key x y ctrl+Return BackSpace
wait_to_hear $'object:text-changed:insert\teditable\t6\t1\t\'x\'' || fail_heard "typing x was not heard"
wait_to_hear $'object:text-changed:insert\teditable\t7\t1\t\'y\'' || fail_heard "typing y was not heard"
wait_to_hear $'object:text-caret-moved\teditable\t8\t0\t\'\'' || fail_heard "no caret move after y"
wait_to_hear $'object:text-changed:insert\teditable\t8\t1\t\'\\n\'' || fail_heard "Enter was not heard as one LF"
wait_to_hear $'object:text-caret-moved\teditable\t9\t0\t\'\'' || fail_heard "no caret move after Enter"
wait_to_hear $'object:text-changed:delete\teditable\t8\t1\t\'\\n\'' || fail_heard "Backspace was not heard"

# A copy run: both views get a whole new text, told with LF line ends.
printf 'Caf\303\251\nN\314\203and\303\272\n' >"$work/source.txt"
printf 'Cf\303\251\r\nN\314\203Xd\303\272\r\n' >"$work/expected"
choose_source "$work/source.txt"
choose_destination "$work/out.txt"
click_do_it
wait_for_same_bytes "$work/out.txt" "$work/expected" || fail "the destination does not hold the massaged bytes"
wait_to_hear $'object:text-changed:insert\tread-only\t0\t12\t\'Caf\xc3\xa9\\nN\xcc\x83and\xc3\xba\\n\'' \
  || fail_heard "the source view's new text was not heard"
wait_to_hear $'object:text-changed:insert\teditable\t0\t10\t\'Cf\xc3\xa9\\nN\xcc\x83Xd\xc3\xba\\n\'' \
  || fail_heard "the destination view's new text was not heard"

echo "1 passed, 0 failed"
