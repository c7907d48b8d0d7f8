#!/usr/bin/env bash
# The installed CMake package as an author uses it, against the
# installation under PREFIX alone. cmake_sample/ builds its setup engine
# with a mingw-w64 toolchain that looks for packages under the target's
# root only (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY), and its setup with
# vellpack_add_setup(): with Ninja, Makefiles and Ninja Multi-Config, in a
# build folder with a space. Each setup, in the output's subfolder, holds
# the title whole with its ';' and is the one vellpack builds by hand from
# the same inputs (block 2 too); EXTRA_ARGS's --quiet reaches vellpack; a
# multi-config generator makes one setup per configuration, from that
# configuration's engine. A second build does nothing, and touching an
# installed language file or the installed loader builds the setup again.
# A project whose find_package() is plain finds the package through
# VellPack_DIR, a title that no CMake list item could hold arrives whole,
# and a path with ';' is refused when configuring.
# Usage: cmake_package_test.sh PREFIX WORK   (run by toolkit_test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
work=$2
sample=$root/tests/toolkit/cmake_sample
toolchain=$sample/mingw-w64-i686.cmake
title="Sample App 1.0; Tools & Extras"
fail() { echo "cmake package test: FAILED: $*" >&2; exit 1; }
mkdir -p "$work"

[ -f "$prefix/lib/cmake/VellPack/VellPackConfig.cmake" ] || fail "no lib/cmake/VellPack/VellPackConfig.cmake"
[ -f "$prefix/lib/cmake/VellPack/VellPackConfigVersion.cmake" ] || fail "no lib/cmake/VellPack/VellPackConfigVersion.cmake"

# check_setup WHAT SETUP ENGINE: the loader accepts the setup, which holds
# the sample's title whole, and it is the very setup that vellpack builds
# from the sample's inputs and ENGINE when called by hand.
check_setup() {
  local json=$work/inspect.json
  [ -f "$2" ] || fail "$1: no setup $2"
  "$prefix/bin/vellpack" inspect --json "$2" >"$json" || fail "$1: inspect rejects $2: $(cat "$json")"
  jq -e --arg title "$title" '.header.install_title == $title' "$json" >/dev/null ||
    fail "$1: $2 has not the title \"$title\": $(jq .header "$json")"
  "$prefix/bin/vellpack" build --quiet --engine "$3" --title "$title" --language en --language de \
    --file-data "$sample/files.txt" --block2 "$sample/block2.txt" --startup-prompt off --output "$work/by-hand.exe"
  cmp -s "$2" "$work/by-hand.exe" || fail "$1: $2 is not the setup that vellpack builds by hand from the same inputs"
}
mtime() { stat -c %y "$1"; }

for generator in Ninja "Unix Makefiles" "Ninja Multi-Config"; do
  # A space in the build folder: the depfile's names must arrive whole.
  build="$work/${generator// /-} build"
  echo "-- $generator"
  rm -rf "$build"
  cmake -S "$sample" -B "$build" -G "$generator" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
    fail "$generator: the sample does not configure: $(cat "$work/configure.log")"
  if [ "$generator" = "Ninja Multi-Config" ]; then configs=(Debug Release); else configs=(""); fi
  for config in "${configs[@]}"; do
    what="$generator${config:+ $config}"
    setup=$build/dist/${config:+$config/}setup.exe
    cmake --build "$build" ${config:+--config "$config"} >"$work/build.log" 2>&1 ||
      fail "$what: the sample does not build: $(cat "$work/build.log")"
    ! grep -q "^wrote " "$work/build.log" || fail "$what: EXTRA_ARGS --quiet did not reach vellpack: $(cat "$work/build.log")"
    check_setup "$what" "$setup" "$build/${config:+$config/}sample_engine.exe"

    before=$(mtime "$setup")
    cmake --build "$build" ${config:+--config "$config"} >/dev/null
    [ "$(mtime "$setup")" = "$before" ] || fail "$what: a second build with nothing changed made the setup again"
    for input in share/vell/languages/de.txt share/vell/loader.exe; do
      sleep 0.01
      touch "$prefix/$input"
      before=$(mtime "$setup")
      cmake --build "$build" ${config:+--config "$config"} >/dev/null
      [ "$(mtime "$setup")" != "$before" ] || fail "$what: touching the installed $input did not build the setup again"
    done
  done
done

# A plain find_package() under the same toolchain: CMAKE_PREFIX_PATH is
# looked for under the target's root, VellPack_DIR is taken as given. The
# last row's probe is built: its title arrives whole.
probe=$work/probe
mkdir -p "$probe"
cat >"$probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Probe NONE)
find_package(VellPack 1.0 CONFIG REQUIRED)
vellpack_add_setup(probe ENGINE "${PROBE_ENGINE}" TITLE "${PROBE_TITLE}" LANGUAGES en OUTPUT "${PROBE_OUTPUT}")
CMAKE
package_dir=$prefix/lib/cmake/VellPack
# What would end a CMake list item early or late.
probe_title='Probe [x86; C:\'
# what | how the package is named | OUTPUT | "ok" or a piece of the error
probes=(
  "CMAKE_PREFIX_PATH|-DCMAKE_PREFIX_PATH=$prefix|setup.exe|Could not find a package configuration file provided by \"VellPack\""
  "';' in OUTPUT|-DVellPack_DIR=$package_dir|a;b.exe|the path $probe/build/a;b.exe holds a ';'"
  "VellPack_DIR|-DVellPack_DIR=$package_dir|setup.exe|ok"
)
for row in "${probes[@]}"; do
  IFS='|' read -r what package output expected <<<"$row"
  rm -rf "$probe/build"
  if cmake -S "$probe" -B "$probe/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$package" -DPROBE_OUTPUT="$output" \
      -DPROBE_ENGINE="$work/Ninja build/sample_engine.exe" -DPROBE_TITLE="$probe_title" >"$work/probe.log" 2>&1; then
    [ "$expected" = ok ] || fail "probe with $what: it configures, expected: $expected"
  else
    [ "$expected" != ok ] || fail "probe with $what: it does not configure: $(cat "$work/probe.log")"
    tr -s ' \n' ' ' <"$work/probe.log" | grep -qF "$expected" ||
      fail "probe with $what: expected \"$expected\" in: $(cat "$work/probe.log")"
  fi
done
cmake --build "$probe/build" >"$work/probe.log" 2>&1 || fail "the probe does not build: $(cat "$work/probe.log")"
"$prefix/bin/vellpack" inspect --json "$probe/build/setup.exe" | jq -e --arg title "$probe_title" '.header.install_title == $title' >/dev/null ||
  fail "the probe's setup has not the title $probe_title"
echo "cmake package test: the sample built its setup with Ninja, Makefiles and Ninja Multi-Config, and again when an input changed"
