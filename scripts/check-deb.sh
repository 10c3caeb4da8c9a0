#!/usr/bin/env bash
# Checks the Debian package that scripts/build-deb.sh made: lintian finds no
# error, an installation into a scratch root lays out the files with the modes
# and owners the maintainer scripts set, the installed Brivex starts from there
# against the simulated modem, and removal and purge undo the installation.
#   bash scripts/check-deb.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
# Exactly the package scripts/build-deb.sh makes from this tree's version.
version="$(sed -n 's/^project(brivex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$build/deb/brivex_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "check-deb: FAIL: no $deb; run scripts/build-deb.sh first" >&2; exit 1; }
scratch="$(mktemp -d /tmp/brivex-deb-XXXXXX)"
R="$scratch/root"
sim_pid=""
cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }
pass() { echo "check-deb: ok: $*"; }

echo "== lintian"
set +e
lintian --fail-on error "$deb" >"$scratch/lintian.out" 2>&1
lintian_status=$?
set -e
grep -v "^running with root privileges" "$scratch/lintian.out" || true
[[ $lintian_status == 0 ]] || fail "lintian reported errors"
pass "lintian: no errors"

echo "== install into a scratch root"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers" "$R/etc/systemd/system"
touch "$R/var/lib/dpkg/status" "$R/var/lib/dpkg/available"
dpkg --root="$R" --force-script-chrootless --force-depends -i "$deb" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log"; fail "dpkg -i"; }

expect_mode() {  # path mode owner:group
  local got
  got="$(stat -c '%a %U:%G' "$R$1" 2>/dev/null)" || fail "$1 is missing"
  [[ "$got" == "$2 $3" ]] || fail "$1 is $got, expected $2 $3"
}
expect_mode /usr/lib/brivex/veku 755 root:root
expect_mode /usr/lib/brivex/MODEVORTEX 755 root:root
expect_mode /usr/lib/brivex/OVL/Brivex 755 root:root
for f in brivex.bmp logo.bmp RingIn.mid message.wav "User Manual TRM-410Z.pdf"; do
  expect_mode "/usr/lib/brivex/OVL/$f" 644 root:root
done
expect_mode /usr/bin/brivex 755 root:root
expect_mode /usr/share/applications/brivex.desktop 644 root:root
expect_mode /usr/share/icons/hicolor/scalable/apps/brivex.svg 644 root:root
expect_mode /usr/share/metainfo/org.brivex.Brivex.metainfo.xml 644 root:root
expect_mode /etc/xdg/autostart/brivex-veku.desktop 644 root:root
expect_mode /lib/udev/rules.d/60-brivex-modem.rules 644 root:root
expect_mode /etc/ppp/peers/brivex 644 root:root
expect_mode /var/lib/brivex 2775 root:dialout
expect_mode /var/lib/brivex/OVL.MDB 660 root:dialout
expect_mode /var/lib/brivex/fer_dialer.ini 660 root:dialout
for link in OVL.MDB @OVL.MDB; do
  [[ "$(readlink "$R/usr/lib/brivex/OVL/$link")" == "/var/lib/brivex/$link" ]] || fail "link $link"
done
rules="$R/lib/udev/rules.d/60-brivex-modem.rules"
grep -q 'ID_MM_DEVICE_IGNORE}="1"' "$rules" || fail "udev rule: other modem managers"
# Every plug-in of the modem binds its vendor-specific interfaces to the serial
# driver, and the installation runs the rules for a modem already plugged in.
grep -E '^ACTION=="add", SUBSYSTEM=="usb", ENV\{DEVTYPE\}=="usb_device", ATTR\{idVendor\}=="9e3c", ATTR\{idProduct\}=="6502",.*RUN\+="/usr/lib/brivex/veku -R"' "$rules" \
  || fail "udev rule: binding at plug-in"
grep -q 'udevadm trigger --action=add --subsystem-match=usb' "$R/var/lib/dpkg/info/brivex.postinst" \
  || fail "postinst does not trigger the rules for a plugged modem"
grep -qx 'dir=/var/lib/brivex/' <(tr -d '\r' < "$R/var/lib/brivex/fer_dialer.ini") || fail "[Curdir] dir"
[[ -f "$R/etc/systemd/system/MODEVORTEX.service" ]] || fail "the mode-switch service was not registered"
[[ -d "$R/var/lib/brivex/HKEY_CLASSES_ROOT/AppID" ]] || fail "the service's registration record is missing"
pass "layout, modes, owners and the service registration"

echo "== the installed Brivex against the simulated modem"
sim="$build/bin/brivex-modemsim"
mkfifo "$scratch/sim.in"
"$sim" --dir "$scratch/sim" --hexlog "$scratch/exchange.log" <"$scratch/sim.in" >"$scratch/sim.out" 2>&1 &
sim_pid=$!
exec 3>"$scratch/sim.in"   # keeps the simulator's input open
for _ in $(seq 50); do grep -q '^# control' "$scratch/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^# control' "$scratch/sim.out" || { cat "$scratch/sim.out"; fail "the simulator did not start"; }
# The simulator's tree, but the installed defaults for the profile directory.
eval "$(grep '^export' "$scratch/sim.out" | grep -v BRIVEX_SYSDIR)"
export BRIVEX_LOG="$scratch/brivex.log" BRIVEX_DIALOG_TIMEOUT_MS=300 QT_QPA_PLATFORM=offscreen
# A runtime directory of its own: another Brivex of the same user elsewhere
# on the machine is not this check's running instance.
mkdir -m 700 "$scratch/run"
export XDG_RUNTIME_DIR="$scratch/run"
unset BRIVEX_SYSDIR
# The package's links point at /var/lib/brivex: in a private mount namespace
# that path shows the scratch root's directory.
made_mountpoint=0
[[ -d /var/lib/brivex ]] || { mkdir -p /var/lib/brivex; made_mountpoint=1; }
# Brivex is stopped only once the log shows its worker talking to the modem
# ("DM_GET_SERVICE Start" comes after the window was made and its exit-signal
# handlers installed), so SIGTERM tests the orderly exit path even on a loaded
# machine. Both waits are bounded.
up_seconds=120 exit_seconds=60
set +e
unshare -m bash -c '
  mount --bind "$1/var/lib/brivex" /var/lib/brivex || exit 90
  cd "$1/usr/lib/brivex/OVL" || exit 91
  ./Brivex & pid=$!
  # Waits until the file holds the text or Brivex ended, at most $2 seconds.
  wait_for_record() {
    local until=$((SECONDS + $2))
    while ((SECONDS < until)); do
      grep -qF "$1" "$BRIVEX_LOG" 2>/dev/null && return 0
      kill -0 $pid 2>/dev/null || return 1
      sleep 0.2
    done
    return 1
  }
  if ! wait_for_record "DM_GET_SERVICE Start" "$2"; then
    kill -0 $pid 2>/dev/null || { wait $pid; echo "Brivex ended before its worker started (status $?)" >&2; exit 92; }
    kill -KILL $pid; wait $pid
    echo "Brivex did not start its worker within $2 s" >&2; exit 93
  fi
  kill -TERM $pid
  until=$((SECONDS + $3))
  while kill -0 $pid 2>/dev/null && ((SECONDS < until)); do sleep 0.2; done
  if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid; wait $pid
    echo "Brivex did not end within $3 s of SIGTERM" >&2; exit 94
  fi
  wait $pid' _ "$R" "$up_seconds" "$exit_seconds"
status=$?
set -e
[[ $made_mountpoint == 1 ]] && rmdir /var/lib/brivex
[[ $status == 0 ]] || { tail -n 40 "$BRIVEX_LOG" 2>/dev/null; fail "Brivex ended with status $status"; }
grep -q "Select ComPort=COM" "$BRIVEX_LOG" || fail "no port record in the log"
grep -q "signal 15: taking the exit path" "$BRIVEX_LOG" || fail "Brivex did not take its exit path on SIGTERM"
[[ -f "$R/var/lib/brivex/@OVL.MDB" ]] || fail "the working copy was not made in /var/lib/brivex"
[[ -L "$R/usr/lib/brivex/OVL/@OVL.MDB" ]] || fail "the working copy's link was replaced"
expect_mode /var/lib/brivex/@OVL.MDB 660 root:dialout
expect_mode /var/lib/brivex/fer_dialer.ini 660 root:dialout
# The lock that keeps another user's start off the working copy: the group's.
expect_mode "/var/lib/brivex/@OVL.MDB.lock" 660 root:dialout
grep -qi '^\[comport\]' "$R/var/lib/brivex/fer_dialer.ini" || fail "[comport] was not written"
[[ -s "$scratch/exchange.log" ]] || fail "nothing reached the simulated modem"
pass "the installed program started from /usr/lib/brivex/OVL and kept its files in /var/lib/brivex"
exec 3>&-

echo "== the maintainer scripts on their other paths"
info="$R/var/lib/dpkg/info"
unit="$R/etc/systemd/system/MODEVORTEX.service"
run_script() {  # script arguments...
  local script="$1"; shift
  DPKG_ROOT="$R" "$info/brivex.$script" "$@" >>"$scratch/scripts.log" 2>&1
}
# A removal that fails after prerm unregistered the service: dpkg then calls
# postinst with abort-remove (abort-deconfigure), and the service is back.
for action in remove deconfigure; do
  run_script prerm "$action" || fail "prerm $action"
  [[ ! -e "$unit" ]] || fail "prerm $action left the service registered"
  run_script postinst "abort-$action" || fail "postinst abort-$action"
  [[ -f "$unit" ]] || fail "postinst abort-$action did not register the service again"
done
# An upgrade from an installation that left the data files readable by
# everyone makes them 0660 root:dialout.
chmod 0664 "$R/var/lib/brivex/OVL.MDB" "$R/var/lib/brivex/@OVL.MDB" "$R/var/lib/brivex/fer_dialer.ini"
chown root:root "$R/var/lib/brivex/@OVL.MDB"
run_script postinst configure 3.4.2 || { cat "$scratch/scripts.log"; fail "postinst configure"; }
for f in OVL.MDB @OVL.MDB fer_dialer.ini; do expect_mode "/var/lib/brivex/$f" 660 root:dialout; done
expect_mode /var/lib/brivex 2775 root:dialout
# Group dialout may write the directory: a data file replaced by a link must
# not make the root-run script change or write the file the link points at.
outside="$scratch/outside"
for f in OVL.MDB @OVL.MDB fer_dialer.ini; do
  printf 'not the program'"'"'s\n' >"$outside"
  chmod 0600 "$outside"
  mv "$R/var/lib/brivex/$f" "$scratch/saved"
  ln -s "$outside" "$R/var/lib/brivex/$f"
  if run_script postinst configure 3.4.2; then fail "postinst accepted a link in place of $f"; fi
  [[ "$(stat -c '%a %U:%G' "$outside")" == "600 root:root" ]] || fail "postinst changed the file a link in place of $f names"
  [[ "$(cat "$outside")" == "not the program's" ]] || fail "postinst wrote through a link in place of $f"
  rm "$R/var/lib/brivex/$f"
  mv "$scratch/saved" "$R/var/lib/brivex/$f"
done
run_script postinst configure 3.4.2 || fail "postinst configure after the links went"
pass "abort-remove and abort-deconfigure register the service again; configure sets the modes and follows no link"

echo "== removal and purge"
dpkg --root="$R" --force-script-chrootless -r brivex >>"$scratch/install.log" 2>&1 || fail "dpkg -r"
[[ ! -e "$R/etc/systemd/system/MODEVORTEX.service" ]] || fail "the service is still registered after removal"
[[ -f "$R/var/lib/brivex/OVL.MDB" ]] || fail "removal deleted the call history"
[[ ! -e "$R/usr/lib/brivex/OVL/Brivex" ]] || fail "removal left the program"
dpkg --root="$R" --force-script-chrootless -P brivex >>"$scratch/install.log" 2>&1 || fail "dpkg -P"
[[ ! -e "$R/var/lib/brivex" ]] || fail "purge left /var/lib/brivex"
pass "removal unregisters the service and keeps the data; purge removes it"
echo "check-deb: all checks passed"
