#!/usr/bin/env bash
# The release of one commit, built twice at once by scripts/release.sh, the
# second build differing from the first in all a build machine may differ
# in, is the same folder byte for byte, SHA256SUMS included; where it is
# not, diffoscope says what differs.
#   reproducible.sh SOURCE WORK
# The first build's folder stays in WORK/unsigned/out for the signing tests.
set -uo pipefail
src=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

rm -rf "$work/unsigned" "$work/rebuilt" "$work"/rebuild.*
mkdir -p "$work/unsigned" "$work/rebuilt"
user= other=
cleanup() {
  if [ -n "$user" ]; then
    # Only this PID namespace's: a Debian root's runs beside this one number
    # their own users from the same first id, and their processes show here.
    for pid in $(pgrep -u "$user" --ns $$ --nslist pid); do kill -9 "$pid" 2>/dev/null; done
    userdel "$user" 2>/dev/null
  fi
  [ -z "$other" ] || rm -rf "$other"
  rm -rf "$work/unsigned/velkin"
}
trap cleanup EXIT

# The first build: in the build folder, as the caller, on up to 4 CPUs.
first_cpus=$(cpu_slice 0 4)
copy_source "$src" "$work/unsigned/velkin"

# The second: another folder at another depth, its files of another time,
# a clock 400 days and 7 hours ahead, the zone 14 hours east of UTC, French,
# umask 077, two other CPUs, and as a user of its own on a host of another name
# when this is root.
# The second build's folder is in the build folder too, in /tmp when the
# throwaway user cannot reach the build folder. (packaging_same_on_tmpfs
# checks that a build folder on another file system gives the same .debs.)
other=$(mktemp -d "$work/rebuild.XXXXXX")
chmod 0755 "$other"
as_other=()
if [ "$(id -u)" -eq 0 ]; then
  # Users left by a run that was killed outright: their runner is gone.
  for left in $(getent passwd | cut -d: -f1 | grep -x 'velkin-rb[0-9]*'); do
    [ -e "/proc/${left#velkin-rb}" ] || userdel "$left" 2>/dev/null
  done
  user=velkin-rb$$
  useradd -M -d "$other/home" -s /bin/sh "$user" || fail "cannot add the user $user"
  if ! runuser -u "$user" -- test -x "$other"; then
    echo "note: $user cannot reach $work; the second build is in /tmp"
    rm -rf "$other"
    other=$(mktemp -d /tmp/velkin-rebuild.XXXXXX)
    chmod 0755 "$other"
  fi
  as_other=(unshare -u sh -c 'hostname "velkin-rebuild-$$" && exec runuser -u "$0" -- "$@"' "$user")
fi
tree=$other/a/much/deeper/tree
mkdir -p "$(dirname "$tree")" "$other/home"
copy_source "$src" "$tree"
find "$tree" -exec touch -h -d '2001-02-03 04:05:06' {} +
locale_path=$other/locales
mkdir -p "$locale_path"
localedef -i fr_FR -f UTF-8 "$locale_path/fr_FR.UTF-8" 2>/dev/null ||
  echo "note: no fr_FR locale source (package locales); the second build keeps the locale C"
[ -z "$user" ] || chown -R "$user" "$other"
second_cpus=$(cpu_slice -2 2)

echo "first build:  $work/unsigned/velkin, $(whoami)@$(hostname), CPUs $first_cpus, TZ=UTC, LANG=C.UTF-8, umask 022"
echo "second build: $tree, ${user:-$(whoami)}@another host name, CPUs $second_cpus, TZ=Pacific/Kiritimati, LANG=fr_FR.UTF-8, umask 077, clock +400 days 7 hours, files dated 2001"
start=$(date +%s)
(cd "$work/unsigned/velkin" && umask 022 &&
  env TZ=UTC LANG=C.UTF-8 taskset -c "$first_cpus" scripts/release.sh "$work/unsigned/out") \
  >"$work/unsigned/release.log" 2>&1 &&
  echo "first build done after $(($(date +%s) - start)) s" &
first=$!
(cd "$tree" &&
  "${as_other[@]}" sh -c 'umask 077 && exec "$@"' sh env -u LC_ALL HOME="$other/home" TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 \
    LOCPATH="$locale_path" NO_FAKE_STAT=1 faketime -f "+$((400 * 86400 + 7 * 3600))" taskset -c "$second_cpus" \
    sh -c 'echo "as $(id -un)@$(hostname), umask $(umask), $(nproc) CPUs, $(date)"; exec "$@"' sh \
    scripts/release.sh "$other/out") >"$work/rebuilt/release.log" 2>&1
second_status=$?
wait $first
first_status=$?
echo "both built in $(($(date +%s) - start)) s; the second $(head -n 1 "$work/rebuilt/release.log")"
[ $first_status -eq 0 ] || { tail -n 40 "$work/unsigned/release.log"; fail "the first build failed"; }
[ $second_status -eq 0 ] || { tail -n 40 "$work/rebuilt/release.log"; fail "the second build failed"; }
cp -a "$other/out" "$work/rebuilt/out"

for run in unsigned rebuilt; do
  echo "--- $run/out/SHA256SUMS"
  cat "$work/$run/out/SHA256SUMS"
done
# Two releases that both lack a part are the same, and no release.
for part in '_amd64.deb' '_all.deb' '-win64.zip' '-win64-setup.exe' '.tar.xz'; do
  grep -q -- "$part\$" "$work/unsigned/out/SHA256SUMS" || fail "the release holds no *$part"
done
if ! diff -r "$work/unsigned/out" "$work/rebuilt/out" >/dev/null; then
  diffoscope --no-progress --text "$work/diffoscope.txt" "$work/unsigned/out" "$work/rebuilt/out" >/dev/null 2>&1
  head -n 400 "$work/diffoscope.txt"
  fail "the two builds differ (all of diffoscope's report: $work/diffoscope.txt)"
fi
echo "the two release folders are the same, byte for byte"
echo "PASS"
