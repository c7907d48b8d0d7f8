#!/usr/bin/env bash
# The main job: builds the builder (vellpack, on the host) and the loader
# with a demo setup engine (32-bit Windows), makes a demo installer with
# every shipped language, shows what `vellpack inspect` finds in it, runs it
# under Wine and prints what the engine received and the installer's exit
# code.
#
# With a display ($DISPLAY set) the loader's startup prompt appears on it,
# in the language of LC_ALL (LC_ALL=ja_JP.UTF-8 gives Japanese); without
# one, Wine gets a virtual display and /SP- skips the prompt.
# VELL_NATIVE_BUILD_DIR and VELL_WIN32_BUILD_DIR choose other build trees.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$(realpath -m "${VELL_NATIVE_BUILD_DIR:-build/native}")
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")

bash scripts/setup.sh
echo "== building vellpack (host) and loader.exe, demo_engine.exe (win32)"
cmake --preset native -B "$native" >/dev/null
cmake --build "$native" --target vellpack
cmake --preset win32 -B "$win32" >/dev/null
cmake --build "$win32" --target loader demo_engine
vellpack=$native/toolkit/command/vellpack

# The run directory lies inside the Windows build tree, whose Wine prefix
# cmake/wine-run.sh then uses.
demo=$win32/demo-run
rm -rf "$demo"
mkdir -p "$demo"
printf 'Demo file data: this region belongs to the setup engine.\n' >"$demo/filedata.bin"

# Every shipped language, English first: the loader falls back to the
# first when none suits the system's language and code page.
shipped=toolkit/texts/languages
languages=(--language $shipped/en.txt)
for f in $shipped/*.txt; do
  [ "$f" = $shipped/en.txt ] || languages+=(--language "$f")
done

echo
echo "== vellpack build"
"$vellpack" build \
  --loader "$win32/loader/loader.exe" \
  --engine "$win32/demo/demo_engine.exe" \
  --title "Vell Demo 1.0" \
  "${languages[@]}" \
  --file-data "$demo/filedata.bin" \
  --output "$demo/setup.exe"

echo
echo "== vellpack inspect"
"$vellpack" inspect "$demo/setup.exe"

args=(/DEMO "an argument with blanks")
if [ -n "${DISPLAY:-}" ]; then
  export VELL_NO_XVFB=1
  echo
  echo "== running setup.exe under Wine: answer the startup prompt on your display"
else
  args=(/SP- "${args[@]}")
  echo
  echo "== running setup.exe under Wine without a display (/SP- skips the startup prompt)"
fi
report=$demo/engine-report.txt
export VELL_DEMO_REPORT="Z:${report//\//\\}"
echo "setup.exe$(printf " %q" "${args[@]}")"
set +e
(cd "$demo" && "$root/cmake/wine-run.sh" setup.exe "${args[@]}")
rc=$?
set -e
(cd "$win32" && "$root/cmake/wine-run.sh" --shutdown) >/dev/null 2>&1 || true

echo
if [ -f "$report" ]; then
  echo "== what the setup engine received"
  tr -d '\r' <"$report"
else
  echo "== the setup engine did not run (exit code 2 means the prompt was declined)"
fi
echo
echo "setup.exe exit code: $rc"
exit $rc
