#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages/GROUP.txt for each
# GROUP given (all groups when none is), but only those not installed yet.
#
# The release is read from /etc/os-release. A list has one package a line:
# its name, then, where it is not for every release, the releases it is for
# (Debian's code names); '#' starts a comment:
#
#     clang
#     libclang-rt-14-dev      bookworm
#     libclang-rt-19-dev      trixie
#
#   --list    print the names for this release and install nothing
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The releases the lists name packages for; testing (forky) is tried as an
# early warning only, with whatever lines name it.
known="bookworm trixie forky"

list_only=0
if [ "${1:-}" = --list ]; then list_only=1; shift; fi

os_id=$(. /etc/os-release 2>/dev/null && echo "${ID:-}")
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
system=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-an unknown system}")
supported=0
[ "$os_id" = debian ] && [[ " $known " == *" $release "* ]] && supported=1

cd "$here/packages"
groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
  for f in *.txt; do groups+=("${f%.txt}"); done
fi
for g in "${groups[@]}"; do
  [ -f "$g.txt" ] || { echo "install-deps: no package list '$g'" >&2; exit 2; }
done

# Names for one release: a line without releases, or one that names it.
names_for() {
  local rel=$1 g pkg rest
  for g in "${groups[@]}"; do
    while read -r pkg rest; do
      case "$pkg" in ''|'#'*) continue ;; esac
      rest=${rest%%#*}
      if [ -z "${rest// /}" ] || [[ " $rest " == *" $rel "* ]]; then echo "$pkg"; fi
    done <"$g.txt"
  done | awk '!seen[$0]++'
}

# Installed, also while another dpkg runs its triggers (a package then reads
# half-configured or triggers-pending for a moment).
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
    grep -qE '^install ok (installed|triggers-pending|triggers-awaited|half-configured)$'
}

if [ $supported -eq 0 ]; then
  # Debian 13's names are the nearest guess for its kin.
  missing=()
  while read -r pkg; do
    installed "$pkg" || missing+=("$pkg")
  done < <(names_for trixie)
  echo "install-deps: the package lists name packages for Debian 12 (bookworm) and 13 (trixie);" >&2
  echo "this is $system, for which they name none. Nothing was installed." >&2
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Not found here, by their Debian 13 names: ${missing[*]}" >&2
  else
    echo "Every package exists here by its Debian 13 name." >&2
  fi
  exit 2
fi

if [ $list_only -eq 1 ]; then names_for "$release"; exit 0; fi

missing=()
while read -r pkg; do
  installed "$pkg" || missing+=("$pkg")
done < <(names_for "$release")
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another package tool at work (a test run beside this one) is waited for.
lock_wait=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock_wait[@]}" update -qq

# A name this release's archive does not have stops the install before it
# starts, naming every such package rather than apt's first.
absent=()
for pkg in "${missing[@]}"; do
  candidate=$(apt-cache policy "$pkg" 2>/dev/null | awk '/Candidate:/ {print $2}')
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || absent+=("$pkg")
done
if [ ${#absent[@]} -gt 0 ]; then
  echo "install-deps: $system ($release) has no package named: ${absent[*]}" >&2
  echo "Give the name this release uses in scripts/packages/*.txt, on a line for '$release'." >&2
  exit 2
fi

echo "Installing: ${missing[*]}"
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
