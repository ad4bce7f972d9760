#!/usr/bin/env bash
# The copy run of two builds against cp, each followed by sync, in rounds
# whose order rotates (cp, a, b; a, b, cp; b, cp, a), the destination removed
# and the disk synced before each; prints each round's wall times in seconds
# and the load average:
#   bench/copy_run_pairs.sh BUILD_A BUILD_B SOURCE [ROUNDS]
# with BUILD_A and BUILD_B build folders holding bench/vorl_copy_file.
# BEFORE_EACH_RUN, where set, is a shell command run before each timed run,
# untimed: for instance one that touches and frees a large block of memory,
# so that each run finds the machine's memory in that state.
set -euo pipefail
a=$1 b=$2 source=$3 rounds=${4:-6}
destination=$(dirname "$source")/copy_run_pairs.destination
run() {
  case $1 in
    cp) cp "$source" "$destination" ;;
    a) "$a/bench/vorl_copy_file" "$source" "$destination" >/dev/null ;;
    b) "$b/bench/vorl_copy_file" "$source" "$destination" >/dev/null ;;
  esac
  sync
}
orders=("cp a b" "a b cp" "b cp a")
for round in $(seq 1 "$rounds"); do
  declare -A took=()
  for what in ${orders[$(((round - 1) % 3))]}; do
    rm -f "$destination"
    sync
    [ -z "${BEFORE_EACH_RUN:-}" ] || bash -c "$BEFORE_EACH_RUN"
    start=$(date +%s.%N)
    run "$what"
    took[$what]=$(echo "$(date +%s.%N) - $start" | bc)
  done
  echo "round $round: cp ${took[cp]} a ${took[a]} b ${took[b]} load $(cut -d' ' -f1 /proc/loadavg)"
done
rm -f "$destination"
