#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages/GROUP.txt for each
# GROUP given (all groups when none is), but only those not installed yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/packages"
groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
  groups=()
  for f in *.txt; do groups+=("${f%.txt}"); done
fi

missing=()
for g in "${groups[@]}"; do
  [ -f "$g.txt" ] || { echo "install-deps: no package list '$g'" >&2; exit 2; }
  while read -r pkg _; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$g.txt"
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
