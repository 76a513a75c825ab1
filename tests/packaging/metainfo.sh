#!/bin/sh
# The AppStream entry, checked with this release's appstreamcli:
#  - the build's own entry: valid; an entry of a build without a homepage
#    may draw one warning only, AppStream 1.0's url-homepage-missing;
#  - the entry written with a homepage, as a release ships it, screenshots
#    included: valid;
#  - neither uses a tag that this appstreamcli calls deprecated (an info,
#    which does not fail its validation).
#   metainfo.sh APPSTREAMCLI BUILD_ENTRY METAINFO_SCRIPT VERSION
set -eu
cli=$1 entry=$2 script=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

validate() { # NAME FILE: prints the findings; fails on a failed validation
  echo "== $1: $($cli --version)"
  "$cli" validate --no-net --pedantic "$2" >"$work/out" 2>&1 && ok=0 || ok=1
  cat "$work/out"
  if grep -q -- '-deprecated$' "$work/out"; then
    echo "FAIL: $1 uses a deprecated tag"
    status=1
  fi
  return $ok
}

if ! validate "the build's entry" "$entry"; then
  if grep -q '<url type="homepage">' "$entry" ||
      grep -E '^(E|W):' "$work/out" | grep -vq ': url-homepage-missing$'; then
    echo "FAIL: the build's entry is not valid"
    status=1
  else
    echo "(a build without a homepage names none: the one warning this entry may draw)"
  fi
fi

cmake -DHOMEPAGE=https://example.org/velkin -DVERSION="$version" -DOUT="$work/with-homepage.xml" \
  -P "$script"
validate "the entry with a homepage" "$work/with-homepage.xml" ||
  { echo "FAIL: the entry with a homepage is not valid"; status=1; }
exit $status
