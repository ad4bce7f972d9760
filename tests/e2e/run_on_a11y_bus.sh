#!/usr/bin/env bash
# Runs a test program ($@) on the xcb platform in an X server of its own, with
# a session bus of its own and the accessibility bus started on it, so that
# Qt's AT-SPI bridge makes accessibility active: for the tests of what the
# views announce to screen readers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus_info" | sed -n 1p)
bus_pid=$(echo "$bus_info" | sed -n 2p)
trap 'stop_x_server; kill "$bus_pid" 2>/dev/null || true' EXIT
start_x_server
# Asking for its address starts the accessibility bus (D-Bus activation).
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress >/dev/null
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
