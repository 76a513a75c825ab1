#!/bin/sh
# Signs a Windows program in place with the maintainer's Authenticode
# certificate (SHA-256), when one is given; or puts back the signature that
# a published release carries for it, so that a rebuild without the key
# gives the published file; with neither, leaves the file as it is. Called
# on Velkin.exe before it is packed, and by makensis on the uninstaller and
# on the installer.
#   sign.sh FILE NAME        (NAME: Velkin.exe, Uninstall.exe or setup.exe)
#   VELKIN_AUTHENTICODE_PKCS12    the certificate and its key, a PKCS#12 file
#   VELKIN_AUTHENTICODE_PASSWORD  the PKCS#12 file's password
#   VELKIN_TIMESTAMP_URL          an RFC 3161 time-stamp server (optional;
#                                 without it the signature has no time stamp)
#   VELKIN_HOMEPAGE               named in the signature when set
#   VELKIN_SIGNATURES_OUT         a folder: each new signature is also kept
#                                 there, as NAME.p7s
#   VELKIN_SIGNATURES_IN          a folder of such NAME.p7s to put back,
#                                 when no certificate is given
# The password reaches osslsigncode through a pipe, never on a command line
# or in a file.
set -eu
file=$1 name=$2
signed="$file.signed"
trap 'rm -f "$signed"' EXIT

if [ -n "${VELKIN_AUTHENTICODE_PKCS12:-}" ]; then
  [ -r "$VELKIN_AUTHENTICODE_PKCS12" ] ||
    { echo "sign.sh: cannot read VELKIN_AUTHENTICODE_PKCS12 ($VELKIN_AUTHENTICODE_PKCS12)" >&2; exit 1; }
  set -- -pkcs12 "$VELKIN_AUTHENTICODE_PKCS12" -readpass /dev/stdin -h sha256 -n "Varez Velkin"
  [ -z "${VELKIN_HOMEPAGE:-}" ] || set -- "$@" -i "$VELKIN_HOMEPAGE"
  [ -z "${VELKIN_TIMESTAMP_URL:-}" ] || set -- "$@" -ts "$VELKIN_TIMESTAMP_URL"
  if ! said=$(printf '%s' "${VELKIN_AUTHENTICODE_PASSWORD:-}" |
    osslsigncode sign "$@" -in "$file" -out "$signed" 2>&1); then
    printf 'sign.sh: signing %s failed:\n%s\n' "$file" "$said" >&2
    exit 1
  fi
  if [ -n "${VELKIN_SIGNATURES_OUT:-}" ]; then
    osslsigncode extract-signature -in "$signed" -out "$VELKIN_SIGNATURES_OUT/$name.p7s" >/dev/null ||
      { echo "sign.sh: cannot keep the signature of $file" >&2; exit 1; }
  fi
elif [ -n "${VELKIN_SIGNATURES_IN:-}" ]; then
  signature=$VELKIN_SIGNATURES_IN/$name.p7s
  [ -f "$signature" ] || { echo "sign.sh: no signature $signature to put back" >&2; exit 1; }
  # attach-signature also checks the signer's chain, which needs a trust
  # store this machine need not have, and fails then though the file is
  # written: what counts is that the signed digest is this file's.
  osslsigncode attach-signature -sigin "$signature" -in "$file" -out "$signed" >/dev/null 2>&1 || :
  [ -f "$signed" ] && said=$(osslsigncode verify -in "$signed" 2>&1 || :)
  current=$(printf '%s\n' "${said:-}" | sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' | head -1)
  calculated=$(printf '%s\n' "${said:-}" | sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' | head -1)
  [ -n "$current" ] && [ "$current" = "$calculated" ] ||
    { echo "sign.sh: the published signature $signature is not of this $name: the rebuild differs" >&2; exit 1; }
else
  exit 0
fi
mv -f "$signed" "$file"
