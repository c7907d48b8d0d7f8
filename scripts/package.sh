#!/usr/bin/env bash
# Makes the toolkit's packages in build/package/: a .deb and a .tar.gz with
# vellpack (a release build for this machine), loader.exe (from the win32
# build) and the shipped languages, and a .zip with the same for Windows
# hosts (vellpack.exe from the win32 build). VELL_WIN32_BUILD_DIR chooses
# another Windows build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")

bash scripts/setup.sh
cmake --preset win32 -B "$win32" >/dev/null
cmake --build "$win32" --target loader vellpack
cmake --preset package -DVELL_LOADER_EXE="$win32/loader/loader.exe" >/dev/null
cmake --build --preset package
rm -f build/package/vellpack*.deb build/package/vellpack*.tar.gz
cpack --preset package >/dev/null
# vellpack.exe for Windows hosts, with the same loader and languages.
rm -f build/package/vellpack*.zip
cpack --config "$win32/CPackConfig.cmake" -B build/package >/dev/null
ls build/package/vellpack*.deb build/package/vellpack*.tar.gz build/package/vellpack*.zip
