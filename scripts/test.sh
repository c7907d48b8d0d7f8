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
for preset in native win32; do
  echo "== ctest ($preset)"
  ctest --preset "$preset" || status=1
done
# Wine servers and the virtual display stay up between test programs.
(cd build/win32 && ../../cmake/wine-run.sh --shutdown) >/dev/null 2>&1 || true
exit $status
