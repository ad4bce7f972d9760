#!/usr/bin/env bash
# Times the copy run in the real program under Xvfb, from the click on "Do it"
# until the destination is written and the window is idle again with both
# views drawn, paired in each round with the core's copy run with no window
# (bench/core/vorl_copy_file) and with `cp` of the same file followed by
# `sync`; each round a fresh program, as the core's run is a fresh process.
# Two sources: 1 GiB of 41-byte lines and one line of 512 MiB. Prints each
# round's wall and processor times, the median ratios against their targets,
# and the window's peak memory.
#   bench/window_bench.sh [ROUNDS]     default 4 rounds a source; an even number
#                                      gives the core and the window first turn equally
#   LINES=4G bench/window_bench.sh [ROUNDS]
#                                      instead, the rounds on 41-byte lines of that size only
#   LONG_RUN=4G bench/window_bench.sh  instead, one run of that size cancelled
#                                      with Escape, then one timed to its end
# Needs a build in $BUILD (default build/: ./test or scripts/build). The
# generated sources are kept in $BENCH_DIR (default /tmp/vorl-window-bench)
# for the next run; delete the folder when done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
rounds=${1:-4}
folder=${BENCH_DIR:-/tmp/vorl-window-bench}
source "$root/tests/e2e/x_session.sh"
source "$root/bench/bench_helpers.sh"

vorl_pid=
cleanup() {
  [ -z "$vorl_pid" ] || kill "$vorl_pid" 2>/dev/null || true
  stop_x_server
  rm -f "$folder/cp.txt" "$folder/core.txt" "$folder/window.txt" "$folder/pings.txt"
}
trap cleanup EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Sets ticks to the processor time process $1 has used (user and system).
read_cpu_ticks() {
  local fields
  read -r -a fields <"/proc/$1/stat"
  ticks=$((fields[13] + fields[14]))
}
mkdir -p "$folder"
line='Nine bananas and a man named Ann ran on.' # 40 bytes: every kind of byte the rule touches, and others
lines_source="$folder/lines-1GiB.txt"
single_line_source="$folder/single-line-512MiB.txt"
[ -f "$lines_source" ] || yes "$line" | head -c 1G >"$lines_source" || true
[ -f "$single_line_source" ] || yes "$line" | tr -d '\n' | head -c 512M >"$single_line_source" || true
# New sources still on their way to the disk would slow the first round's
# cp + sync, and the dialogs too: a Save As once took over 20 s to open just
# after a 4 GiB source was made.
sync

time_cp() {
  rm -f "$folder/cp.txt"
  sync
  local start
  start=$(now)
  cp "$1" "$folder/cp.txt"
  sync
  calc "$(now) - $start"
  rm -f "$folder/cp.txt"
}

md5_of() { md5sum <"$1" | cut -d' ' -f1; }

# Fails unless the window's destination, of MD5 sum $1, is the core's, of MD5 sum $2.
expect_window_result_as_core() {
  [ "$1" = "$2" ] || fail "the window's destination differs from the core's"
}

# Prints the core's wall time and its processor time (user and system), in
# seconds, and its destination's size and MD5 sum. (Its peak memory, memfds
# counted, is copy_run_bench's to measure.)
time_core() {
  rm -f "$folder/core.txt"
  sync
  local report
  report=$(/usr/bin/time -f 'cpu %U %S' "$build/bench/vorl_copy_file" "$1" "$folder/core.txt" 2>&1)
  echo "$(echo "$report" | awk '/^seconds/ { wall = $2 } /^cpu/ { cpu = $2 + $3 } END { print wall, cpu }')" \
    "$(stat -c %s "$folder/core.txt")" "$(md5_of "$folder/core.txt")"
  # Gone before the window's run, which should not find the machine's memory
  # holding four files of the source's size in the page cache.
  rm -f "$folder/core.txt"
}

# One click on "Do it" in the running program, timed until the destination
# is there (the safe save links the finished file into place) and then the
# program's processor time stands still (both views drawn, idle). The waits
# start no process, which would take the processor from the run: they sleep
# by reading a pipe no one writes to and read the clock and /proc themselves.
# Prints the wall time and the processor time the program used, in seconds,
# its peak memory in bytes, memfds included, the slowest answer to the
# window manager's ping meanwhile, in milliseconds, and the destination's MD5
# sum. The destination goes then, as the core's does: a run that found the
# other's file still in the page cache would have less free memory to fill.
time_window() {
  # wm_ping is stopped here; should the bench end early, it ends with the X server.
  local bytes=$1 start first_ticks last idle_since pause ping_pid
  rm -f "$folder/window.txt"
  sync
  exec {pause}<> <(:)
  read_cpu_ticks "$vorl_pid"
  first_ticks=$ticks
  "$build/bench/wm_ping" "$main_window" >"$folder/pings.txt" &
  ping_pid=$!
  start=$EPOCHREALTIME
  click_do_it
  until [ -f "$folder/window.txt" ]; do
    read -r -t 0.01 -u "$pause" || true
  done
  read_cpu_ticks "$vorl_pid"
  last=$ticks
  idle_since=$EPOCHREALTIME
  for (( ; ; )); do
    read -r -t 0.05 -u "$pause" || true
    read_cpu_ticks "$vorl_pid"
    [ "$ticks" != "$last" ] || break
    last=$ticks
    idle_since=$EPOCHREALTIME
  done
  exec {pause}<&-
  [ "$(stat -c %s "$folder/window.txt")" -eq "$bytes" ] || fail "the window's destination has the wrong size"
  kill -TERM "$ping_pid"
  wait "$ping_pid" || true
  echo "$(calc "$idle_since - $start") $(calc "($last - $first_ticks) / $(getconf CLK_TCK)") $(peak_memory "$vorl_pid")" \
    "$(awk '{ print $6 }' "$folder/pings.txt")" "$(md5_of "$folder/window.txt")"
  rm -f "$folder/window.txt"
}

# Starts the program with the files chosen through its dialogs.
start_window() {
  vorl_log=/dev/null
  start_program "$build/vorl"
  choose_source "$1"
  choose_destination "$folder/window.txt"
  focus_window "$main_window"
}

stop_window() {
  kill "$vorl_pid"
  wait "$vorl_pid" 2>/dev/null || true
  vorl_pid=
  stop_x_server
}

bench_source() {
  local name=$1 source_file=$2 round measured i core_size core_md5
  local cp_times=() core_times=() core_cpus=() window_times=() window_cpus=() window_peaks=() pings=()
  local bytes window_md5
  bytes=$(stat -c %s "$source_file")
  printf '\n%s (%d bytes)\n' "$name" "$bytes"
  printf 'round  cp+sync  core (cpu)       window (cpu)     window/core  window/cp  cpu window/core  slowest ping\n'
  for round in $(seq "$rounds"); do
    i=$((round - 1))
    # The window is made ready first, so that the three runs follow each
    # other with no pause: memory left idle for a few seconds costs far
    # more to touch again here, and the dialogs take that long.
    start_window "$source_file"
    cp_times+=("$(time_cp "$source_file")")
    # The core and the window take turns at going first: the second of the
    # two finds the pages the first has just freed, which cost it less here.
    # The core goes first in the first round, where its destination's size
    # is learnt for the window's check.
    if ((round % 2 == 1)); then
      measured=$(time_core "$source_file")
      read -r core_times[i] core_cpus[i] core_size core_md5 <<<"$measured"
    fi
    focus_window "$main_window"
    measured=$(time_window "$core_size")
    read -r window_times[i] window_cpus[i] window_peaks[i] pings[i] window_md5 <<<"$measured"
    stop_window
    if ((round % 2 == 0)); then
      measured=$(time_core "$source_file")
      read -r core_times[i] core_cpus[i] core_size core_md5 <<<"$measured"
    fi
    expect_window_result_as_core "$window_md5" "$core_md5"
    printf '%5d  %5.2f s  %5.2f s (%5.2f)  %5.2f s (%5.2f)  %11.2f  %9.2f  %15.2f  %9.0f ms\n' "$round" \
      "${cp_times[$i]}" "${core_times[$i]}" "${core_cpus[$i]}" "${window_times[$i]}" "${window_cpus[$i]}" \
      "$(calc "${window_times[$i]} / ${core_times[$i]}")" "$(calc "${window_times[$i]} / ${cp_times[$i]}")" \
      "$(calc "${window_cpus[$i]} / ${core_cpus[$i]}")" "${pings[$i]}"
  done
  local window_core window_cp cpu_window_core
  window_core=$(for i in "${!window_times[@]}"; do calc "${window_times[$i]} / ${core_times[$i]}"; done | median)
  window_cp=$(for i in "${!window_times[@]}"; do calc "${window_times[$i]} / ${cp_times[$i]}"; done | median)
  cpu_window_core=$(for i in "${!window_cpus[@]}"; do calc "${window_cpus[$i]} / ${core_cpus[$i]}"; done | median)
  printf 'median: window/core %.2f (target <= 1.10), window/cp+sync %.2f (target <= 1.5), cpu window/core %.2f\n' \
    "$window_core" "$window_cp" "$cpu_window_core"
  printf 'peak memory of the window against the source, memfds counted: %.2f (median)\n' \
    "$(for p in "${window_peaks[@]}"; do calc "$p / $bytes"; done | median)"
}

# A run long enough to watch: cancelled with Escape while its progress window
# shows (the destination and its folder must stay exactly as they were), then
# timed to its end like the rounds above, with a screenshot of the progress
# window taken on the way.
long_run() {
  local size=$1 source_file="$folder/lines-$1.txt" before progress measured core_time core_size core_md5
  [ -f "$source_file" ] || yes "$line" | head -c "$size" >"$source_file" || true
  sync
  printf '\n%s of 41-byte lines, cancelled, then run to the end\n' "$size"
  printf 'old contents\n' >"$folder/window.txt"
  before=$(ls -A "$folder"; md5sum "$folder/window.txt")
  start_window "$source_file"
  click_do_it
  progress=$(wait_for_window Vorl) || fail "no progress window"
  sleep 1
  import -window root "$folder.progress-$size.png"
  focus_window "$progress"
  local escaped
  escaped=$(now)
  xdotool key Escape
  wait_for_no_window Vorl || fail "the progress window stayed after Escape"
  printf 'cancelled %.2f s after Escape; ' "$(calc "$(now) - $escaped")"
  [ "$(ls -A "$folder"; md5sum "$folder/window.txt")" = "$before" ] || fail "the cancelled run changed the folder"
  echo "the destination and its folder unchanged; screenshot $folder.progress-$size.png"
  rm "$folder/window.txt"
  printf 'cp+sync %.2f s\n' "$(time_cp "$source_file")"
  read -r core_time _ core_size core_md5 <<<"$(time_core "$source_file")"
  printf 'core %.2f s\n' "$core_time"
  focus_window "$main_window"
  measured=$(time_window "$core_size")
  printf 'window %.2f s (cpu %.2f s), peak memory %.2f of the source, slowest ping %.0f ms\n' \
    "$(echo "$measured" | cut -d' ' -f1)" "$(echo "$measured" | cut -d' ' -f2)" \
    "$(calc "$(echo "$measured" | cut -d' ' -f3) / $(stat -c %s "$source_file")")" "$(echo "$measured" | cut -d' ' -f4)"
  stop_window
  expect_window_result_as_core "$(echo "$measured" | cut -d' ' -f5)" "$core_md5"
}

echo "commit $(git -C "$root" rev-parse --short HEAD), $rounds rounds a source, load average $(cut -d' ' -f1 /proc/loadavg)"
if [ -n "${LONG_RUN:-}" ]; then
  long_run "$LONG_RUN"
  exit 0
fi
if [ -n "${LINES:-}" ]; then
  sized_source="$folder/lines-$LINES.txt"
  [ -f "$sized_source" ] || yes "$line" | head -c "$LINES" >"$sized_source" || true
  sync
  bench_source "$LINES of 41-byte lines" "$sized_source"
  exit 0
fi
bench_source "1 GiB of 41-byte lines" "$lines_source"
bench_source "one line of 512 MiB" "$single_line_source"
