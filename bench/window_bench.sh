#!/usr/bin/env bash
# Times one copy run in the real program under Xvfb, from the click on "Do it"
# until the destination is written and the window is idle again with both
# views drawn, and in the same run `cp` of the same file followed by `sync`
# and the core's copy run with no window. Prints the times, the program's peak
# memory, and the ratios against their targets.
#   bench/window_bench.sh [SIZE]     SIZE as head -c takes it; default 1G
# Needs a build in build/ (./test or scripts/build). The generated source is
# kept in $BENCH_DIR (default /tmp/vorl-window-bench) for the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
size=${1:-1G}
folder=${BENCH_DIR:-/tmp/vorl-window-bench}
source "$root/tests/e2e/x_session.sh"

vorl_pid=
cleanup() {
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  stop_x_server
  rm -f "$folder/cp.txt" "$folder/core.txt" "$folder/window.txt"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
seconds_between() { calc "$2 - $1"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

mkdir -p "$folder"
source_file="$folder/source-$size.txt"
if [ ! -f "$source_file" ]; then
  echo "generating $source_file"
  # 41 bytes and LF a line: every kind of byte the rule touches, and others.
  yes 'Nine bananas and a man named Ann ran on.' | head -c "$size" >"$source_file" || true
fi
source_bytes=$(stat -c %s "$source_file")

sync
start=$(now)
cp "$source_file" "$folder/cp.txt"
sync
cp_seconds=$(seconds_between "$start" "$(now)")
rm -f "$folder/cp.txt"

sync
core_report=$("$build/bench/vorl_copy_file" "$source_file" "$folder/core.txt")
core_seconds=$(echo "$core_report" | awk '/^seconds/ { print $2 }')
destination_bytes=$(stat -c %s "$folder/core.txt")

vorl_log=/dev/null
start_program "$build/vorl"
choose_source "$source_file"
choose_destination "$folder/window.txt"
sync
start=$(now)
click_do_it
# The safe save renames the finished file into place: once it has its full size it is written.
until [ -f "$folder/window.txt" ] && [ "$(stat -c %s "$folder/window.txt")" -eq "$destination_bytes" ]; do
  sleep 0.01
done
written=$(now)
# Then the window draws both views and goes idle: wait until its CPU time stands still.
last=$(cpu_ticks "$vorl_pid")
idle_since=$(now)
while sleep 0.05; do
  ticks=$(cpu_ticks "$vorl_pid")
  if [ "$ticks" = "$last" ]; then
    break
  fi
  last=$ticks
  idle_since=$(now)
done
window_seconds=$(seconds_between "$start" "$idle_since")
written_seconds=$(seconds_between "$start" "$written")
peak_kib=$(awk '/^VmHWM/ { print $2 }' "/proc/$vorl_pid/status")
cmp -s "$folder/window.txt" "$folder/core.txt" || fail "the window's destination differs from the core's"

printf 'source            %d bytes\n' "$source_bytes"
printf 'cp + sync         %.2f s\n' "$cp_seconds"
printf 'core copy run     %.2f s\n' "$core_seconds"
printf 'window: written   %.2f s\n' "$written_seconds"
printf 'window: idle      %.2f s   (%.2fx cp+sync, target <= 2; %.2fx core, target <= 1.3)\n' \
  "$window_seconds" "$(calc "$window_seconds / $cp_seconds")" "$(calc "$window_seconds / $core_seconds")"
printf 'window: peak      %d MiB  (%.2fx source, target <= 2.5)\n' \
  "$((peak_kib / 1024))" "$(calc "$peak_kib * 1024 / $source_bytes")"
