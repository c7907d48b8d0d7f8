#!/usr/bin/env bash
# Prints what loader.exe is made of: the bytes of its linker map's input
# sections (uninitialised and debug data left out), summed by origin, largest first.
# With --members, also the largest archive members and object files.
#
#   scripts/size-report.sh [--members] [MAP]
#
# MAP defaults to the map that the win32 preset writes beside loader.exe
# (built first when missing). ld.lld's map names archive members without
# their archive, so the members of every archive that can take part in the
# link are listed first to tell the origins apart.
set -euo pipefail
cd "$(dirname "$0")/.."

members=0
if [ "${1:-}" = --members ]; then members=1; shift; fi
map=${1:-build/win32/loader/loader.map}
if [ ! -f "$map" ]; then
  [ $# -gt 0 ] && { echo "size-report: no map file $map" >&2; exit 2; }
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target loader >/dev/null
fi

cxx=i686-w64-mingw32-g++-win32
index=$(mktemp)
trap 'rm -f "$index"' EXIT
# "member<TAB>origin" for the run-time archives and the build tree's own.
origin_of_archive() {
  case $(basename "$1") in
    libstdc++.a) echo "libstdc++ (without the demangler)" ;;
    libgcc.a|libgcc_eh.a) echo "libgcc (unwinder, arithmetic helpers)" ;;
    libmingw32.a|libmingwex.a|libmsvcrt.a|libmoldname.a) echo "mingw CRT" ;;
    libwinpthread.a|libpthread.a) echo "winpthread" ;;
    liblzma.a) echo "liblzma" ;;
    libvell_*) echo "project code" ;;
    *) basename "$1" .a ;;
  esac
}
{
  for lib in libstdc++.a libgcc.a libgcc_eh.a libmingw32.a libmingwex.a libmsvcrt.a libmoldname.a libwinpthread.a; do
    path=$($cxx -print-file-name=$lib)
    [ -f "$path" ] && echo "$path"
  done
  # The build tree that wrote the map: its libraries, and the archives
  # named by absolute path on its link lines (prebuilt libraries).
  build=$(cd "$(dirname "$map")" && pwd)
  while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
  if [ "$build" != / ]; then
    find "$build" -name '*.a' || true
    grep -rhoE '/[^ ]+\.a' --include=build.ninja "$build" | sort -u || true
  fi
} | while read -r archive; do
  [ -f "$archive" ] || continue
  origin=$(origin_of_archive "$archive")
  i686-w64-mingw32-ar t "$archive" 2>/dev/null | sed "s|\$|	$origin|"
done >"$index"

awk -F'\t' -v members="$members" '
  function hex(s,   v, i) {
    v = 0
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
    return v
  }
  FNR == NR { origin[$1] = $2; next }
  FNR == 1 { next }
  {
    # Output sections start in column 25, input sections in column 33.
    if (substr($0, 25, 1) != " ") { out = substr($0, 25); sub(/ .*/, "", out); next }
    if (substr($0, 33, 1) == " ") next
    # Neither debug nor uninitialised data take room in the stripped file
    # (lld puts the latter at the end of .data, beyond its file part).
    input = substr($0, 33)
    if (out == ".bss" || out ~ /^\.debug/ || input ~ /:\(\.bss[^()]*\)$/) next
    size = hex(substr($0, 10, 8))
    file = input; sub(/:\([^()]*\)$/, "", file)
    name = file; sub(/.*\//, "", name)
    if (name == "cp-demangle.o") o = "the demangler (cp-demangle.o)"
    else if (name in origin) o = origin[name]
    else if (name ~ /^crt.*\.o$/) o = "mingw CRT"
    else if (name ~ /^lib[a-z0-9_]+(s[0-9]+|[ht])\.o$/) o = "import tables (system DLLs)"
    else if (name ~ /\.(obj|res)$/) o = "project code"
    else o = "other (" name ")"
    by_origin[o] += size
    by_member[name " [" o "]"] += size
    total += size
  }
  END {
    printf "| origin | bytes |\n|---|---|\n"
    cmd = "sort -t\"|\" -k3,3nr"
    for (o in by_origin) printf "| %s | %d |\n", o, by_origin[o] | cmd
    close(cmd)
    printf "| all sections | %d |\n", total
    if (members) {
      print ""
      cmd = "sort -k1,1nr | head -n 40"
      for (m in by_member) printf "%8d  %s\n", by_member[m], m | cmd
      close(cmd)
    }
  }
' "$index" "$map"
exe=$(dirname "$map")/loader.exe
if [ -f "$exe" ]; then
  # The rest is made by the linker: headers, base relocations, alignment.
  echo "loader.exe: $(stat -c %s "$exe") bytes"
fi
