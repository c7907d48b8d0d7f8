#!/usr/bin/env bash
# Fuzzes every target (fuzz/*_fuzz.cpp) for SECONDS each (default 60),
# one after another, and prints a table of executions, coverage and
# findings. Each target's corpus grows in $VELL_FUZZ_DIR/corpus/NAME
# (default /var/tmp/vell-fuzz), starting from its checked-in seeds, which
# stay as they are; crashing inputs land in $VELL_FUZZ_DIR/findings/NAME.
# A target's fuzz/NAME.options sets max_len. Exits 1 when any target
# found something.
#
# scripts/fuzz.sh --coverage replays the seeds and the grown corpora once
# with a coverage build and prints the line coverage of the code they
# reach (the fuzz targets and tests themselves left out).
set -euo pipefail
cd "$(dirname "$0")/.."

work=${VELL_FUZZ_DIR:-/var/tmp/vell-fuzz}
bash scripts/setup.sh --fuzz >/dev/null

if [ "${1:-}" = --coverage ]; then
  build=build/fuzz-coverage
  flags="-fprofile-instr-generate -fcoverage-mapping"
  cmake --preset fuzz -B "$build" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$build" >/dev/null
  rm -rf "$work/coverage"
  mkdir -p "$work/coverage"
  objects=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    mkdir -p "$work/corpus/$name"
    LLVM_PROFILE_FILE="$work/coverage/$name.profraw" "$build/$name" -runs=0 \
      "$work/corpus/$name" "fuzz/corpus/$name" >"$work/coverage/$name.log" 2>&1
    objects+=(-object "$build/$name")
  done
  llvm-profdata merge -sparse "$work"/coverage/*.profraw -o "$work/coverage/all.profdata"
  llvm-cov report -instr-profile="$work/coverage/all.profdata" "${objects[@]:1}" \
    -ignore-filename-regex='(^/usr/|/fuzz/|/tests/|_test\.cpp$)'
  exit 0
fi

seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

rows=()
status=0
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  corpus="$work/corpus/$name"
  findings="$work/findings/$name"
  mkdir -p "$corpus" "$findings"
  max_len=$(sed -n 's/^max_len *= *//p' "fuzz/$name.options" 2>/dev/null || true)
  log="$work/$name.log"
  stamp="$work/$name.start"
  touch "$stamp"
  echo "== $name: ${seconds}s, max_len ${max_len:-default}" >&2
  set +e
  "build/fuzz/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    ${max_len:+-max_len=$max_len} -artifact_prefix="$findings/" \
    "$corpus" "fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$findings" -type f -newer "$stamp" | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    echo "   finding: see $log and $findings" >&2
  fi
  rows+=("$(printf '%-22s %12s %8s %8s %9s %9s' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    "$(find "$corpus" -type f | wc -l)" "$found")")
done

printf '%-22s %12s %8s %8s %9s %9s\n' target executions edges features corpus findings
printf '%s\n' "${rows[@]}"
exit $status
