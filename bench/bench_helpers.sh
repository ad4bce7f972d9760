# What the window's benchmark and the repeated run's check share; sourced, not run.

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

# The program's peak memory, in bytes, since it started or since the last
# reset_peak, read once it is idle: its peak resident memory (VmHWM) less the
# pages of its memfds it has mapped now (RssShmem), plus every byte of its
# memfds, touched or mapped or not, where the texts live, each memfd once
# however many descriptors it has. A page of a memfd that the program has
# mapped and touched is resident and a byte of the memfd: counted once. Read
# once, not sampled during the run: a sampler in the shell would take the
# processor from it. Exact where the memfd pages mapped at the peak are those
# mapped at the end (a program's first run, a run that keeps its text); after
# a run that let the old text go for a new one, pages of the old text still
# mapped at the peak are counted twice.
peak_memory() {
  local memfds
  memfds=$(find "/proc/$1/fd" -lname '/memfd:*' -exec stat -L -c '%i %s' {} + 2>/dev/null \
    | awk '!seen[$1]++ { s += $2 } END { printf "%.0f\n", s }')
  awk -v memfds="$memfds" '/^VmHWM/ { peak = $2 } /^RssShmem/ { mapped = $2 }
    END { printf "%.0f\n", (peak - mapped) * 1024 + memfds }' "/proc/$1/status"
}
# Makes the peak resident memory the resident memory now.
reset_peak() { echo 5 >"/proc/$1/clear_refs"; }
