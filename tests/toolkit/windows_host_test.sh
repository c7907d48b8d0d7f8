#!/usr/bin/env bash
# vellpack.exe for Windows hosts, as an author unpacks it from the .zip made
# by scripts/package.sh, run under Wine: into a folder whose name the ANSI
# code page cannot hold, with inputs and an output named likewise
# (LC_ALL=en_US.UTF-8: Wine's ANSI code page is 1252, which has neither
# Greek nor Cyrillic). From the same inputs it builds the same bytes as the
# installed Linux vellpack, inspect prints the same reports, and languages
# the same list; bad inputs and outputs are refused with the Linux messages
# and exit statuses; paths longer than MAX_PATH work; Ctrl-C during a build
# leaves no temporary file and the old output and depfile as they were.
# Usage: windows_host_test.sh PREFIX WORK WIN32_BUILD_DIR   (run by toolkit_test.sh,
# with WORK inside the Windows build tree, whose Wine prefix wine-run.sh uses)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$1
work=$2
win32=$3
fail() { echo "windows host test: FAILED: $*" >&2; exit 1; }
export LC_ALL=en_US.UTF-8
# From inside WORK: wine-run.sh takes the Wine prefix of the build tree
# around the current folder.
wine_run() { (cd "$work" && "$root/cmake/wine-run.sh" "$@"); }

zips=("$root"/build/package/vellpack-*-win32.zip)
[ -f "${zips[0]}" ] || fail "no vellpack-*-win32.zip in build/package: run scripts/package.sh"
rm -rf "$work"
mkdir -p "$work/программы"
(cd "$work/программы" && cmake -E tar xf "${zips[0]}")
win=$(echo "$work"/программы/vellpack-*-win32)
vellpack_exe=$win/bin/vellpack.exe

echo "-- the .zip's contents"
for f in bin/vellpack.exe share/vell/loader.exe share/doc/vellpack/README.md share/doc/vellpack/languages.md \
         lib/cmake/VellPack/VellPackConfig.cmake lib/cmake/VellPack/VellPackConfigVersion.cmake; do
  [ -f "$win/$f" ] || fail "the .zip lacks $f"
done
cmp "$win/share/vell/loader.exe" "$prefix/share/vell/loader.exe" || fail "the .zip's loader.exe is not the .deb's"
diff -r "$win/share/vell/languages" "$prefix/share/vell/languages" || fail "the .zip's languages are not the .deb's"
grep -q 'bin/vellpack.exe' "$win/lib/cmake/VellPack/VellPackConfig.cmake" || fail "the CMake package does not name vellpack.exe"
# Statically linked: only DLLs of Windows itself.
dlls=$(i686-w64-mingw32-objdump -p "$vellpack_exe" | sed -n 's/^\tDLL Name: //p')
for dll in $dlls; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
    *) fail "vellpack.exe imports $dll" ;;
  esac
done
version=$("$prefix/bin/vellpack" --version)
[ "$(wine_run "$vellpack_exe" --version)" = "$version" ] || fail "vellpack.exe --version does not say $version"

echo "-- the same setup from the same inputs"
greek=$work/Ελληνικά
mkdir -p "$greek"
cp "$win32/demo/demo_engine.exe" "$greek/engine.exe"
printf 'file data\n' >"$greek/данные.bin"
cp "$prefix/share/vell/languages/el.txt" "$greek/ελληνικά.txt"
args=(build --engine Ελληνικά/engine.exe --title "Wine Test" --language en --language Ελληνικά/ελληνικά.txt
      --language ja --file-data Ελληνικά/данные.bin --startup-prompt off)
# Both from the same folder, with the same relative names.
(cd "$work" && "$prefix/bin/vellpack" "${args[@]}" --output linux.exe >/dev/null)
wine_run "$vellpack_exe" "${args[@]}" --output установка.exe --depfile установка.d >"$work/windows-build.txt" ||
  fail "vellpack.exe build failed: $(cat "$work/windows-build.txt")"
grep -q "^wrote установка.exe: " "$work/windows-build.txt" || fail "vellpack.exe did not name its output: $(cat "$work/windows-build.txt")"
cmp "$work/linux.exe" "$work/установка.exe" || fail "vellpack.exe and vellpack built different setups"
# The depfile names what vellpack.exe read: the loader of its own
# installation, found from its own place, and the inputs as given.
depfile=$(cat "$work/установка.d")
for word in '^установка.exe:' 'программы\\vellpack-[0-9.]*-win32\\share\\vell\\loader.exe' 'Ελληνικά/engine.exe' \
            'share\\vell\\languages\\en.txt' 'Ελληνικά/ελληνικά.txt' 'share\\vell\\languages\\ja.txt' 'Ελληνικά/данные.bin'; do
  grep -q "$word" <<<"$depfile" || fail "the depfile lacks $word: $depfile"
done

echo "-- the same reports"
for json in "" --json; do
  (cd "$work" && "$prefix/bin/vellpack" inspect $json установка.exe >"linux-inspect$json.txt") ||
    fail "vellpack inspect $json rejects the setup"
  wine_run "$vellpack_exe" inspect $json установка.exe >"$work/windows-inspect$json.txt" ||
    fail "vellpack.exe inspect $json rejects the setup: $(cat "$work/windows-inspect$json.txt")"
  cmp "$work/linux-inspect$json.txt" "$work/windows-inspect$json.txt" ||
    fail "inspect $json reports differ: $(diff "$work/linux-inspect$json.txt" "$work/windows-inspect$json.txt" | head)"
done
grep -q '"file": "установка.exe"' "$work/windows-inspect--json.txt" || fail "inspect --json does not name установка.exe"

echo "-- the same languages, refusals and exit statuses"
# The languages are listed from the installed folder, whose path holds
# Cyrillic, with every language's own name.
(cd "$work" && "$prefix/bin/vellpack" languages >linux-languages.txt)
wine_run "$vellpack_exe" languages >"$work/windows-languages.txt" || fail "vellpack.exe languages failed"
cmp "$work/linux-languages.txt" "$work/windows-languages.txt" ||
  fail "the languages listed differ: $(diff "$work/linux-languages.txt" "$work/windows-languages.txt" | head)"
# Each run: the exit status, and what stderr holds (or "" for nothing at all).
expect() {
  local status=$1 message=$2 got=0
  shift 2
  wine_run "$vellpack_exe" "$@" >"$work/out.txt" 2>"$work/err.txt" || got=$?
  [ "$got" = "$status" ] || fail "vellpack.exe $* exits with $got, not $status: $(cat "$work/err.txt")"
  if [ -z "$message" ]; then
    [ ! -s "$work/err.txt" ] || fail "vellpack.exe $* wrote to stderr: $(cat "$work/err.txt")"
  else
    grep -qF -- "$message" "$work/err.txt" || fail "vellpack.exe $* does not say \"$message\": $(cat "$work/err.txt")"
  fi
}
expect 0 "" inspect -q установка.exe
[ ! -s "$work/out.txt" ] || fail "inspect -q printed a report"
expect 3 "cannot read the setup executable Ελληνικά: it is a directory, not a file" inspect Ελληνικά
expect 1 "cannot write the setup to Ελληνικά/ENGINE.EXE: it is the setup engine Ελληνικά/engine.exe; vellpack does not overwrite its inputs" \
  "${args[@]}" --output Ελληνικά/ENGINE.EXE
expect 1 "the setup engine Ελληνικά/данные.bin: not a Windows executable" \
  build --engine Ελληνικά/данные.bin --title T --language en --output x.exe
cmp "$win32/demo/demo_engine.exe" "$greek/engine.exe" || fail "a refused build changed the engine"
[ ! -e "$work/x.exe" ] || fail "a refused build wrote its output"
expect 0 "" "${args[@]}" -q --output установка.exe
[ ! -s "$work/out.txt" ] || fail "build -q printed a summary"
cmp "$work/linux.exe" "$work/установка.exe" || fail "vellpack.exe -q built another setup"

echo "-- long paths, and a manifest that allows them"
grep -qa '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
  "$vellpack_exe" || fail "vellpack.exe carries no long-path-aware manifest"
deep=$greek/$(printf 'd%.0s' {1..100})/$(printf 'e%.0s' {1..100})/$(printf 'f%.0s' {1..60})
mkdir -p "$deep"
deep_windows="Z:${deep//\//\\}"
[ ${#deep_windows} -ge 260 ] || fail "the long path is only ${#deep_windows} characters"
cp "$greek/данные.bin" "$deep/данные.bin"
expect 0 "" "${args[@]}" -q --file-data "$deep_windows\\данные.bin" --output "$deep_windows\\установка.exe" \
  --depfile "$deep_windows\\установка.d"
cmp "$work/linux.exe" "$deep/установка.exe" || fail "vellpack.exe built another setup in a long path"
grep -qF 'данные.bin' "$deep/установка.d" || fail "the depfile in a long path lacks the file data"

echo "-- Ctrl-C while the output is written"
# A large file data keeps the temporary file in place long enough for the
# signal, which Wine turns into the console's Ctrl-C. Wine directly (not
# wine-run.sh) so that the signal reaches the program; the prefix is the
# one wine-run.sh has set up by now.
truncate -s 300M "$work/large.bin"
printf 'old setup\n' >"$greek/прерванная.exe"
printf 'old depfile\n' >"$greek/прерванная.d"
(cd "$work" && WINEPREFIX=${VELL_WINEPREFIX:-$win32/wineprefix} WINEDEBUG=-all \
  exec wine "$vellpack_exe" "${args[@]}" --file-data large.bin --output Ελληνικά/прерванная.exe \
  --depfile Ελληνικά/прерванная.d >"$work/ctrl-c.txt" 2>&1) &
pid=$!
temp=""
for _ in $(seq 1200); do
  temp=$(find "$greek" -name 'прерванная.exe.*.tmp' | head -n 1)
  [ -z "$temp" ] && kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$temp" ] || { kill "$pid" 2>/dev/null || true; fail "no temporary output appeared: $(cat "$work/ctrl-c.txt")"; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" != 0 ] || fail "vellpack.exe ended with 0 after Ctrl-C: $(cat "$work/ctrl-c.txt")"
[ ! -e "$temp" ] || fail "Ctrl-C left the temporary file $temp"
left=$(find "$greek" -maxdepth 1 -name 'прерванная.*.tmp')
[ -z "$left" ] || fail "Ctrl-C left the temporary files $left"
[ "$(cat "$greek/прерванная.exe")" = "old setup" ] || fail "Ctrl-C changed the old output"
[ "$(cat "$greek/прерванная.d")" = "old depfile" ] || fail "Ctrl-C changed the old depfile"
rm -f "$work/large.bin"
echo "windows host test: vellpack.exe built the same setup and reports as vellpack, with names outside the ANSI code page"
