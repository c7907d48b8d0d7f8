#!/usr/bin/env bash
# Prints what loader.exe is made of: the bytes of the input sections in its
# GNU ld map (uninitialised and debug data left out), summed by origin,
# largest first, with the share that is code and the share that is unwind
# data (.eh_frame, which GNU ld keeps for every function it links).
# With --members, also the largest archive members and object files.
#
#   scripts/size-report.sh [--members] [MAP]
#
# MAP defaults to the map that the win32 preset writes beside loader.exe
# (built first when missing).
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

awk -v members="$members" '
  function hex(s,   v, i) {
    s = tolower(substr(s, 3))
    v = 0
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return v
  }
  function origin_of(file,   archive, member) {
    if (file == "*fill*") return "alignment padding"
    # The linker'"'"'s own input: base relocations, data statements.
    if (file == "dll stuff") return "made by the linker (base relocations)"
    member = file; archive = ""
    if (match(file, /\([^()]*\)$/)) {
      member = substr(file, RSTART + 1, RLENGTH - 2)
      archive = substr(file, 1, RSTART - 1); sub(/.*\//, "", archive)
    } else sub(/.*\//, "", member)
    if (member == "cp-demangle.o") return "the demangler (cp-demangle.o)"
    # Import libraries: a head, a tail and one member per imported function.
    if (member ~ /^lib[a-z0-9_]+(s[0-9]+|[ht])\.o$/ || member ~ /^lib[a-z0-9_]+_def(s[0-9]+|[ht])\.o$/)
      return "import tables (system DLLs)"
    if (archive == "libstdc++.a") return "libstdc++"
    if (archive == "libgcc.a" || archive == "libgcc_eh.a") return "libgcc (unwinder, arithmetic helpers)"
    if (archive ~ /^lib(mingw32|mingwex|msvcrt|moldname)\.a$/ || member ~ /^crt.*\.o$/) return "mingw CRT and gcc start-up"
    if (archive ~ /^lib(win)?pthread\.a$/) return "winpthread"
    if (archive == "libvell_lzmadec.a") return "LZMA decoder"
    if (archive == "liblzma.a") return "liblzma"
    if (archive ~ /^libvell_/ || member ~ /\.(obj|res)$/) return "project code"
    return "other (" file ")"
  }
  function add(file, size,   o, m) {
    if (out == ".bss" || out ~ /^\.z?debug/ || out ~ /^\.stab/ || out == "/DISCARD/") return
    if (input ~ /^\.bss/ || input == "COMMON") return
    o = origin_of(file)
    total[o] += size
    if (out == ".text") code[o] += size
    else if (out == ".eh_frame") unwind[o] += size
    m = file; sub(/.*\//, "", m)
    by_member[m " [" o "]"] += size
    sum += size; sum_code += out == ".text" ? size : 0; sum_unwind += out == ".eh_frame" ? size : 0
  }
  /^Linker script and memory map/ { started = 1; next }
  !started { next }
  # An output section: its name in column 1.
  /^[^ ]/ { if ($1 != "LOAD" && $1 !~ /^OUTPUT/) out = $1; pending = ""; next }
  # Data the linker script writes itself (list ends of constructors, ...).
  /^ +0x[0-9a-f]+ +0x[0-9a-f]+ +(BYTE|SHORT|LONG|QUAD) / { input = ""; pending = ""; add("dll stuff", hex($2)); next }
  # An input section whose name is too long for its column: address, size
  # and file follow on the next line.
  pending != "" && match($0, /^ +0x[0-9a-f]+ +0x[0-9a-f]+ +/) {
    input = pending; pending = ""
    add(substr($0, RLENGTH + 1), hex($2))
    next
  }
  /^ [^ *]/ || /^ \*fill\*/ {
    pending = ""
    if (NF == 1) { pending = $1; next }
    if (match($0, /^ +[^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ */)) {
      input = $1
      file = substr($0, RLENGTH + 1)
      add(input == "*fill*" ? "*fill*" : file, hex($3))
    }
    next
  }
  { pending = "" }
  END {
    printf "| origin | bytes | code (.text) | unwind data (.eh_frame) |\n|---|---|---|---|\n"
    cmd = "sort -t\"|\" -k3,3nr"
    for (o in total) printf "| %s | %d | %d | %d |\n", o, total[o], code[o], unwind[o] | cmd
    close(cmd)
    printf "| all input sections | %d | %d | %d |\n", sum, sum_code, sum_unwind
    if (members) {
      print ""
      cmd = "sort -k1,1nr | head -n 40"
      for (m in by_member) printf "%8d  %s\n", by_member[m], m | cmd
      close(cmd)
    }
  }
' "$map"
exe=$(dirname "$map")/loader.exe
if [ -f "$exe" ]; then
  # The rest is made by the linker: headers and the alignment of sections.
  echo "loader.exe: $(stat -c %s "$exe") bytes"
fi
