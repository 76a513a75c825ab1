#!/usr/bin/env bash
# The release signed with a throwaway OpenPGP key and a throwaway
# self-signed Authenticode certificate, made here: SHA256SUMS.asc verifies
# with gpg and the files with sha256sum -c; Velkin.exe (in the zip) and the
# installer verify with osslsigncode, SHA-256 and without a time stamp; a
# file changed afterwards fails its check; a time-stamp server given, a
# local one, stamps the signature, and one that does not answer fails the
# signing; the release rebuilt without the keys, given the
# published signatures, is the signed release byte for byte, and a
# signature is not put back on a program that differs; and no key, password
# or copy of them is left in the build folder, the release folder or the
# logs.
#   signed.sh SOURCE WORK
# The release stays in WORK/signed/out, the certificate in WORK/signed, for
# the tests that install and run the signed programs.
set -uo pipefail
src=$1 work=$2/signed
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
. "$here/common.sh"

rm -rf "$work"
mkdir -p "$work"
# The secrets live outside the build folder, and only as long as the test.
secrets=$(mktemp -d "${TMPDIR:-/tmp}/velkin-signing-keys.XXXXXX")
export GNUPGHOME=$secrets/gnupg
checker=$secrets/checker
tsa_server=
cleanup() {
  [ -z "$tsa_server" ] || kill "$tsa_server" 2>/dev/null
  gpgconf --homedir "$secrets/gnupg" --kill gpg-agent 2>/dev/null
  gpgconf --homedir "$checker" --kill gpg-agent 2>/dev/null
  rm -rf "$secrets" "$work/velkin"
}
trap cleanup EXIT
mkdir -m 0700 "$GNUPGHOME" "$checker"

gpg --batch --quiet --passphrase '' --quick-gen-key 'Velkin release test <release-test@velkin.invalid>' \
  ed25519 sign 1d 2>"$work/gpg-key.log" || { cat "$work/gpg-key.log"; fail "cannot make the OpenPGP key"; }
fingerprint=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -1)
gpg --batch --armor --export "$fingerprint" >"$work/release-key.asc"
# A password a shell would split, expand or end early.
password="p w'\"\$(false);$(openssl rand -hex 8)"
printf '%s' "$password" >"$secrets/password"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velkin release test" \
  -addext extendedKeyUsage=codeSigning -keyout "$secrets/key.pem" -out "$work/cert.pem" 2>/dev/null &&
  openssl pkcs12 -export -inkey "$secrets/key.pem" -in "$work/cert.pem" -out "$secrets/cert.p12" \
    -passout "file:$secrets/password" &&
  openssl pkey -in "$secrets/key.pem" -outform DER -out "$secrets/key.der" ||
  fail "cannot make the certificate"

copy_source "$src" "$work/velkin"
start=$(date +%s)
(cd "$work/velkin" && VELKIN_GPG_KEY=$fingerprint VELKIN_AUTHENTICODE_PKCS12=$secrets/cert.p12 \
  VELKIN_AUTHENTICODE_PASSWORD=$password taskset -c "$(cpu_slice 4 2)" \
  scripts/release.sh "$work/out") >"$work/release.log" 2>&1 ||
  { tail -n 40 "$work/release.log"; fail "the signed release did not build"; }
echo "the signed release built in $(($(date +%s) - start)) s"
out=$work/out
version=$(sed -n 's/^velkin-\(.*\)\.tar\.xz$/\1/p' <(ls "$out"))

echo "--- the user's checks: gpg --verify with the published key, then sha256sum -c"
GNUPGHOME=$checker gpg --batch --quiet --import "$work/release-key.asc" 2>/dev/null
GNUPGHOME=$checker gpg --batch --status-fd 1 --verify "$out/SHA256SUMS.asc" "$out/SHA256SUMS" \
  >"$work/gpg-verify.txt" 2>&1
cat "$work/gpg-verify.txt"
grep -q "^\[GNUPG:\] VALIDSIG $fingerprint " "$work/gpg-verify.txt" ||
  fail "SHA256SUMS.asc is not a good signature of SHA256SUMS by the release key"
(cd "$out" && sha256sum -c SHA256SUMS) || fail "sha256sum -c fails on the signed release"

echo "--- osslsigncode verify"
unzip -q -o "$out/Velkin-$version-win64.zip" -d "$work/unpacked" || fail "cannot unpack the zip"
exe=$work/unpacked/Velkin-$version-win64/Velkin.exe
setup=$out/Velkin-$version-win64-setup.exe
for program in "$exe" "$setup"; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$program" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt"; fail "$(basename "$program") does not verify"; }
  grep -q 'Subject: /CN=Velkin release test' "$work/verify.txt" || fail "$(basename "$program") is not signed by the test certificate"
  grep -q 'Message digest algorithm *: SHA256' "$work/verify.txt" || fail "$(basename "$program")'s signature is not SHA-256"
  grep -q 'Timestamp is not available' "$work/verify.txt" || fail "$(basename "$program") is time-stamped though no server was given"
  echo "$(basename "$program"): $(grep -c 'Signature verification: ok' "$work/verify.txt") signature, verified: ok"
done

echo "--- a file changed after signing"
changed=$secrets/changed
cp -r "$out" "$changed"
flip "$changed/velkin-$version.tar.xz"
(cd "$changed" && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1) && fail "sha256sum -c accepts a changed tarball"
cp "$out/SHA256SUMS" "$changed/SHA256SUMS"
digit=$(head -c 1 "$out/SHA256SUMS")
sed -i "1s/^./$([ "$digit" = 0 ] && echo 1 || echo 0)/" "$changed/SHA256SUMS"
cmp -s "$out/SHA256SUMS" "$changed/SHA256SUMS" && fail "SHA256SUMS was not changed"
GNUPGHOME=$checker gpg --batch --verify "$changed/SHA256SUMS.asc" "$changed/SHA256SUMS" >/dev/null 2>&1 &&
  fail "gpg accepts a changed SHA256SUMS"
for program in "$exe" "$setup"; do
  cp "$program" "$changed/program.exe"
  flip "$changed/program.exe"
  osslsigncode verify -CAfile "$work/cert.pem" -in "$changed/program.exe" >/dev/null 2>&1 &&
    fail "osslsigncode accepts a changed $(basename "$program")"
done
echo "a changed tarball, SHA256SUMS, Velkin.exe and installer each fail their check"

echo "--- time stamps: from the server given, and none without an answer"
osslsigncode remove-signature -in "$exe" -out "$changed/unsigned.exe" >/dev/null || fail "cannot remove the signature"
tsa=$secrets/tsa
mkdir "$tsa"
echo 01 >"$tsa/serial"
printf '%s\n' '[ tsa ]' 'default_tsa = here' '[ here ]' "serial = $tsa/serial" \
  "signer_cert = $tsa/cert.pem" "signer_key = $tsa/key.pem" 'signer_digest = sha256' \
  'default_policy = 1.2.3.4.1' 'digests = sha256' 'ess_cert_id_alg = sha256' >"$tsa/ts.cnf"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velkin test time stamps" \
  -addext "extendedKeyUsage=critical,timeStamping" -keyout "$tsa/key.pem" -out "$tsa/cert.pem" 2>/dev/null ||
  fail "cannot make the time-stamp certificate"
python3 "$here/tsa_server.py" "$tsa/ts.cnf" >"$tsa/port" &
tsa_server=$!
for _ in $(seq 50); do [ -s "$tsa/port" ] && break; sleep 0.1; done
[ -s "$tsa/port" ] || fail "the time-stamp server did not start"
stamp() {
  cp "$changed/unsigned.exe" "$changed/stamped.exe"
  VELKIN_AUTHENTICODE_PKCS12=$secrets/cert.p12 VELKIN_AUTHENTICODE_PASSWORD=$password \
    VELKIN_TIMESTAMP_URL=$1 "$src/packaging/windows/sign.sh" "$changed/stamped.exe" Velkin.exe
}
stamp "http://127.0.0.1:$(cat "$tsa/port")/" >"$work/timestamp.log" 2>&1 ||
  { cat "$work/timestamp.log"; fail "signing with a time stamp failed"; }
osslsigncode verify -CAfile "$work/cert.pem" -TSA-CAfile "$tsa/cert.pem" -in "$changed/stamped.exe" \
  >"$work/verify.txt" 2>&1 || { cat "$work/verify.txt"; fail "the time-stamped Velkin.exe does not verify"; }
grep -q 'Timestamp Server Signature verification: ok' "$work/verify.txt" ||
  { cat "$work/verify.txt"; fail "Velkin.exe carries no good time stamp"; }
echo "time-stamped by the server given: $(grep -m1 'Timestamp time:' "$work/verify.txt" | tr -s '\t ' ' ')"
kill "$tsa_server"
wait "$tsa_server" 2>/dev/null
tsa_server=
stamp "http://127.0.0.1:$(cat "$tsa/port")/" >"$work/timestamp.log" 2>&1 && fail "signing succeeded without its time stamp"
grep -q -i 'timestamp' "$work/timestamp.log" || { cat "$work/timestamp.log"; fail "the signing failed for another reason"; }
cmp -s "$changed/unsigned.exe" "$changed/stamped.exe" || fail "a failed signing changed the program"
echo "with the server gone the signing fails, and leaves the program as it was"

echo "--- a published signature put back on another program"
mkdir "$changed/signatures"
tar -xf "$out/Velkin-$version-win64-signatures.tar" -C "$changed/signatures" || fail "cannot unpack the signatures"
cp "$changed/unsigned.exe" "$changed/other.exe"
flip "$changed/other.exe"
cp "$changed/other.exe" "$changed/other-before.exe"
VELKIN_SIGNATURES_IN=$changed/signatures "$src/packaging/windows/sign.sh" "$changed/other.exe" Velkin.exe \
  >"$work/attach.log" 2>&1 && fail "the signature of Velkin.exe went onto another program"
grep -q 'not of this Velkin.exe' "$work/attach.log" || { cat "$work/attach.log"; fail "putting it back failed for another reason"; }
cmp -s "$changed/other.exe" "$changed/other-before.exe" || fail "a refused signature changed the program"
echo "refused, and the program left as it was"

echo "--- rebuilt without the keys, with the published signatures put back"
rm -rf "$secrets/rebuilt"
(cd "$work/velkin" && env -u VELKIN_GPG_KEY VELKIN_AUTHENTICODE_SIGNATURES=$out/Velkin-$version-win64-signatures.tar \
  taskset -c "$(cpu_slice 4 2)" scripts/release.sh "$secrets/rebuilt") >"$work/rebuild.log" 2>&1 ||
  { tail -n 40 "$work/rebuild.log"; fail "the rebuild with the published signatures failed"; }
diff -r -x SHA256SUMS.asc "$out" "$secrets/rebuilt" || fail "the rebuild is not the signed release"
GNUPGHOME=$checker gpg --batch --verify "$out/SHA256SUMS.asc" "$secrets/rebuilt/SHA256SUMS" 2>/dev/null ||
  fail "the published SHA256SUMS.asc does not verify the rebuild's SHA256SUMS"
echo "the rebuild is the signed release, byte for byte; the published SHA256SUMS.asc verifies its SHA256SUMS"

echo "--- key material left behind"
python3 "$here/find_secrets.py" "$secrets/password" "$secrets/cert.p12" "$secrets/key.der" \
  "$secrets/key.pem" "$tsa/key.pem" "$GNUPGHOME"/private-keys-v1.d/*.key -- "$work" || fail "key material is left behind"
echo "PASS"
