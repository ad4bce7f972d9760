#!/usr/bin/env bash
# Runs a test program ($@) on the xcb platform in an X server of its own:
# for the tests of what only a real X server has, such as PRIMARY.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
trap stop_x_server EXIT
start_x_server
QT_QPA_PLATFORM=xcb "$@"
