#!/usr/bin/env bash
# Checks once, in the real program under Xvfb, that a large source copies
# again in the same window: a source of 55% of the memory available
# (MemAvailable when the script starts) copied twice with "Do it", then once
# more after one byte of it changed. Each destination is compared byte for
# byte with the source put through tr (CR LF lines: "a" dropped, "n" made
# "X"), never through the program; each run's time, from the click until the
# destination is there and the program idle, and its peak memory (resident,
# each byte of its memfds once: bench_helpers.sh) are printed.
#   bench/repeated_run_check.sh [PERCENT]      default 55
# Needs about PERCENT% of the memory and twice the source's size on the disk
# of $CHECK_DIR (default /tmp/vorl-repeated-run), which it deletes at the end.
# Needs a build of vorl in $BUILD (default build/). Not part of ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
percent=${1:-55}
folder=${CHECK_DIR:-/tmp/vorl-repeated-run}
source "$root/tests/e2e/x_session.sh"
source "$root/bench/bench_helpers.sh"

vorl_pid=
cleanup() {
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  stop_x_server
  rm -rf "$folder"
}
trap cleanup EXIT
cpu_ticks() {
  local fields
  read -r -a fields <"/proc/$1/stat"
  echo $((fields[13] + fields[14]))
}

# One click on "Do it", timed until the destination is there and the
# program's processor time stands still; fails where a message box shows
# instead (a refused run) or nothing comes within an hour.
run_once() {
  local name=$1 start last ticks
  rm -f "$folder/dest.txt"
  reset_peak "$vorl_pid"
  focus_window "$main_window"
  start=$(now)
  click_do_it
  # A refused run shows its message box and waits there: the program idle
  # with no destination.
  local still=0 seen ticks_now
  seen=$(cpu_ticks "$vorl_pid")
  until [ -f "$folder/dest.txt" ]; do
    sleep 0.5
    ticks_now=$(cpu_ticks "$vorl_pid")
    if [ "$ticks_now" = "$seen" ]; then
      still=$((still + 1))
      [ $still -lt 60 ] || fail "$name: the program idle for 30 s with no destination (a message box?)"
    else
      still=0
      seen=$ticks_now
    fi
  done
  last=$(cpu_ticks "$vorl_pid")
  local idle_since
  idle_since=$(now)
  for (( ; ; )); do
    sleep 0.2
    ticks=$(cpu_ticks "$vorl_pid")
    [ "$ticks" != "$last" ] || break
    last=$ticks
    idle_since=$(now)
  done
  local took peak
  took=$(calc "$idle_since - $start")
  peak=$(peak_memory "$vorl_pid")
  tr -d 'a' <"$folder/source.txt" | tr 'n' 'X' | cmp - "$folder/dest.txt" >/dev/null \
    || fail "$name: the destination differs from the source put through tr"
  printf '%-28s %7.1f s  peak %6.2f GiB (%.2f of the source)  destination as expected\n' "$name" "$took" \
    "$(calc "$peak / 1073741824")" "$(calc "$peak / $bytes")"
}

mkdir -p "$folder"
available=$(awk '/^MemAvailable/ { printf "%.0f\n", $2 * 1024 }' /proc/meminfo)
line=$'Nine bananas and a man named Ann ran on.\r' # 42 bytes with its LF: every kind of byte the rule touches
bytes=$(( available * percent / 100 / 42 * 42 ))
yes "$line" | head -c "$bytes" >"$folder/source.txt" || true
sync
[ "$(stat -c %s "$folder/source.txt")" -eq "$bytes" ] || fail "the source was not written"
printf 'commit %s, MemAvailable %.2f GiB, source %.2f GiB (%d%%), load average %s\n' \
  "$(git -C "$root" rev-parse --short HEAD)" "$(calc "$available / 1073741824")" "$(calc "$bytes / 1073741824")" \
  "$percent" "$(cut -d' ' -f1 /proc/loadavg)"

vorl_log=/dev/null
start_program "$build/vorl"
choose_source "$folder/source.txt"
choose_destination "$folder/dest.txt"
run_once "first run"
run_once "the same source again"
# One byte in the middle changed: an "a" of a line made a "b".
middle=$((bytes / 2 / 42 * 42 + 10))
[ "$(dd if="$folder/source.txt" bs=1 skip="$middle" count=1 2>/dev/null)" = a ] || fail "no a at $middle"
printf 'b' | dd of="$folder/source.txt" bs=1 seek="$middle" conv=notrunc 2>/dev/null
sync
run_once "one byte of it changed"
