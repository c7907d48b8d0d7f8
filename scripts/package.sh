#!/usr/bin/env bash
# Makes the toolkit's packages in build/package/: a .deb and a .tar.gz with
# vellpack (a release build for this machine), loader.exe (from the win32
# build), the shipped languages and the documentation. VELL_WIN32_BUILD_DIR
# chooses another Windows build tree, VELL_PACKAGE_BUILD_DIR another host
# build tree (where the packages are then made).
#
# Two runs on one commit make the same bytes: every time stamp is
# SOURCE_DATE_EPOCH, by default the last commit's time.
set -euo pipefail
cd "$(dirname "$0")/.."
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")
package=$(realpath -m "${VELL_PACKAGE_BUILD_DIR:-build/package}")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
fi
if [ -n "$SOURCE_DATE_EPOCH" ]; then
  export SOURCE_DATE_EPOCH
else
  echo "package: no SOURCE_DATE_EPOCH and no git history: the packages carry today's time stamps" >&2
fi
# Folders made by the install get the same modes whoever runs this.
umask 022

bash scripts/setup.sh
cmake --preset win32 -B "$win32" >/dev/null
cmake --build "$win32" --target loader
cmake --preset package -B "$package" -DVELL_LOADER_EXE="$win32/loader/loader.exe" >/dev/null
cmake --build "$package"
rm -f "$package"/vellpack*.deb "$package"/vellpack*.tar.gz
cpack --config "$package/CPackConfig.cmake" -B "$package" -G "DEB;TGZ" >/dev/null

# CPack's .tar.gz lists the files in the order the file system gives them;
# packed again sorted by name, it no longer depends on the file system.
tgz=$(ls "$package"/vellpack-*.tar.gz)
top=$(basename "$tgz" .tar.gz)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -xzf "$tgz" -C "$unpacked"
tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner ${SOURCE_DATE_EPOCH:+--mtime=@$SOURCE_DATE_EPOCH} \
  -C "$unpacked" -cf - "$top" | gzip -9n >"$tgz"
ls "$package"/vellpack*.deb "$tgz"
