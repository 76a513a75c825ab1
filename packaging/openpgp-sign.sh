#!/usr/bin/env bash
# Signs FILE with the OpenPGP key KEY of gpg's key ring, into OUT:
#   detach  an armoured detached signature (SHA256SUMS.asc, Release.gpg)
#   clear   the file itself, clear-signed (InRelease)
#   openpgp-sign.sh detach|clear KEY FILE OUT
# The signature is made at a time fixed by the commit, so that signing the
# same file with the same key again gives the same bytes (Ed25519 and RSA
# signatures hold nothing random): the commit's time (SOURCE_DATE_EPOCH),
# or the signing key's own creation when the key is newer than the commit,
# since a signature older than its key does not verify.
set -euo pipefail
mode=$1 key=$2 file=$3 out=$4
: "${SOURCE_DATE_EPOCH:?openpgp-sign: SOURCE_DATE_EPOCH is not set}"

# The newest creation time among the key's parts that can sign: whichever
# of them gpg picks, the signature is not older than it.
newest=$(gpg --batch --with-colons --fixed-list-mode --list-secret-keys "$key" 2>/dev/null |
  awk -F: '($1 == "sec" || $1 == "ssb") && $12 ~ /s/ && $6 > n { n = $6 } END { print n + 0 }')
[ "$newest" -gt 0 ] || { echo "openpgp-sign: gpg has no secret key for $key that can sign" >&2; exit 1; }
when=$SOURCE_DATE_EPOCH
[ "$newest" -le "$when" ] || when=$newest

case $mode in
  detach) how=(--armor --detach-sign) ;;
  clear) how=(--clearsign) ;;
  *) echo "openpgp-sign: no such mode '$mode' (detach or clear)" >&2; exit 2 ;;
esac
# The "!" holds gpg's clock still at that time for the whole run.
gpg --batch --yes --quiet --faked-system-time "$when!" --digest-algo SHA512 \
  --local-user "$key" "${how[@]}" --output "$out" "$file" 2> >(grep -v 'running with faked system time' >&2)
chmod 0644 "$out"
