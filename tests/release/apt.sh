#!/usr/bin/env bash
# The release's APT repository, used as the README says, in a fresh Debian
# 12 root and a fresh Debian 13 root: two releases of this tree are built
# and signed with a throwaway key, the second one version higher, both
# published at one address; apt-cases.sh installs the first, upgrades to
# the second, and checks what apt refuses, whom the key is trusted for and
# what the removal leaves. The first release's repository is listed, and
# made again from its packages with the same key it is the same, byte for
# byte, its signatures included, and so is SHA256SUMS.asc.
#   apt.sh SOURCE WORK
# Needs root, and Debian's archive the first time a root is made
# (fresh-root.sh keeps them); exits 77 (skipped) where the archive cannot
# be reached and no root is kept.
set -uo pipefail
src=$1 work=$2/apt
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

[ "$(id -u)" -eq 0 ] || { echo "skipped: the fresh roots need root (mount namespaces, chroot)"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
secrets=$(mktemp -d "${TMPDIR:-/tmp}/velkin-apt-keys.XXXXXX")
export GNUPGHOME=$secrets/gnupg
cleanup() {
  gpgconf --homedir "$GNUPGHOME" --kill gpg-agent 2>/dev/null
  rm -rf "$secrets" "$work"/old "$work"/new
}
trap cleanup EXIT
mkdir -m 0700 "$GNUPGHOME"
fingerprint_of() {
  gpg --batch --with-colons --list-secret-keys "$1" 2>/dev/null | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -1
}
for who in release other; do
  gpg --batch --quiet --passphrase '' --quick-gen-key "Velkin $who test <$who-test@velkin.invalid>" \
    ed25519 sign 1d 2>"$work/gpg-key.log" || { cat "$work/gpg-key.log"; fail "cannot make the OpenPGP key"; }
done
key=$(fingerprint_of release-test@velkin.invalid) other_key=$(fingerprint_of other-test@velkin.invalid)

# The two releases: this tree, and this tree one version higher, each
# committed a minute apart, the later one a minute ago, as two releases of
# one project follow each other.
copy_source "$src" "$work/old"
git clone -q --no-local "$work/old" "$work/new" || fail "cannot clone the tree"
old=$(sed -nE 's/^project\(Velkin VERSION ([0-9.]+).*/\1/p' "$work/old/CMakeLists.txt")
new=${old%.*}.$((${old##*.} + 1))
sed -i -E "s/^(project\(Velkin VERSION )$old/\1$new/" "$work/new/CMakeLists.txt"
commit() {
  local when=$(($(date +%s) - $2))
  GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@invalid GIT_AUTHOR_DATE="@$when" \
    GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@invalid GIT_COMMITTER_DATE="@$when" \
    git -C "$work/$1" -c commit.gpgsign=false commit -q --allow-empty -am "Velkin $3" || fail "cannot commit $3"
}
commit old 120 "$old"
commit new 60 "$new"

# Both releases, each on two CPUs of its own; meanwhile the fresh roots,
# for the packages' relations.
build() {
  (cd "$work/$1" && VELKIN_GPG_KEY=$key VELKIN_HOMEPAGE=http://127.0.0.1:8080 taskset -c "$(cpu_slice "$2" 2)" \
    scripts/release.sh "$work/$1-out") >"$work/$1.log" 2>&1
}
start=$(date +%s)
build old 6 & first=$!
build new 8 & second=$!
wait $first || { tail -n 40 "$work/old.log"; fail "the release $old did not build"; }
# The roots (made once, then kept), both at once, while the other release
# builds.
declare -A roots
for release in bookworm trixie; do
  "$here/fresh-root.sh" "$release" "$work"/old-out/*.deb >"$work/root-$release" 2>"$work/root-$release.log" &
  roots[$release]=$!
done
for release in bookworm trixie; do
  wait "${roots[$release]}"
  made=$?
  roots[$release]=$(cat "$work/root-$release")
  [ $made -ne 0 ] || continue
  cat "$work/root-$release.log"
  if [ $made -eq 3 ]; then
    echo "skipped: no fresh $release root, and Debian's archive cannot be reached to make one"
    exit 77
  fi
  fail "cannot make a fresh $release root"
done
wait $second || { tail -n 40 "$work/new.log"; fail "the release $new did not build"; }
echo "both releases built, and the roots ready, in $(($(date +%s) - start)) s"

echo "--- the repository of $old"
(cd "$work/old-out/apt" && find . -type f -printf '%P %s\n' | LC_ALL=C sort)
cat "$work/old-out/apt/velkin.sources"
echo "--- made again from its packages, and SHA256SUMS signed again: diff -r, cmp"
(cd "$work/old" && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) &&
  export SOURCE_DATE_EPOCH && packaging/apt-repository.sh "$work/again/apt" http://127.0.0.1:8080/apt "$key" \
    "$work"/old-out/*.deb && packaging/openpgp-sign.sh detach "$key" "$work/old-out/SHA256SUMS" "$work/again/SHA256SUMS.asc") ||
  fail "cannot make the repository again"
diff -r "$work/old-out/apt" "$work/again/apt" || fail "the repository made again differs"
cmp "$work/old-out/SHA256SUMS.asc" "$work/again/SHA256SUMS.asc" || fail "SHA256SUMS signed again differs"
echo "the same, byte for byte, the signatures included"

# The repositories the cases publish: the two releases', and the first
# one spoiled in each way apt must refuse.
repos=$work/repos
mkdir -p "$repos"
cp -a "$work/old-out/apt" "$repos/old"
cp -a "$work/new-out/apt" "$repos/new"
spoil() { cp -a "$repos/new" "$repos/$1"; echo "$repos/$1"; }
# Packages offering a version that was never signed, compressed anew.
dir=$(spoil changed-packages)/dists/stable/main/binary-amd64
sed -i "s/^Version: $new\$/Version: 9.0.0.0/" "$dir/Packages"
gzip -9 -n -c "$dir/Packages" >"$dir/Packages.gz"
xz -T1 -c "$dir/Packages" >"$dir/Packages.xz"
# The signed package with one byte changed: of the same size.
dir=$(spoil changed-deb)
flip "$dir/pool/main/v/velkin/velkin_${new}_amd64.deb"
dir=$(spoil other-key)/dists/stable
SOURCE_DATE_EPOCH=$(git -C "$work/new" log -1 --format=%ct) || fail "no commit time"
export SOURCE_DATE_EPOCH
for how in clear:InRelease detach:Release.gpg; do
  "$src/packaging/openpgp-sign.sh" "${how%:*}" "$other_key" "$dir/Release" "$dir/${how#*:}" ||
    fail "cannot sign with the other key"
done
dir=$(spoil unsigned)/dists/stable
rm "$dir/InRelease" "$dir/Release.gpg"

status=0
for release in bookworm trixie; do
  mkdir -p "$work/$release"
  exec 8>>"${roots[$release]}.lock"
  flock -s 8
  unshare --mount --net --pid --uts --fork --kill-child --propagation private -- \
    bash "$here/apt-cases.sh" "$release" "${roots[$release]}" "$work/$release" "$repos" "$src" "$old" "$new" \
    "$key" "$other_key" ||
    status=1
done
[ $status -eq 0 ] || fail "a case failed"
python3 "$here/find_secrets.py" "$GNUPGHOME"/private-keys-v1.d/*.key -- "$work" || fail "key material is left behind"
echo "PASS"
