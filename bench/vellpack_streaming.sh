#!/usr/bin/env bash
# Time and peak memory of `vellpack build` and `vellpack inspect` on a setup
# whose file data is a large sparse file. Not a test: it prints figures.
#   bench/vellpack_streaming.sh [MEBIBYTES]     (default 1600)
# VELLPACK (default build/package/toolkit/command/vellpack, a release build) and LOADER
# (default build/win32/loader/loader.exe) choose the programs; the loader is
# also the setup engine. The work files go to VELL_BENCH_DIR (default a new
# folder under /var/tmp), removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1600}
vellpack=$(realpath "${VELLPACK:-build/package/toolkit/command/vellpack}")
loader=$(realpath "${LOADER:-build/win32/loader/loader.exe}")
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
work=${VELL_BENCH_DIR:-$(mktemp -d /var/tmp/vellpack-bench.XXXXXX)}
trap 'rm -rf "$work"' EXIT

truncate -s "${mib}M" "$work/data.bin"

# Runs the command under GNU time; prints "LABEL: S s, peak N MiB, exit E".
measure() {
  local label=$1
  shift
  local status=0
  /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  local seconds peak
  seconds=$(sed -n 's/^\s*Elapsed (wall clock) time.*: //p' "$work/time.txt")
  peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-8s %s wall, peak %d MiB (%s KiB), exit %d\n' "$label" "$seconds" $((peak / 1024)) "$peak" "$status"
  [ "$status" = 0 ] || { cat "$work/err.txt" >&2; return 1; }
}

echo "vellpack $("$vellpack" --version | cut -d' ' -f2): $mib MiB of file data (sparse input)"
measure build "$vellpack" build --loader "$loader" --engine "$loader" --title "Streaming Bench" \
  --language toolkit/texts/languages/en.txt --file-data "$work/data.bin" --output "$work/setup.exe"
echo "         setup: $(stat -c %s "$work/setup.exe") bytes"
measure inspect "$vellpack" inspect "$work/setup.exe"
