#!/usr/bin/env bash
# The APT repository used as a user would, in a fresh Debian root of its own:
# run by apt.sh inside new mount, pid, UTS and network namespaces (only the
# loopback), where it mounts the root under an overlay, serves the
# repositories of REPOS at http://127.0.0.1:8080/ and, one after the other:
#   install  the README's steps: apt installs Velkin, which starts
#   upgrade  the next release published there: the README's upgrade brings
#            it, keeps the profile and the countdown running through it, and
#            changes no other package
#   refused  apt refuses the repository with a Packages file or a .deb
#            changed after signing, signed with another key, or unsigned
#   scope    another repository signed with the same key is not trusted
#   removal  the README's removal leaves nothing of Velkin or its repository
#   apt-cases.sh RELEASE ROOT SCRATCH REPOS DOCS OLD NEW KEY OTHER_KEY
# REPOS holds old/, new/ and the spoiled copies apt.sh made; DOCS the README
# and the guide's source; OLD and NEW are the two releases' versions, KEY
# and OTHER_KEY the fingerprints of the release's key and of another.
set -uo pipefail
release=$1 lower=$2 scratch=$3 repos=$4 docs=$5 old=$6 new=$7 key=$8 other_key=$9
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"
# shellcheck source=../common/waits.sh
. "$here/../common/waits.sh"
address=http://127.0.0.1:8080

ip link set lo up || fail "no loopback"
hostname velkin-fresh
m=$scratch/root
mkdir -p "$scratch/upper" "$scratch/overlay-work" "$m" "$scratch/serve"
mount -t overlay overlay -o "lowerdir=$lower,upperdir=$scratch/upper,workdir=$scratch/overlay-work" "$m" ||
  fail "cannot mount the root's overlay"
mount -t proc proc "$m/proc"
mount -t tmpfs -o mode=755,nosuid dev "$m/dev"
for n in null zero full random urandom tty; do touch "$m/dev/$n"; mount --bind "/dev/$n" "$m/dev/$n"; done
ln -s /proc/self/fd "$m/dev/fd"
mkdir "$m/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$m/dev/pts"
ln -s pts/ptmx "$m/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$m/tmp"
mount -t tmpfs -o mode=755,nosuid,nodev run "$m/run"

python3 -m http.server --bind 127.0.0.1 --directory "$scratch/serve" 8080 >"$scratch/http.log" 2>&1 &
wait_until 10 bash -c 'echo >/dev/tcp/127.0.0.1/8080' 2>/dev/null || fail "the HTTP server did not start"
# What the server offers at ADDRESS/apt/.
publish() { ln -sfn "$repos/$1" "$scratch/serve/apt"; }

user_env=(env -i HOME=/home/user USER=user LOGNAME=user PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8)
# As the user, in their home, each command shown before it runs; apt's
# questions answered yes, as the user would.
as_user() { { yes 2>/dev/null || true; } | chroot --userspec=user:user "$m" "${user_env[@]}" PS4='$ ' bash -xec "cd && $1" 2>&1; }
as_root() { chroot "$m" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 sh -c "$1" 2>&1; }
steps() { python3 "$here/apt_steps.py" "$docs/README.md" "$docs/docs/guide/guide.rst.in" "$1" "$address"; }
version_of() { as_root "dpkg-query -W -f='\${Version}' $1 2>/dev/null"; }

profile="$m/home/user/.config/Tandrel Software/Velkin.conf"
velkin=
# The installed program, as the user, on a machine without a display.
start_velkin() {
  chroot --userspec=user:user "$m" "${user_env[@]}" QT_QPA_PLATFORM=offscreen velkin \
    >>"$scratch/velkin.log" 2>&1 &
  velkin=$!
}
# Up once it handles SIGTERM, which its session end saves on.
handles_term() { [ $((0x$(sed -n 's/^SigCgt:\t//p' "$m/proc/$velkin/status" 2>/dev/null || echo 0) & 0x4000)) -ne 0 ]; }
stop_velkin() {
  kill -TERM "$velkin"
  wait_gone 10 "$velkin" || fail "Velkin did not end on SIGTERM"
  wait "$velkin" || fail "Velkin ended with $? on SIGTERM"
  velkin=
}
countdown() { grep -E '^(ButtonMode|Year|Month|Day|Hour|Minute|Second)=' "$profile" | LC_ALL=C sort | tr '\n' ' '; }

echo "=== $release: install"
publish old
as_user "$(steps install)" | tee "$scratch/install.log"
[ "$(version_of velkin)" = "$old" ] || fail "velkin $old is not installed: '$(version_of velkin)'"
[ "$(chroot --userspec=user:user "$m" "${user_env[@]}" velkin --version)" = "Velkin $old" ] ||
  fail "the installed velkin --version says otherwise"
# A countdown running two days ahead, and the program running it.
stop=$(date -d '+2 days' '+%Y %-m %-d %-H %-M %-S')
read -r year month day hour minute second <<<"$stop"
mkdir -p "$(dirname "$profile")"
printf '[StopDate]\nButtonMode=2\nLoadDate=1\nHour=%s\nMinute=%s\nSecond=%s\nYear=%s\nMonth=%s\nDay=%s\n\n[Settings]\nVersion=1.1\nMsg="Kept over the upgrade"\n' \
  "$hour" "$minute" "$second" "$year" "$month" "$day" >"$profile"
chroot "$m" chown -R user:user /home/user/.config
before=$(countdown)
start_velkin
wait_until 20 handles_term || fail "the installed Velkin did not start (its log: $(cat "$scratch/velkin.log"))"
echo "velkin $(version_of velkin) installed from the repository; it runs (pid $velkin) the countdown $before"

echo "=== $release: upgrade to $new"
as_root "dpkg-query -W -f='\${Package} \${Version}\n'" | sort >"$scratch/packages-before"
publish new
as_user "$(steps upgrade)" | tee "$scratch/upgrade.log"
[ "$(version_of velkin)" = "$new" ] || fail "velkin was not upgraded to $new: '$(version_of velkin)'"
as_root "dpkg-query -W -f='\${Package} \${Version}\n'" | sort >"$scratch/packages-after"
changed=$(diff "$scratch/packages-before" "$scratch/packages-after" | grep '^[<>]')
[ "$changed" = "< velkin $old
> velkin $new" ] || fail "the upgrade changed other packages: $changed"
kill -0 "$velkin" 2>/dev/null || fail "the running Velkin ended in the upgrade"
stop_velkin
[ "$(countdown)" = "$before" ] || fail "the countdown did not survive the old program's end: $(countdown)"
[ "$(chroot --userspec=user:user "$m" "${user_env[@]}" velkin --version)" = "Velkin $new" ] ||
  fail "velkin --version does not say $new"
start_velkin
wait_until 20 handles_term || fail "the upgraded Velkin did not start (its log: $(cat "$scratch/velkin.log"))"
stop_velkin
[ "$(countdown)" = "$before" ] || fail "the upgraded Velkin lost the countdown: $(countdown)"
grep -Eq '^Msg="?Kept over the upgrade"?$' "$profile" || fail "the profile lost its message: $(cat "$profile")"
echo "upgraded to $new, nothing else changed: $changed" | tr '\n' ' '; echo
echo "the countdown $before ran on through the upgrade and in the new program"

echo "=== $release: refused"
# Each spoiled repository in turn: apt must refuse it with its own words
# (each WORDS a pattern of one line of its output), and keep what it had.
# apt asks the server only for what changed since its last look, and the
# spoiled copies keep the signed InRelease's time: the lists it has of the
# repository go first, as on a machine that reads the repository the first
# time.
refused() {
  local what=$1 repo=$2 command=$3 out words
  shift 3
  publish "$repo"
  as_root 'rm -f /var/lib/apt/lists/*127.0.0.1*'
  out=$(as_user "$command")
  printf '%s\n' "$out" >"$scratch/refused-$repo.log"
  printf -- '--- %s\n%s\n' "$what" "$out"
  for words in "$@"; do
    grep -Eq "$words" <<<"$out" || fail "apt did not refuse $what with /$words/"
  done
  [ "$(version_of velkin)" = "$new" ] || fail "velkin changed after $what"
}
# apt 3 (Debian 13) writes "Error:" where apt 2 writes "E:", and has sqv
# check the signatures where apt 2 has gpgv.
error='^(E|Error): '
unknown_key() {
  case $release in
    bookworm) echo "NO_PUBKEY ${1: -16}" ;;
    *) echo "Missing key $1, which is needed to verify signature" ;;
  esac
}
mismatch='(Hash Sum mismatch|File has unexpected size)'
refused "a Packages file changed after signing" changed-packages "sudo apt update" \
  "${error}Failed to fetch $address/apt/dists/stable/main/binary-amd64/Packages[.a-z]*  $mismatch"
refused "a .deb replaced after signing" changed-deb "sudo apt update && sudo apt install --reinstall velkin" \
  "${error}Failed to fetch $address/apt/pool/main/v/velkin/velkin_${new}_amd64.deb  Hash Sum mismatch"
refused "a repository signed with another key" other-key "sudo apt update" "$(unknown_key "$other_key")" \
  "${error}The repository '$address/apt stable InRelease' is not signed."
refused "an unsigned repository" unsigned "sudo apt update" \
  "${error}The repository '$address/apt stable Release' is not signed."
publish new
as_user 'sudo apt update' >"$scratch/update-again.log" || fail "apt refuses the good repository again"
grep -Eq "$error" "$scratch/update-again.log" && fail "apt refuses the good repository: $(cat "$scratch/update-again.log")"
echo "each refused with apt's own message; the good repository is taken again"

echo "=== $release: scope"
# The same key signs another repository that no Signed-By names.
ln -sfn "$repos/new" "$scratch/serve/other"
as_root "printf 'Types: deb\nURIs: $address/other/\nSuites: stable\nComponents: main\n' >/etc/apt/sources.list.d/other.sources"
out=$(as_user 'sudo apt update')
printf '%s\n' "$out" | tee "$scratch/scope.log"
grep -q "$(unknown_key "$key")" <<<"$out" || fail "apt trusted the key beyond its own repository"
grep -Eq "${error}The repository '$address/other stable InRelease' is not signed." <<<"$out" ||
  fail "apt did not refuse the other repository"
grep -Eq "${error}.*$address/apt " <<<"$out" && fail "apt refused Velkin's own repository"
as_root 'rm /etc/apt/sources.list.d/other.sources'
echo "the keyring is trusted for Velkin's repository only"

echo "=== $release: removal"
as_user "$(steps remove)" | tee "$scratch/remove.log"
[ -z "$(version_of velkin)" ] || fail "velkin is still known to dpkg: $(version_of velkin)"
# Everything the root gained since it was fresh lies in the overlay's upper
# folder: of ours, only the user's settings may stay.
left=$(cd "$scratch/upper" && find . \( -iname '*velkin*' -o -path './var/lib/apt/lists/*127.0.0.1*' \) \
  ! -path './home/user/.config/Tandrel Software/*' ! -path './var/log/*' -print)
[ -z "$left" ] || fail "left behind: $left"
[ -f "$profile" ] || fail "the removal took the user's settings"
echo "nothing of Velkin or its repository is left; the user's settings stay"
echo "PASS $release"
