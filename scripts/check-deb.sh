#!/usr/bin/env bash
# Checks the Debian package that scripts/build-deb.sh made: lintian finds no
# error, an installation into a scratch root lays out the files with the modes
# and owners the maintainer scripts set, the installed Brivex starts from there
# against the simulated modem, and removal and purge undo the installation.
#   bash scripts/check-deb.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
deb="$(ls "$build"/deb/brivex_*.deb)"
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
expect_mode /etc/xdg/autostart/brivex-veku.desktop 644 root:root
expect_mode /lib/udev/rules.d/60-brivex-modem.rules 644 root:root
expect_mode /etc/ppp/peers/brivex 644 root:root
expect_mode /var/lib/brivex 2775 root:dialout
expect_mode /var/lib/brivex/OVL.MDB 664 root:dialout
expect_mode /var/lib/brivex/fer_dialer.ini 664 root:dialout
for link in OVL.MDB @OVL.MDB; do
  [[ "$(readlink "$R/usr/lib/brivex/OVL/$link")" == "/var/lib/brivex/$link" ]] || fail "link $link"
done
grep -q 'ID_MM_DEVICE_IGNORE}="1"' "$R/lib/udev/rules.d/60-brivex-modem.rules" || fail "udev rule"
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
unset BRIVEX_SYSDIR
# The package's links point at /var/lib/brivex: in a private mount namespace
# that path shows the scratch root's directory.
made_mountpoint=0
[[ -d /var/lib/brivex ]] || { mkdir -p /var/lib/brivex; made_mountpoint=1; }
set +e
unshare -m bash -c '
  mount --bind "$1/var/lib/brivex" /var/lib/brivex || exit 90
  cd "$1/usr/lib/brivex/OVL" || exit 91
  ./Brivex & pid=$!
  for _ in $(seq 100); do grep -q "Select ComPort=COM" "$BRIVEX_LOG" 2>/dev/null && break; sleep 0.1; done
  sleep 3
  kill -TERM $pid
  wait $pid' _ "$R"
status=$?
set -e
[[ $made_mountpoint == 1 ]] && rmdir /var/lib/brivex
[[ $status == 0 ]] || { tail -n 40 "$BRIVEX_LOG" 2>/dev/null; fail "Brivex ended with status $status"; }
grep -q "Select ComPort=COM" "$BRIVEX_LOG" || fail "no port record in the log"
[[ -f "$R/var/lib/brivex/@OVL.MDB" ]] || fail "the working copy was not made in /var/lib/brivex"
[[ -L "$R/usr/lib/brivex/OVL/@OVL.MDB" ]] || fail "the working copy's link was replaced"
grep -qi '^\[comport\]' "$R/var/lib/brivex/fer_dialer.ini" || fail "[comport] was not written"
[[ -s "$scratch/exchange.log" ]] || fail "nothing reached the simulated modem"
pass "the installed program started from /usr/lib/brivex/OVL and kept its files in /var/lib/brivex"
exec 3>&-

echo "== removal and purge"
dpkg --root="$R" --force-script-chrootless -r brivex >>"$scratch/install.log" 2>&1 || fail "dpkg -r"
[[ ! -e "$R/etc/systemd/system/MODEVORTEX.service" ]] || fail "the service is still registered after removal"
[[ -f "$R/var/lib/brivex/OVL.MDB" ]] || fail "removal deleted the call history"
[[ ! -e "$R/usr/lib/brivex/OVL/Brivex" ]] || fail "removal left the program"
dpkg --root="$R" --force-script-chrootless -P brivex >>"$scratch/install.log" 2>&1 || fail "dpkg -P"
[[ ! -e "$R/var/lib/brivex" ]] || fail "purge left /var/lib/brivex"
pass "removal unregisters the service and keeps the data; purge removes it"
echo "check-deb: all checks passed"
