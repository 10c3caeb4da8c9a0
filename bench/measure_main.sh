#!/usr/bin/env bash
# Measured run of the real program against the simulated modem (not a unit
# test; the figures depend on the machine):
#   1. start-up: process start to the first diagnostic request on the wire
#      (goal below 500 ms), from the simulator's exchange log;
#   2. idle CPU of the whole program over IDLE_SECONDS (default 30) once the
#      start-up exchange is done (goal below 0.5 % of one core), and how often
#      the user-interface thread (the main thread) and all threads together
#      wake up: context switches per second, each one a sleep that ended;
#   3. resident memory over PASSES status-poll passes (default 1000; one pass
#      reads the status record once), sampled every 100 passes (goal below
#      80 MiB and flat).
#   bash bench/measure_main.sh [build dir]      # default: build/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${BRIVEX_BUILD:-$root/build}}"
idle="${IDLE_SECONDS:-30}"
passes="${PASSES:-1000}"
sim="$build/bin/brivex-modemsim"
[[ -x "$sim" && -x "$build/bin/OVL/Brivex" ]] || { echo "measure: build first (scripts/build.sh)" >&2; exit 1; }

dir="$(mktemp -d /tmp/brivex-measure-XXXXXX)"
mkdir -p "$dir/work" "$dir/run"
chmod 700 "$dir/run"
cp -a "$build/bin/OVL/." "$dir/work/"
rm -f "$dir/work/@OVL.MDB"*

# The simulator idles on an open pipe (no terminal needed).
mkfifo "$dir/ctl"
exec 3<>"$dir/ctl"
"$sim" --dir "$dir/sim" --hexlog "$dir/exchange.log" <&3 >"$dir/sim.out" 2>&1 &
sim_pid=$!
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^export BRIVEX_RUNDIR=' "$dir/sim.out" && break; sleep 0.1; done
eval "$(grep '^export ' "$dir/sim.out")"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$dir/run" BRIVEX_DIALOG_TIMEOUT_MS=500

count_passes() { grep -c 'diag rx \[3\] CF 01 00' "$dir/exchange.log" 2>/dev/null || true; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# Nanoseconds on a CPU: of the user-interface thread, and of every thread.
ui_ns() { awk '{print $1}' "/proc/$pid/task/$pid/schedstat"; }
all_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
# Context switches of one thread (voluntary: it slept and was woken).
switches() { awk '/^voluntary_ctxt_switches:/ {v = $2} /^nonvoluntary_ctxt_switches:/ {n = $2} END {print v + n}' "$1"; }
all_switches() {
  local total=0 f
  for f in /proc/"$pid"/task/*/status; do total=$((total + $(switches "$f" 2>/dev/null || echo 0))); done
  echo "$total"
}
# "<thread id> <name> <switches>" for every thread.
each_switches() {
  local t
  for t in /proc/"$pid"/task/*; do
    echo "${t##*/} $(tr ' ' '_' <"$t/comm" 2>/dev/null) $(switches "$t/status" 2>/dev/null || echo 0)"
  done
}

date +%H:%M:%S.%N >"$dir/started"
(cd "$dir/work" && exec ./Brivex) &
pid=$!

# 1. Start-up latency.
for _ in $(seq 300); do grep -q 'diag rx' "$dir/exchange.log" 2>/dev/null && break; sleep 0.05; done
first="$(grep -m1 'diag rx' "$dir/exchange.log" | cut -d' ' -f1)"
# Both times are local times of day; a start just before midnight wraps.
awk -v start="$(cat "$dir/started")" -v seen="$first" 'function secs(t, p) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  BEGIN { d = secs(seen) - secs(start); if (d < -43200) d += 86400
          printf "start-up: first diagnostic request %.0f ms after process start (goal < 500 ms)\n", 1000 * d }'

# 2. Idle CPU, after the start-up exchange has settled into polling.
while [[ "$(count_passes)" -lt 5 ]]; do sleep 0.5; done
hz="$(getconf CLK_TCK)"
t0="$(cpu_ticks)"; u0="$(switches "/proc/$pid/task/$pid/status")"; a0="$(all_switches)"
each_switches >"$dir/switches.0"; c0="$(all_ns)"; ui0="$(ui_ns)"
sleep "$idle"
t1="$(cpu_ticks)"; u1="$(switches "/proc/$pid/task/$pid/status")"; a1="$(all_switches)"
each_switches >"$dir/switches.1"; c1="$(all_ns)"; ui1="$(ui_ns)"
awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$idle" 'BEGIN { printf "idle CPU: %.2f %% of one core over %d s (goal < 0.5 %%)\n", 100 * d / hz / s, s }'
awk -v c="$((c1 - c0))" -v ui="$((ui1 - ui0))" -v s="$idle" \
  'BEGIN { printf "idle CPU (scheduler clock): %.3f %% of one core, of it the user-interface thread %.3f %%\n", c / s / 1e7, ui / s / 1e7 }'
awk -v u="$((u1 - u0))" -v a="$((a1 - a0))" -v s="$idle" \
  'BEGIN { printf "wake-ups: user-interface thread %.1f/s, all threads %.1f/s\n", u / s, a / s }'
# Per thread, the busiest first.
awk -v s="$idle" 'NR == FNR { before[$1] = $3; next }
  ($1 in before) { printf "  %-16s %6.1f/s\n", $2, ($3 - before[$1]) / s }' "$dir/switches.0" "$dir/switches.1" | sort -k2 -rn

# 3. Resident memory across the poll passes.
start_passes="$(count_passes)"
echo "memory: RSS every 100 passes (KiB):"
next=100
while :; do
  done_passes=$(( $(count_passes) - start_passes ))
  if (( done_passes >= next )); then
    printf '  %5d passes  %8d KiB\n' "$done_passes" "$(rss_kib)"
    (( next >= passes )) && break
    next=$((next + 100))
  fi
  kill -0 "$pid" || { echo "measure: Brivex ended early" >&2; exit 1; }
  sleep 1
done
echo "memory: goal < 81920 KiB and flat"
