#!/usr/bin/env bash
# The toolkit's .deb as Debian and a user at a shell see it: lintian finds
# no error in it, its manual page renders without warnings, its bash
# completion completes from the installed files, and no binary in it names
# a path of the machine that built it.
# Usage: package_test.sh DEB ROOT VERSION, where ROOT holds the unpacked
# .deb (tests/toolkit/toolkit_test.sh calls it). VELL_WIN32_BUILD_DIR as
# for scripts/package.sh.
set -euo pipefail
deb=$1 root=$2 version=$3
cd "$(dirname "$0")/.."
source_dir=$PWD
win32=$(realpath -m "${VELL_WIN32_BUILD_DIR:-build/win32}")
fail() { echo "package test: FAILED: $*" >&2; exit 1; }

page=$root/usr/share/man/man1/vellpack.1.gz
completion=$root/usr/share/bash-completion/completions/vellpack
docs=$root/usr/share/doc/vellpack
for f in "$page" "$completion" "$docs/copyright" "$docs/changelog.gz" "$docs/engine-protocol.md"; do
  [ -f "$f" ] || fail "the package lacks ${f#"$root"}"
done
head=$(zcat "$docs/changelog.gz" | head -n 1)
[[ $head == "vellpack ($version) "* ]] || fail "the changelog's latest entry is not $version: $head"

# The default maintainer names the project without an address, which a
# Debian contact field requires: whoever packages the toolkit sets
# VELL_PACKAGE_MAINTAINER. Every other error fails.
suppress=()
maintainer=$(dpkg-deb -f "$deb" Maintainer)
if [[ $maintainer != *"<"*">" ]]; then
  suppress=(--suppress-tags malformed-contact)
  echo "lintian: the maintainer \"$maintainer\" has no address (set VELL_PACKAGE_MAINTAINER): malformed-contact not counted"
fi
lintian_out=$(lintian --fail-on error "${suppress[@]}" "$deb" 2>&1) || fail "lintian: $lintian_out"
warnings=$(printf '%s\n' "$lintian_out" | grep -c '^W:' || true)
echo "lintian: no errors, $warnings warnings"
printf '%s\n' "$lintian_out" | grep '^W:' || true

man_warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot render the manual page"
[ -z "$man_warnings" ] || fail "man warns about the manual page: $man_warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for text in "vellpack build --engine FILE" "vellpack inspect [--json] [--quiet|--verbose] [--] FILE" "EXIT STATUS" "vellpack $version"; do
  grep -qF -- "$text" <<<"$rendered" || fail "the manual page lacks \"$text\""
done

# The completion, as bash calls it, in an empty folder. Its languages come
# from the vellpack named on the command line, here the one in $root.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/empty"
ln -s "$root/usr/bin/vellpack" "$scratch/bin/vellpack"
touch "$scratch/setup.exe" "$scratch/setup.bin"
completions() {
  (cd "$scratch/empty" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _vellpack; printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | tr '\n' ' ' | sed 's/ $//')
}
[ "$(bash -c 'source "$1"; complete -p vellpack' completion "$completion")" = "complete -F _vellpack vellpack" ] ||
  fail "the completion does not register itself for vellpack"
languages=$(for f in "$root"/usr/share/vell/languages/*.txt; do f=${f##*/}; echo "${f%.txt}"; done | tr '\n' ' ' | sed 's/ $//')
check() {
  local expected=$1 got
  shift
  got=$(PATH=$scratch/bin:$PATH completions "$@")
  [ "$got" = "$expected" ] || fail "completing [$*] gives [$got], not [$expected]"
}
check "build inspect languages --help --version" vellpack ""
check "inspect" vellpack i
check "$languages" "$root/usr/bin/vellpack" build --language ""
check "$languages" vellpack build --title T --language ""
check "pl pt-br pt-pt" vellpack build --language p
check "ui locale none" vellpack build --lang-detect ""
check "1250 1251 1252 1253 1254 1255 1256 1257 1258" vellpack build --title-code-page = 125
check "on off" vellpack build --startup-prompt o
check "--language --lang-detect" vellpack build --title T --lang
check "$scratch/setup.bin $scratch/setup.exe" vellpack build --engine "$scratch/setup"
check "--depfile" vellpack build --dep
check "--warnings-as-errors" vellpack build --warn
check "@$scratch/setup.bin @$scratch/setup.exe" vellpack build "@$scratch/setup"
check "$scratch/setup.bin $scratch/setup.exe" vellpack build --depfile "$scratch/setup"
check "--json" vellpack inspect --j
check "$scratch/setup.exe" vellpack inspect --json "$scratch/setup.e"

# Nothing that ships names the source or build tree of this machine.
for f in "$root/usr/bin/vellpack" "$root/usr/share/vell/loader.exe"; do
  if strings -a "$f" | grep -F "$source_dir"; then fail "${f#"$root"} names the build machine's $source_dir"; fi
done
# The copyright file says that no part of liblzma is in the package.
if grep -q 'liblzma\.a' "$win32/loader/loader.map"; then
  fail "loader.exe links liblzma: packaging/copyright must cover it"
fi
echo "package test: lintian, the manual page, the completion and the binaries' paths are as they should be"
