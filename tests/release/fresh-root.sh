#!/usr/bin/env bash
# Prints the path of a fresh Debian root of RELEASE (bookworm or trixie) for
# installing the program from its APT repository: Debian's minimal root
# (apt) with the libraries the packages DEB... depend on and recommend
# already installed, since the tests give it no way to Debian's archive; a
# user, "user", who may use sudo; wget; the host name velkin-fresh in
# /etc/hosts; and no APT source at all.
#   fresh-root.sh RELEASE DEB...
# Exits 3 when the root is not kept and Debian's archive cannot be reached.
# The root is made from Debian's archive the way apt on this machine
# reaches it, in about a minute, and kept in $VELKIN_ROOTS
# (/var/cache/velkin/roots) keyed by the release, the packages' relations
# and this script; the tests use it read-only, under an overlay, holding
# ROOT.lock shared meanwhile.
set -euo pipefail
release=$1; shift
cache=${VELKIN_ROOTS:-/var/cache/velkin/roots}
case $release in bookworm | trixie) ;; *) echo "fresh-root: no release '$release'" >&2; exit 2 ;; esac

needs=$(for deb in "$@"; do dpkg-deb -f "$deb" Depends Recommends | sed -n 's/^[A-Za-z-]*: //p'; done |
  tr '\n' ',' | sed 's/,*$//')
# Velkin's own packages come from its repository, never from here.
needs=$(echo "$needs" | tr ',' '\n' | grep -v '^ *velkin' | paste -sd, -)
key=$( { echo "$release"; echo "$needs"; cat "$0"; } | sha256sum | cut -c1-12)
root=$cache/apt-$release-$key
mkdir -p "$cache"
exec 9>"$cache/.apt-$release.lock"
flock -x 9
if [ ! -f "$root/.velkin-root" ]; then
  # Older roots of this release (their inputs changed) that no run holds:
  # a run holds its root's lock shared while it uses it.
  for old in "$cache/apt-$release"-*; do
    [ -d "$old" ] || continue
    (flock -n -x 8 && rm -rf --one-file-system "$old" && rm -f "$old.lock") 8>>"$old.lock"
  done
  new=$cache/.apt-$release-$key.new
  rm -rf --one-file-system "$new"
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -m1 '/debian/$' || true)
  sec=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -m1 '/debian-security/$' || true)
  mirror=${mirror:-http://deb.debian.org/debian/} sec=${sec:-http://deb.debian.org/debian-security/}
  opts=()
  while IFS= read -r s; do opts+=(--aptopt="$s"); done < <(apt-config dump |
    grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' || true)
  echo "fresh-root: making $root ($(date -u +%T))" >&2
  # The libraries as apt would choose them for the packages (apt-get
  # satisfy), marked as installed by hand so that nothing takes them away.
  mmdebstrap --quiet --variant=apt --include=passwd,sudo,wget "${opts[@]}" \
    --customize-hook="chroot \"\$1\" apt-get satisfy -y -q --no-install-recommends '$needs' >/dev/null" \
    --customize-hook='chroot "$1" sh -c "apt-mark showauto | xargs -r apt-mark manual >/dev/null"' \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash user' \
    --customize-hook='echo "user ALL=(ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/user"' \
    --customize-hook='chmod 0440 "$1/etc/sudoers.d/user"' \
    --customize-hook='printf "127.0.0.1\tlocalhost\n127.0.1.1\tvelkin-fresh\n" >"$1/etc/hosts"' \
    --customize-hook='echo velkin-fresh >"$1/etc/hostname"' \
    --customize-hook='rm -f "$1/etc/apt/sources.list" "$1"/etc/apt/sources.list.d/*' \
    --customize-hook='rm -rf "$1"/var/lib/apt/lists/* "$1"/var/cache/apt/*.bin' \
    "$release" "$new" "deb $mirror $release main" "deb $mirror $release-updates main" \
    "deb $sec $release-security main" >"$new.log" 2>&1 || {
    cat "$new.log" >&2
    # Its first step reads the archive's indexes: where that fails, there
    # is no way to the archive from here (a root without network).
    status=1
    grep -q 'apt-get update.* failed' "$new.log" && status=3
    rm -rf --one-file-system "$new" "$new.log"
    [ $status -ne 3 ] || echo "fresh-root: Debian's archive cannot be reached from here" >&2
    exit $status
  }
  cat "$new.log" >&2
  rm -f "$new.log"
  echo "$key" >"$new/.velkin-root"
  mv "$new" "$root"
  echo "fresh-root: made $root" >&2
fi
echo "$root"
