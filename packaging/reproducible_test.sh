#!/usr/bin/env bash
# Two builds of one commit make the same bytes.
# - loader.exe, built twice from scratch in two build folders outside the
#   source tree, at two times and under two SOURCE_DATE_EPOCHs, without the
#   compiler cache (the loader's own sub-build, configured as the win32
#   preset configures it), is the same file both times and the same as the
#   win32 build's, which the packages carry.
# - scripts/package.sh run again in a fresh build folder makes the same
#   .deb and .tar.gz as in build/package.
# Run after scripts/package.sh. VELL_WIN32_BUILD_DIR as there.
set -euo pipefail
cd "$(dirname "$0")/.."
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")
again=build/package-again
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducible builds: FAILED: $*" >&2; exit 1; }

[ -f "$win32/loader/loader.exe" ] || fail "no $win32/loader/loader.exe: run scripts/package.sh"
debs=(build/package/vellpack_*.deb)
[ -f "${debs[0]}" ] || fail "no .deb in build/package: run scripts/package.sh"

for n in 1 2; do
  echo "== loader.exe, build $n"
  [ "$n" = 1 ] || sleep 1
  CCACHE_DISABLE=1 SOURCE_DATE_EPOCH=$((n * 1000000000)) cmake -S . -B "$work/loader-$n" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-win32-threads.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DBUILD_TESTING=OFF -DVELL_LOADER_OUTPUT_DIR="$work/loader-$n/out" >/dev/null
  CCACHE_DISABLE=1 SOURCE_DATE_EPOCH=$((n * 1000000000)) cmake --build "$work/loader-$n" --target loader >/dev/null
done
sha256sum "$work"/loader-*/out/loader.exe "$win32/loader/loader.exe"
cmp "$work/loader-1/out/loader.exe" "$work/loader-2/out/loader.exe" || fail "the two builds of loader.exe differ"
cmp "$work/loader-1/out/loader.exe" "$win32/loader/loader.exe" || fail "loader.exe differs from the win32 build's"

echo "== the packages, made again in $again"
rm -rf "$again"
VELL_WIN32_BUILD_DIR="$win32" VELL_PACKAGE_BUILD_DIR="$again" bash scripts/package.sh >"$work/package.log" 2>&1 ||
  fail "scripts/package.sh failed: $(cat "$work/package.log")"
for f in build/package/vellpack_*.deb build/package/vellpack-*.tar.gz; do
  sha256sum "$f" "$again/${f##*/}"
  cmp "$f" "$again/${f##*/}" || fail "${f##*/} differs between two builds"
done
echo "reproducible builds: loader.exe and the packages are the same from two builds"
