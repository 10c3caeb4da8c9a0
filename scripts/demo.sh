#!/usr/bin/env bash
# The whole program on this desktop against the simulated modem, in one
# command, also on a fresh machine: installs the Debian packages that are
# missing (scripts/packages.txt), configures and builds what the demo runs
# (or brings an existing build up to date), starts the simulated modem in a scratch
# directory, lays out a working directory (a copy of build/bin/OVL), starts
# Brivex on the user's display and keeps a prompt for simulator commands.
# When Brivex ends, the simulator ends too.
#
#   bash scripts/demo.sh            # BRIVEX_BUILD=<dir> to use another build
#
# Prompt commands are the simulator's own ("help" lists them), for example:
#   call incoming 5550123     ring the modem        call hangup
#   sms 4 Hello there         a new message         lock 2   ask for the PIN
#   unplug / replug           take the modem away and bring it back
#   quit                      end Brivex and the simulator
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRIVEX_BUILD:-$root/build}"
sim="$build/bin/brivex-modemsim"
program="$build/bin/OVL/Brivex"

bash "$root/scripts/install-deps.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  echo "demo: configuring $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what the demo runs: the program with its working directory (store
# file, images, sounds, manual) and the simulated modem.
echo "demo: building in $build"
cmake --build "$build" -j"$(nproc)" --target Brivex brivex-modemsim brivex_store_file brivex_sound_files \
  brivex_skin_files brivex_manual
[[ -x "$sim" && -x "$program" ]] || { echo "demo: the build made no $program or $sim" >&2; exit 1; }
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "demo: no display (DISPLAY or WAYLAND_DISPLAY); Brivex needs one to show its window" >&2
  exit 1
fi

dir="${BRIVEX_DEMO_DIR:-$(mktemp -d /tmp/brivex-demo-XXXXXX)}"
mkdir -p "$dir/work" "$dir/traffic"
echo "demo: scratch directory $dir"

# The simulator reads commands from a pipe this script feeds, so the prompt
# below and the control socket both reach it.
fifo="$dir/control.fifo"
rm -f "$fifo"
mkfifo "$fifo"
exec 3<>"$fifo"
"$sim" --dir "$dir/sim" --hexlog "$dir/exchange.log" <&3 >"$dir/modemsim.out" 2>&1 &
sim_pid=$!
brivex_pid=""

cleanup() {
  if [[ -n "$brivex_pid" ]] && kill -0 "$brivex_pid" 2>/dev/null; then
    kill -TERM "$brivex_pid" 2>/dev/null || true
    wait "$brivex_pid" 2>/dev/null || true
  fi
  if kill -0 "$sim_pid" 2>/dev/null; then
    echo quit >&3 || true
    sleep 0.5
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  exec 3>&- || true
  rm -f "$fifo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator prints the export lines that point the program at it.
for _ in $(seq 100); do
  grep -q '^export BRIVEX_RUNDIR=' "$dir/modemsim.out" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$dir/modemsim.out" >&2; exit 1; }
  sleep 0.1
done
eval "$(grep '^export ' "$dir/modemsim.out")"
export BRIVEX_LOG="${BRIVEX_LOG:-$dir/brivex.log}"
export BRIVEX_PPPD="${BRIVEX_PPPD:-/usr/sbin/pppd}"

# The working directory: the program, OVL.MDB, images, sounds and manual.
# A store file from an earlier run in the same scratch directory stays: it
# holds that run's call history and kept messages.
kept_store=""
if [[ -f "$dir/work/OVL.MDB" ]]; then
  kept_store="$dir/OVL.MDB.kept"
  cp -a "$dir/work/OVL.MDB" "$kept_store"
fi
cp -a "$build/bin/OVL/." "$dir/work/"
if [[ -n "$kept_store" ]]; then
  mv -f "$kept_store" "$dir/work/OVL.MDB"
  echo "demo: OVL.MDB of the earlier run kept"
fi
rm -f "$dir/work/@OVL.MDB"*
# Traffic files go to their own folder (the value is a prefix: keep the slash).
printf '[Curdir]\ndir=%s/\n' "$dir/traffic" >>"$BRIVEX_SYSDIR/fer_dialer.ini"

(cd "$dir/work" && exec ./Brivex) &
brivex_pid=$!
echo "demo: Brivex runs (pid $brivex_pid); debug log $BRIVEX_LOG, exchange log $dir/exchange.log"
echo "demo: type simulator commands (\"help\" lists them, \"quit\" ends)"

# The prompt: each line goes to the simulator; its answers are shown. The
# read wakes every second to notice that Brivex has ended.
shown=$(wc -l <"$dir/modemsim.out")
printf 'modem> '
while kill -0 "$brivex_pid" 2>/dev/null; do
  status=0
  read -r -t 1 line || status=$?
  if [[ $status -gt 128 ]]; then
    continue  # no input yet
  elif [[ $status -ne 0 ]]; then
    break  # end of input
  fi
  [[ "$line" == "quit" ]] && break
  if [[ -n "$line" ]]; then
    echo "$line" >&3
    sleep 0.3
    tail -n +"$((shown + 1))" "$dir/modemsim.out"
    shown=$(wc -l <"$dir/modemsim.out")
  fi
  printf 'modem> '
done
echo
echo "demo: ending"
