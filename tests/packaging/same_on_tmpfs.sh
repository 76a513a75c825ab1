#!/usr/bin/env bash
# The .deb packages of one build are the same to the byte whether cpack's
# folder is on the build folder's file system or on a tmpfs, where Debian
# 13 has /tmp and where distributions often build: a directory's size is
# the file system's own (4096 bytes on ext4, tens of bytes on tmpfs), and
# nothing in a package may follow it. Their Installed-Size is the one that
# dpkg-gencontrol counts. The tmpfs is mounted in a mount namespace of its
# own, so the test needs root; without it, it is skipped.
#   same_on_tmpfs.sh BUILD_DIR WORK
# shellcheck disable=SC2016 # the inner shells expand what is quoted for them
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work/disk" "$work/tmpfs" "$work/from-tmpfs"
# Both runs give their packages the same times and modes.
export SOURCE_DATE_EPOCH=1700000000 LC_ALL=C.UTF-8
umask 022

# unshare makes every mount of the new namespace private, which fails in a
# chroot whose / is no mount point (a Debian root of scripts/debian-root.sh);
# where the work folder's mount is private already, no mount can leak out.
private=()
[ "$(findmnt -n -o PROPAGATION --target "$work")" != private ] || private=(--propagation unchanged)
if ! unshare -m "${private[@]}" sh -c 'mount -t tmpfs tmpfs "$0"' "$work/tmpfs" 2>/dev/null; then
  echo "SKIP: cannot mount a tmpfs in a mount namespace of its own (needs root)"
  exit 77
fi
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/disk" >"$work/disk.log" 2>&1 ||
  { cat "$work/disk.log"; exit 1; }
unshare -m "${private[@]}" sh -c 'mount -t tmpfs tmpfs "$1" &&
  cpack -G DEB --config "$2/CPackConfig.cmake" -B "$1/out" >"$3/tmpfs.log" 2>&1 &&
  cp "$1"/out/*.deb "$3/from-tmpfs/"' sh "$work/tmpfs" "$build" "$work" ||
  { cat "$work/tmpfs.log"; exit 1; }
[ "$(findmnt -n -o FSTYPE --target "$work/disk")" != tmpfs ] ||
  echo "note: the build folder is on a tmpfs itself, so both runs are on a tmpfs"

# dpkg-gencontrol's count of a package's files: what Installed-Size has to
# be, as Debian's own packages have it. It reads a source package's debian/.
mkdir -p "$work/count/debian"
printf 'Source: count\nMaintainer: test <test@invalid>\n\nPackage: count\nArchitecture: any\nDescription: count\n count\n' \
  >"$work/count/debian/control"
printf 'count (1) unstable; urgency=low\n\n  * count\n\n -- test <test@invalid>  Tue, 14 Nov 2023 22:13:20 +0000\n' \
  >"$work/count/debian/changelog"
counted() {
  rm -rf "$work/count/tree"
  dpkg-deb -x "$1" "$work/count/tree"
  (cd "$work/count" && dpkg-gencontrol -pcount -Ptree -O 2>/dev/null) | sed -n 's/^Installed-Size: //p'
}

status=0
for deb in "$work/disk"/*.deb; do
  name=$(basename "$deb")
  other=$work/from-tmpfs/$name
  size=$(dpkg-deb -f "$deb" Installed-Size) expected=$(counted "$deb")
  if [ "$size" != "$expected" ]; then
    echo "FAIL: $name has Installed-Size $size, dpkg-gencontrol counts $expected"
    status=1
  fi
  echo "$(sha256sum <"$deb" | cut -c1-16) $size KiB  $name on $(findmnt -n -o FSTYPE --target "$deb")"
  echo "$(sha256sum <"$other" | cut -c1-16) $(dpkg-deb -f "$other" Installed-Size) KiB  $name on tmpfs"
  if ! cmp -s "$deb" "$other"; then
    echo "FAIL: $name differs between the two file systems:"
    diff <(dpkg-deb --info "$deb") <(dpkg-deb --info "$other") || true
    status=1
  fi
done
[ $status -ne 0 ] || echo "PASS: the same packages on both file systems"
exit $status
