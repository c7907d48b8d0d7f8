#!/usr/bin/env bash
# The installed CMake package as an author uses it: cmake_sample/ builds its
# setup engine with the mingw-w64 toolchain and its setup with
# vellpack_add_setup(), once with Ninja and once with Makefiles, against
# the installation under PREFIX alone. The setup is accepted by inspect, a
# second build does nothing, and touching an installed language file or
# the installed loader builds the setup again.
# Usage: cmake_package_test.sh PREFIX WORK   (run by toolkit_test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
work=$2
fail() { echo "cmake package test: FAILED: $*" >&2; exit 1; }
mkdir -p "$work"

[ -f "$prefix/lib/cmake/VellPack/VellPackConfig.cmake" ] || fail "no lib/cmake/VellPack/VellPackConfig.cmake"
[ -f "$prefix/lib/cmake/VellPack/VellPackConfigVersion.cmake" ] || fail "no lib/cmake/VellPack/VellPackConfigVersion.cmake"

mtime() { stat -c %y "$1"; }
for generator in Ninja "Unix Makefiles"; do
  # A space in the build folder: the depfile's names must arrive whole.
  build="$work/${generator// /-} build"
  setup=$build/setup.exe
  echo "-- $generator"
  rm -rf "$build"
  cmake -S "$root/tests/toolkit/cmake_sample" -B "$build" -G "$generator" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
    fail "$generator: the sample does not configure: $(cat "$work/configure.log")"
  cmake --build "$build" >"$work/build.log" 2>&1 || fail "$generator: the sample does not build: $(cat "$work/build.log")"
  "$prefix/bin/vellpack" inspect "$setup" >"$work/inspect.txt" ||
    fail "$generator: inspect rejects the sample's setup: $(cat "$work/inspect.txt")"
  grep -q 'InstallTitle       "Sample App 1.0"' "$work/inspect.txt" || fail "$generator: the setup has not the sample's title"

  before=$(mtime "$setup")
  cmake --build "$build" >/dev/null
  [ "$(mtime "$setup")" = "$before" ] || fail "$generator: a second build with nothing changed made the setup again"
  for input in share/vell/languages/de.txt share/vell/loader.exe; do
    sleep 0.01
    touch "$prefix/$input"
    before=$(mtime "$setup")
    cmake --build "$build" >/dev/null
    [ "$(mtime "$setup")" != "$before" ] || fail "$generator: touching the installed $input did not build the setup again"
  done
done
echo "cmake package test: the sample built its setup with Ninja and Makefiles, and again when an input changed"
