# What every test of the real program under its own X server starts with;
# sourced. Brings the X session's helpers, a work folder $work holding the
# program's log $vorl_log and a home $HOME of the test's own, both removed on
# exit, and fail, which prints the log and, where the caller set
# failure_picture first, leaves a screenshot named after it beside the work
# folder. On exit the program and the X server are ended;
# a script with more to end defines end_more, which runs first.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/x_session.sh"

work=$(mktemp -d)
vorl_log="$work/vorl.log"
vorl_pid=
feeder_pid=
# Qt's file dialog keeps its state in the user's settings: the folder it
# showed last, which the next dialog opens in, and its history. Tests running
# side by side shared them, each dialog opening in another test's folders
# while that test wrote and removed them. A home of the test's own, away from
# the work folder (a home beside the folders typed would have the dialog list
# their parent before the typing starts, which hides faults of the typing).
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
end_test() {
  if declare -F end_more >/dev/null; then end_more; fi
  [ -z "$feeder_pid" ] || kill "$feeder_pid" 2>/dev/null || true
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  stop_x_server
  rm -rf "$work" "$home"
}
trap end_test EXIT

fail() {
  echo "FAILED: $*" >&2
  cat "$vorl_log" >&2 2>/dev/null || true
  describe_session "$vorl_pid" >&2 2>/dev/null || true
  [ -z "${failure_picture:-}" ] || import -window root "$work/../$failure_picture-failure.png" 2>/dev/null || true
  exit 1
}

# A source that never ends until stop_feeding: FIFO $1 fed a MiB of lines
# every $2 seconds (0.05; a run reports every few MiB), held open by the
# script, so that a run reading it waits for lines. Called after the program
# has started, which must not hold the FIFO too.
start_feeding() {
  exec 3<>"$1"
  (while :; do yes banana | head -c 1048576 || true; sleep "${2:-0.05}"; done) >&3 2>/dev/null &
  feeder_pid=$!
}
stop_feeding() {
  kill "$feeder_pid"
  feeder_pid=
  exec 3>&-
}

# Waits until the X selection $1 (primary or clipboard) holds exactly the
# bytes of file $2: for $3 seconds (20), each read taking at most $4 (5).
wait_for_selection() {
  local selection=$1 expected=$2 deadline=$((SECONDS + ${3:-20})) read_limit=${4:-5}
  while [ $SECONDS -lt $deadline ]; do
    if timeout "$read_limit" xclip -o -selection "$selection" >"$work/selection" 2>/dev/null \
      && cmp -s "$work/selection" "$expected"; then
      return 0
    fi
    sleep 0.2
  done
  echo "the $selection selection holds $(stat -c %s "$work/selection") bytes, not $(stat -c %s "$expected"):" >&2
  od -c "$work/selection" | head >&2
  return 1
}
