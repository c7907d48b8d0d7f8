#!/usr/bin/env bash
# Checks that a font covers each shipped language, so that Wine can draw
# its boxes: usage script_fonts_test.sh LANGUAGES_DIR. fontconfig is asked
# by the language's name; a script without a font fails with its
# languages named (scripts/setup.sh installs the fonts).
set -euo pipefail
dir=${1:?usage: script_fonts_test.sh LANGUAGES_DIR}

missing=()
count=0
for file in "$dir"/*.txt; do
  name=$(sed -n 's/^[[:blank:]]*Name[[:blank:]]*=//p' "$file" | tr -d '\r' | tr 'A-Z' 'a-z')
  [ -n "$name" ] || { echo "no Name in $file" >&2; exit 1; }
  # fontconfig's own names where they differ: it reads sr as Serbian in
  # Cyrillic, and sh is the Latin alphabet of the same language.
  case $name in
    sr-latn) lang=sh ;;
    *) lang=$name ;;
  esac
  count=$((count + 1))
  if [ -z "$(fc-list ":lang=$lang" family)" ]; then
    note=$(basename "$file")
    [ "$lang" = "$name" ] || note="$note, fontconfig's $lang"
    missing+=("$name ($note)")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  (IFS=,; echo "no font installed for:${missing[*]/#/ }" >&2)
  echo "run scripts/setup.sh, which installs a font for every shipped script" >&2
  exit 1
fi
echo "a font for each of the $count shipped languages"
