#!/usr/bin/env bash
# The toolkit as an installer author gets it. The .deb made by
# scripts/package.sh is unpacked into a scratch root; from then on only the
# installed files are used, with the demo engine as the author's own setup
# engine and cmake/wine-run.sh to start Wine. The installed vellpack builds
# a setup from its own loader and languages and inspects it; the setup is
# signed with a throwaway certificate made here, the signature is verified,
# and the plain and the signed setup both run their engine under Wine. A
# CMake project builds its setup through the installed package
# (cmake_package_test.sh), and vellpack.exe from the .zip builds the same
# setup under Wine (windows_host_test.sh).
# VELL_WIN32_BUILD_DIR chooses the Windows build tree (the demo engine, and
# the Wine prefix).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")
engine=$win32/demo/demo_engine.exe
work=$win32/toolkit-test
fail() { echo "toolkit test: FAILED: $*" >&2; exit 1; }

debs=(build/package/vellpack_*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in build/package: run scripts/package.sh"
cmake --build "$win32" --target demo_engine >/dev/null

rm -rf "$work"
mkdir -p "$work/root" "$work/pki"
dpkg -x "${debs[0]}" "$work/root"
vellpack=$work/root/usr/bin/vellpack
for f in "$vellpack" "$work/root/usr/share/vell/loader.exe" "$work/root/usr/share/vell/languages/en.txt" \
         "$work/root/usr/share/doc/vellpack/README.md"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$work/root"}"
done

version=$(sed -n 's/^project(VellSetup VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$vellpack" --version)" = "vellpack $version" ] || fail "vellpack --version does not say $version"

echo "== the package as Debian sees it, its manual page and completion"
bash packaging/package_test.sh "${debs[0]}" "$work/root" "$version"

"$vellpack" languages | grep -q "^pt-BR  *0x0416  *1252  *Português (Brasil)$" ||
  fail "vellpack languages does not list the installed languages: $("$vellpack" languages 2>&1)"

echo "== build with the installed loader and languages"
"$vellpack" build --engine "$engine" --title "Toolkit Test $version" --language en --language de \
  --startup-prompt off --output "$work/setup.exe"
"$vellpack" inspect "$work/setup.exe" >"$work/inspect.txt" || fail "inspect rejects the setup: $(cat "$work/inspect.txt")"
grep -q "inspected by vellpack $version" "$work/inspect.txt" || fail "inspect does not name version $version"
"$vellpack" inspect --json "$work/setup.exe" >"$work/inspect.json" || fail "inspect --json rejects the setup"
grep -q '"accepted": true' "$work/inspect.json" || fail "inspect --json does not accept the setup"

# The header checksum as an independent tool computes it. verify fails on
# an unsigned file, after printing the stored checksum and the one it
# computes. It sums whole 16-bit words only, so an odd-length file's last
# byte is left out: on a copy padded with one zero byte its sum covers
# every byte, and its length term is one larger than the file's.
# It prints "PE checksum" where the two agree, and otherwise a "Current"
# and a "Calculated" one.
checksum_field() { printf '%s\n' "$1" | grep -E "^$2PE checksum *:" | head -n 1 | sed 's/.*: *//; s/[^0-9A-Fa-f].*//' || true; }
size=$(stat -c %s "$work/setup.exe")
cp "$work/setup.exe" "$work/checksum-copy.exe"
[ $((size % 2)) = 0 ] || printf '\0' >>"$work/checksum-copy.exe"
verify=$(osslsigncode verify -in "$work/checksum-copy.exe" 2>&1 || true)
stored=$(checksum_field "$verify" '(Current )?')
computed=$(checksum_field "$verify" 'Calculated ')
[ -n "$computed" ] || computed=$stored
[ -n "$stored" ] || fail "osslsigncode printed no checksum: $verify"
if [ $((0x$stored + size % 2)) != $((0x$computed)) ]; then
  fail "the PE checksum $stored is not the one osslsigncode computes ($computed for a file of $size bytes)"
fi
rm -f "$work/checksum-copy.exe"

echo "== sign with a throwaway certificate"
pki=$work/pki
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Toolkit Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -keyout "$pki/ca.key" -out "$pki/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Toolkit Test Signer" -keyout "$pki/signer.key" -out "$pki/signer.csr" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$pki/signer.ext"
openssl x509 -req -in "$pki/signer.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial -days 2 \
  -extfile "$pki/signer.ext" -out "$pki/signer.pem" 2>/dev/null
osslsigncode sign -certs "$pki/signer.pem" -key "$pki/signer.key" -n "Toolkit Test" \
  -in "$work/setup.exe" -out "$work/signed.exe" >/dev/null
osslsigncode verify -CAfile "$pki/ca.pem" -in "$work/signed.exe" >"$work/verify.txt" 2>&1 ||
  fail "osslsigncode does not verify the signed setup: $(cat "$work/verify.txt")"
"$vellpack" inspect "$work/signed.exe" >"$work/inspect-signed.txt" ||
  fail "inspect rejects the signed setup: $(cat "$work/inspect-signed.txt")"
grep -q "signature: certificate table of [0-9]* bytes at offset [0-9]*, not part of the setup data" \
  "$work/inspect-signed.txt" || fail "inspect does not report the signature: $(cat "$work/inspect-signed.txt")"

# Both setups start their engine, which finds the setup data where the
# loader says it is.
for setup in setup signed; do
  echo "== run $setup.exe under Wine"
  report=$work/$setup-report.txt
  # Run from inside the Windows build tree, whose Wine prefix wine-run.sh uses.
  (cd "$work" && VELL_DEMO_REPORT="Z:${report//\//\\}" "$root/cmake/wine-run.sh" "$setup.exe" /TOOLKIT)
  grep -q "signature is at the header offset" "$report" || fail "$setup.exe did not run its engine"
done

echo "== a CMake project builds its setup with the installed package"
bash tests/toolkit/cmake_package_test.sh "$work/root/usr" "$work/cmake"
echo "== vellpack.exe from the .zip under Wine"
bash tests/toolkit/windows_host_test.sh "$work/root/usr" "$work/windows" "$win32"
(cd "$win32" && "$root/cmake/wine-run.sh" --shutdown) >/dev/null 2>&1 || true
echo "toolkit test: the installed toolkit built, inspected, signed and ran a setup (vellpack $version)"
