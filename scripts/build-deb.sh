#!/usr/bin/env bash
# Builds the Debian package brivex_<version>_<arch>.deb from a finished build
# (default build/) into <build>/deb/.
#   bash scripts/build-deb.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
pkg="$root/packaging"
out="$build/deb"
stage="$out/stage"

version="$(sed -n 's/^project(brivex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
arch="$(dpkg --print-architecture)"

# Packages of earlier versions go first: the directory holds only the one
# package this run makes, whatever its version.
mkdir -p "$out"
rm -f "$out"/brivex_*.deb
rm -rf "$stage"
mkdir -p "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null

# The launcher, the desktop entry and icon, the manual page, the documentation.
install -D -m 0755 "$pkg/brivex.sh" "$stage/usr/bin/brivex"
install -D -m 0644 "$pkg/brivex.desktop" "$stage/usr/share/applications/brivex.desktop"
install -D -m 0644 "$pkg/brivex.svg" "$stage/usr/share/icons/hicolor/scalable/apps/brivex.svg"
install -D -m 0644 "$pkg/brivex.metainfo.xml" "$stage/usr/share/metainfo/org.brivex.Brivex.metainfo.xml"
install -d "$stage/usr/share/man/man1"
gzip -9n -c "$pkg/brivex.1" > "$stage/usr/share/man/man1/brivex.1.gz"
install -D -m 0644 "$pkg/debian/copyright" "$stage/usr/share/doc/brivex/copyright"
gzip -9n -c "$pkg/debian/changelog" > "$stage/usr/share/doc/brivex/changelog.gz"
# System integration: the desktop session starts veku, udev keeps other modem
# managers off the modem's ports, pppd lets group dip dial the entry.
install -D -m 0644 "$pkg/brivex-veku.desktop" "$stage/etc/xdg/autostart/brivex-veku.desktop"
install -D -m 0644 "$pkg/60-brivex-modem.rules" "$stage/lib/udev/rules.d/60-brivex-modem.rules"
install -D -m 0644 "$pkg/ppp-peers-brivex" "$stage/etc/ppp/peers/brivex"
# The program keeps its database files beside its executable; they live in the
# writable /var/lib/brivex and are linked from there.
ln -sfn /var/lib/brivex/OVL.MDB "$stage/usr/lib/brivex/OVL/OVL.MDB"
ln -sfn "/var/lib/brivex/@OVL.MDB" "$stage/usr/lib/brivex/OVL/@OVL.MDB"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -perm -u+x -exec chmod 0644 {} +

# Library dependencies as dpkg computes them for the programs.
work="$out/shlibs"
rm -rf "$work"
mkdir -p "$work/debian"
printf 'Source: brivex\n\nPackage: brivex\nArchitecture: any\n' > "$work/debian/control"
binaries=()
while IFS= read -r -d '' f; do
  if [[ "$(od -An -tx1 -N4 "$f" | tr -d ' ')" == 7f454c46 ]]; then binaries+=("-e$f"); fi
done < <(find "$stage/usr/lib/brivex" -type f -print0)
shlibs="$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"

install -d "$stage/DEBIAN"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@SHLIBS@/$shlibs/" \
  "$pkg/debian/control.in" > "$stage/DEBIAN/control"
for script in postinst prerm postrm; do
  install -m 0755 "$pkg/debian/$script" "$stage/DEBIAN/$script"
done
install -m 0644 "$pkg/debian/conffiles" "$stage/DEBIAN/conffiles"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -print0 | sort -z | xargs -0 md5sum | sed 's| \./| |') \
  > "$stage/DEBIAN/md5sums"

deb="$out/brivex_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
