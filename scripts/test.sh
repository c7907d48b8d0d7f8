#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows presets, and
# runs every test: natively with the sanitizers, and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

status=0
for preset in native win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
# The README's main command, end to end: vellpack builds a two-language
# setup from the real loader, which runs the demo engine under Wine.
echo "== demo"
if env -u DISPLAY bash scripts/demo.sh >build/demo.log 2>&1 &&
   grep -q 'signature is at the header offset' build/demo.log; then
  echo "demo: setup.exe ran the engine and exited with 0"
else
  echo "demo: FAILED (build/demo.log follows)"
  cat build/demo.log
  status=1
fi
# The toolkit as an author installs it: the packages, and a setup built,
# inspected, signed and run with nothing but the installed files.
echo "== packages and the installed toolkit"
if bash scripts/package.sh >build/package.log 2>&1 &&
   bash tests/toolkit/toolkit_test.sh >build/toolkit.log 2>&1; then
  tail -n 1 build/toolkit.log
else
  echo "toolkit: FAILED (build/package.log, build/toolkit.log follow)"
  cat build/package.log build/toolkit.log 2>/dev/null || true
  status=1
fi
# Two builds of one commit: the same loader.exe and the same packages.
echo "== reproducible builds"
if bash packaging/reproducible_test.sh >build/reproducible.log 2>&1; then
  tail -n 1 build/reproducible.log
else
  echo "reproducible builds: FAILED (build/reproducible.log follows)"
  cat build/reproducible.log
  status=1
fi
for preset in native win32; do
  echo "== ctest ($preset)"
  ctest --preset "$preset" || status=1
done
# Wine servers and the virtual display stay up between test programs.
(cd build/win32 && ../../cmake/wine-run.sh --shutdown) >/dev/null 2>&1 || true
exit $status
