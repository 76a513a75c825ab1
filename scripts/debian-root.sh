#!/usr/bin/env bash
# Runs a command inside a Debian root of another release, made from Debian's
# archive the way apt on this machine reaches it, with the packages that
# scripts/packages/*.txt name for that release (installed by
# scripts/install-deps.sh inside it, as on a user's machine).
#
#   scripts/debian-root.sh [--no-network] RELEASE [COMMAND...]   (default: bash)
#   scripts/debian-root.sh --make RELEASE                        (print the root)
#
# RELEASE is a code name: trixie (Debian 13), bookworm (12), forky (testing).
# The work tree appears at its own path inside; its build/ there is
# build/root-RELEASE/ here, so the releases' builds never mix.
#
# The root is kept in $VELKIN_ROOTS (/var/cache/velkin/roots) for the next
# run, keyed by a hash of the package lists and of this script and
# install-deps.sh (testing's also by the day, since testing moves daily); a
# new key makes a new root. Of a release's roots the three last used are
# kept (work trees on other commits may want theirs); older ones that no
# run is using are removed.
#
# The command runs in mount, pid and UTS namespaces of its own: every mount
# and every process inside ends with it, also when it is killed. There it
# has a /dev of its own (its own pts and shm, the host's fuse), its own /tmp
# and /run, a machine id, and the host name velkin-RELEASE. --no-network
# adds a network namespace with only the loopback, so that its X displays
# and sockets never meet the host's.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELKIN_ROOTS:-/var/cache/velkin/roots}

usage() {
  sed -n '7,8p' "$0" | sed 's/^# *//' >&2
  exit 2
}
given="$*"
make_only=0 network=1
while [ $# -gt 0 ]; do
  case $1 in
    --make) make_only=1; shift ;;
    --no-network) network=0; shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
release=$1; shift
case $release in
  bookworm | trixie) suites="$release $release-updates"; security="$release-security" ;;
  forky) suites=forky; security="" ;;
  *) echo "debian-root: no such release '$release' (bookworm, trixie or forky)" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "debian-root: making and entering a root needs root: sudo $0 $given" >&2
  exit 2
fi
for tool in mmdebstrap unshare chroot flock; do
  command -v "$tool" >/dev/null ||
    { echo "debian-root: $tool is missing (scripts/install-deps.sh roots)" >&2; exit 2; }
done

key=$(cd "$tree" && {
  [ "$release" != forky ] || date -u +%F
  for f in scripts/packages/*.txt scripts/install-deps.sh scripts/debian-root.sh; do
    echo "$f"; cat "$f"
  done
} | sha256sum | cut -c1-12)
root="$cache/$release-$key"
mkdir -p "$cache"

# Processes whose root lies inside DIR (none, once every run there ended).
in_use() {
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    [[ "$r" == "$1" || "$r" == "$1"/* ]] && return 0
  done
  return 1
}

# Mounts what the root needs, then runs "$@" inside it. In the new pid
# namespace this shell is process 1: when it ends, every process left
# inside is killed and the namespaces' mounts go with them.
enter() {
  local dir=$1; shift
  local gitdir=""
  # A git work tree of another checkout keeps its history outside the tree.
  if [ -f "$tree/.git" ]; then
    gitdir=$(git -C "$tree" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
    [[ "$gitdir" == "$tree"/* ]] && gitdir=""
  fi
  mkdir -p "$tree/build/root-$release"
  [ $network -eq 0 ] || cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  local flags=(--mount --pid --uts --kill-child --propagation private) run=()
  # The last entry replaces this shell, so that a kill of it reaches inside.
  [ "${final:-0}" -eq 0 ] || run=(exec)
  [ $network -eq 1 ] || flags+=(--net)
  # shellcheck disable=SC2016
  "${run[@]}" unshare "${flags[@]}" -- bash -euc '
    r=$1 tree=$2 rel=$3 gitdir=$4 net=$5; shift 5
    [ "$net" -eq 1 ] || ip link set lo up
    hostname "velkin-$rel"
    # The root a mount of its own, so that its / is a mount point inside.
    mount --bind "$r" "$r"
    mount -t proc proc "$r/proc"
    mount -t sysfs sys "$r/sys"
    mount -t tmpfs -o mode=755,nosuid dev "$r/dev"
    for n in null zero full random urandom tty fuse; do
      [ -e "/dev/$n" ] || continue
      touch "$r/dev/$n"; mount --bind "/dev/$n" "$r/dev/$n"
    done
    mkdir "$r/dev/pts" "$r/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$r/dev/pts"
    ln -s pts/ptmx "$r/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$r/dev/shm"
    ln -s /proc/self/fd "$r/dev/fd"
    ln -s /proc/self/fd/0 "$r/dev/stdin"
    ln -s /proc/self/fd/1 "$r/dev/stdout"
    ln -s /proc/self/fd/2 "$r/dev/stderr"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$r/tmp"
    mount -t tmpfs -o mode=755,nosuid,nodev run "$r/run"
    mkdir -p "$r/run/lock" "$r/run/user"
    mkdir -p "$r$tree"
    mount --bind "$tree" "$r$tree"
    mount --bind "$tree/build/root-$rel" "$r$tree/build"
    if [ -n "$gitdir" ]; then mkdir -p "$r$gitdir"; mount --bind "$gitdir" "$r$gitdir"; fi
    # A trap keeps this shell (process 1, which reaps the orphans) from
    # handing itself over to the command.
    trap : EXIT
    chroot "$r" env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      ${CI:+CI=$CI} DEBIAN_FRONTEND=noninteractive \
      bash -c "cd \"\$0\" && exec \"\$@\"" "$tree" "$@"
  ' bash "$dir" "$tree" "$release" "$gitdir" "$network" "$@"
}

# Removes a root that no run uses (their shared lock) and no process is in.
remove_root() {
  local dir=$1
  exec 8>>"$dir.lock"
  if flock -n -x 8 && ! in_use "$dir"; then
    rm -rf --one-file-system "$dir"
    rm -f "$dir.lock"
    echo "debian-root: removed the stale root $dir" >&2
  fi
  exec 8>&-
}

make_root() {
  local new="$cache/.$release-$key.new"
  echo "debian-root: making $root ($(date -u +%T))" >&2
  local started=$SECONDS
  # What a make that was killed left (the make lock says none runs now).
  local left
  for left in "$cache/.$release"-*.new; do
    [ ! -e "$left" ] || rm -rf --one-file-system "$left"
  done
  # The archive as apt here reaches it: its mirrors and its Acquire options.
  local mirror sec
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -m1 '/debian/$' || true)
  sec=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -m1 '/debian-security/$' || true)
  mirror=${mirror:-http://deb.debian.org/debian/} sec=${sec:-http://deb.debian.org/debian-security/}
  local sources=() s opts=()
  for s in $suites; do sources+=("deb $mirror $s main"); done
  [ -z "$security" ] || sources+=("deb $sec $security main")
  while IFS= read -r s; do opts+=(--aptopt="$s"); done < <(apt-config dump |
    grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' || true)
  mmdebstrap --quiet --variant=apt "${opts[@]}" \
    "$release" "$new" "${sources[@]}" >&2
  # No services started by packages' scripts: nothing inside runs an init.
  printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
  chmod 755 "$new/usr/sbin/policy-rc.d"
  od -An -N16 -tx1 /dev/urandom | tr -d ' \n' >"$new/etc/machine-id"
  echo >>"$new/etc/machine-id"
  mkdir -p "$new/var/lib/dbus"
  ln -sf /etc/machine-id "$new/var/lib/dbus/machine-id"
  printf '127.0.0.1\tlocalhost\n127.0.1.1\tvelkin-%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
    "$release" >"$new/etc/hosts"
  echo "velkin-$release" >"$new/etc/hostname"
  network=1 enter "$new" sh -c 'scripts/install-deps.sh >/dev/null && apt-get clean' >&2
  echo "$key" >"$new/.velkin-root"
  mv "$new" "$root"
  echo "debian-root: made $root in $((SECONDS - started)) s" >&2
}

# One make at a time; a run holds its root's lock shared for as long as it
# runs, so that no other run removes it underneath.
exec 9>"$cache/.make.lock"
flock -x 9
if [ ! -f "$root/.velkin-root" ]; then
  [ ! -e "$root" ] || rm -rf --one-file-system "$root"
  make_root
fi
exec 7>"$root.lock"
flock -s 7
touch "$root.lock"
# shellcheck disable=SC2012
ls -1t "$cache/$release"-*.lock 2>/dev/null | tail -n +4 | while read -r old; do
  remove_root "${old%.lock}"
done
exec 9>&-

if [ $make_only -eq 1 ]; then echo "$root"; exit 0; fi
[ $# -gt 0 ] || set -- bash
final=1 enter "$root" "$@"
