#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and the demo.
#
# One Wine prefix per build tree (the current directory's nearest
# CMakeCache.txt, or $VELL_WINEPREFIX), created once under a lock because
# ctest may start several programs at the same time. Message boxes need a
# display, so an Xvfb server is started once as well. Both stay up between
# programs; `wine-run.sh --shutdown` ends them.
set -euo pipefail

find_build_dir() {
  local d=$PWD
  while [ "$d" != / ]; do
    [ -f "$d/CMakeCache.txt" ] && { echo "$d"; return; }
    d=$(dirname "$d")
  done
  echo "$PWD"
}

build_dir=${VELL_BUILD_DIR:-$(find_build_dir)}
export WINEPREFIX=${VELL_WINEPREFIX:-$build_dir/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
state_dir="$build_dir/.wine-run"
mkdir -p "$state_dir"

if [ "${1:-}" = --shutdown ]; then
  wineserver -k 2>/dev/null || true
  if [ -f "$state_dir/xvfb.pid" ]; then
    kill "$(cat "$state_dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$state_dir/xvfb.pid" "$state_dir/display"
  fi
  exit 0
fi

(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # Made under an English locale whatever the caller's: the prefix keeps
    # the character set of the locale it was made in for its dialog font,
    # and one made in a Japanese session shows the boxes of a later Thai,
    # Arabic or Hebrew session as empty squares.
    LC_ALL=en_US.UTF-8 wineboot -i >/dev/null 2>&1 9>&- || true
    # Xvfb has no window manager: unmanaged windows hide at once, where
    # managed ones make Wine wait for a manager each time a box closes.
    LC_ALL=en_US.UTF-8 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 9>&- || true
    wineserver -w || true
  fi
  # Display number from the build path, so that build trees do not share one.
  if [ -z "${VELL_NO_XVFB:-}" ]; then
    display=""
    [ -f "$state_dir/display" ] && display=$(cat "$state_dir/display")
    if [ -z "$display" ] || ! kill -0 "$(cat "$state_dir/xvfb.pid" 2>/dev/null || echo 0)" 2>/dev/null; then
      n=$(( 100 + $(printf '%s' "$build_dir" | cksum | cut -d' ' -f1) % 800 ))
      while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 9>&- &
      echo $! > "$state_dir/xvfb.pid"
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      echo ":$n" > "$state_dir/display"
    fi
  fi
  wineserver -p >/dev/null 2>&1 9>&- || true
) 9>"$state_dir/lock"

if [ -z "${VELL_NO_XVFB:-}" ]; then
  export DISPLAY=$(cat "$state_dir/display")
fi
# Wine starts long-lived helper processes (services, the desktop window)
# that inherit the output descriptors; a caller reading a pipe would wait
# for them. So the program's output goes through files.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
set +e
wine "$@" >"$out/stdout" 2>"$out/stderr" </dev/null
rc=$?
set -e
cat "$out/stdout"
cat "$out/stderr" >&2
exit $rc
