# What every test of the real program under its own X server starts with;
# sourced. Brings the X session's helpers, a work folder $work removed on
# exit, the program's log $vorl_log in it, and fail, which prints the log and,
# where the caller set failure_picture first, leaves a screenshot named after
# it beside the work folder. On exit the program and the X server are ended;
# a script with more to end defines end_more, which runs first.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"

work=$(mktemp -d)
vorl_log="$work/vorl.log"
vorl_pid=
end_test() {
  if declare -F end_more >/dev/null; then end_more; fi
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  stop_x_server
  rm -rf "$work"
}
trap end_test EXIT

fail() {
  echo "FAILED: $*" >&2
  cat "$vorl_log" >&2 2>/dev/null || true
  [ -z "${failure_picture:-}" ] || import -window root "$work/../$failure_picture-failure.png" 2>/dev/null || true
  exit 1
}
