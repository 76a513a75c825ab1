#!/bin/sh
# Signs a Windows program in place with the maintainer's Authenticode
# certificate (SHA-256), when one is given; without one it leaves the file
# as it is. Called on Velkin.exe before it is packed, and by makensis on the
# uninstaller and on the installer.
#   sign.sh FILE
#   VELKIN_AUTHENTICODE_PKCS12    the certificate and its key, a PKCS#12 file
#   VELKIN_AUTHENTICODE_PASSWORD  the PKCS#12 file's password
#   VELKIN_TIMESTAMP_URL          an RFC 3161 time-stamp server (optional;
#                                 without it the signature has no time stamp)
#   VELKIN_HOMEPAGE               named in the signature when set
# The password reaches osslsigncode through a pipe, never on a command line
# or in a file.
set -eu
file=$1
[ -n "${VELKIN_AUTHENTICODE_PKCS12:-}" ] || exit 0
[ -r "$VELKIN_AUTHENTICODE_PKCS12" ] ||
  { echo "sign.sh: cannot read VELKIN_AUTHENTICODE_PKCS12 ($VELKIN_AUTHENTICODE_PKCS12)" >&2; exit 1; }

signed="$file.signed"
trap 'rm -f "$signed"' EXIT
set -- -pkcs12 "$VELKIN_AUTHENTICODE_PKCS12" -readpass /dev/stdin -h sha256 -n "Varez Velkin"
[ -z "${VELKIN_HOMEPAGE:-}" ] || set -- "$@" -i "$VELKIN_HOMEPAGE"
[ -z "${VELKIN_TIMESTAMP_URL:-}" ] || set -- "$@" -ts "$VELKIN_TIMESTAMP_URL"
if ! said=$(printf '%s' "${VELKIN_AUTHENTICODE_PASSWORD:-}" |
  osslsigncode sign "$@" -in "$file" -out "$signed" 2>&1); then
  printf 'sign.sh: signing %s failed:\n%s\n' "$file" "$said" >&2
  exit 1
fi
mv -f "$signed" "$file"
