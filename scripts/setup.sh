#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian machine: the
# cross compiler, Wine, a display for message boxes, and liblzma built for
# Windows. Idempotent and quiet when everything is already there.
set -euo pipefail

DEPS_DIR=${VELL_DEPS_DIR:-/var/cache/vell-deps}
LZMA_PREFIX="$DEPS_DIR/lzma-i686-w64-mingw32"
LZMADEC_DIR="$DEPS_DIR/7zip"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 wine64
  xvfb xdotool x11-utils locales
  liblzma-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev osslsigncode openssl file
  scdoc lintian man-db zip unzip jq
  # Fonts for the shipped languages' scripts, each with Latin: Latin, Greek
  # and Cyrillic; Japanese; Chinese, simplified and traditional; Korean;
  # Thai; Arabic and Persian; Hebrew.
  fonts-dejavu-core fonts-ipafont-gothic fonts-wqy-zenhei fonts-nanum
  fonts-tlwg-loma fonts-kacst culmus
)
# The fuzzers (scripts/fuzz.sh) need clang, and LLVM for the coverage report.
if [ "${1:-}" = --fuzz ]; then packages+=(clang llvm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Locales for the tests under Wine, which takes a process's ANSI code page
# and user-interface language from LC_ALL: Japanese (932), Russian (1251),
# Simplified Chinese (936), English (1252), Arabic (1256), Hebrew (1255),
# Thai (874) and Vietnamese (1258); and Hindi, which has no ANSI code page of
# its own: with LC_CTYPE=hi_IN.UTF-8 the system code page is UTF-8 (65001).
generate=no
for loc in ja_JP en_US ru_RU zh_CN ar_SA he_IL th_TH vi_VN hi_IN; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf8$"; then
    as_root sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    generate=yes
  fi
done
[ $generate = no ] || as_root locale-gen >/dev/null

# Source packages come from the archive this machine already uses: add a
# deb-src entry for its first binary source, in either of apt's two
# formats, when there is none. No address of our own.
ensure_deb_src() {
  local src_list=/etc/apt/sources.list.d/vell-deb-src.sources uri suite
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return
  fi
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$uri" ]; then
    read -r uri suite < <(awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1); exit }' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true) || true
  fi
  if [ -z "$uri" ] || [ -z "$suite" ]; then
    echo "setup: no Debian package archive found in /etc/apt/sources.list or /etc/apt/sources.list.d;" >&2
    echo "setup: add the archive this machine should use, then run setup again" >&2
    exit 1
  fi
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$suite" | as_root tee "$src_list" >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# Unpacks the upstream tarball of Debian source package $1 into $2 (made
# fresh), as it comes: nothing in it is edited.
unpack_source() {
  local package=$1 dest=$2 work orig
  ensure_deb_src
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 || apt-get source -qq --download-only "$package")
  orig=$(ls "$work/${package}"_*.orig.tar.* | head -n 1)
  rm -rf "$dest.part"
  mkdir -p "$dest.part"
  tar -xf "$orig" -C "$dest.part" --strip-components=1
  rm -rf "$dest"
  mv "$dest.part" "$dest"
  rm -rf "$work"
}

# The LZMA1 decoder of the loader: the format's public-domain reference
# decoder, compiled from its unpacked sources by CMake.
if [ ! -f "$LZMADEC_DIR/C/LzmaDec.c" ]; then
  echo "setup: unpacking the LZMA decoder sources into $LZMADEC_DIR"
  unpack_source 7zip "$LZMADEC_DIR"
fi

# liblzma for Windows: not packaged, so build it from Debian's own source
# package with only the LZMA1 coders.
if [ ! -f "$LZMA_PREFIX/lib/liblzma.a" ]; then
  echo "setup: building liblzma for i686-w64-mingw32 into $LZMA_PREFIX"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  unpack_source xz-utils "$work/src"
  (
    cd "$work/src"
    ./configure -q --host=i686-w64-mingw32 --prefix="$LZMA_PREFIX" \
      --disable-shared --enable-static \
      --enable-encoders=lzma1 --enable-decoders=lzma1 \
      --disable-match-finders --enable-match-finders=hc3,hc4,bt2,bt3,bt4 \
      --disable-checks --enable-checks=crc32 \
      --enable-threads=no --disable-xz --disable-xzdec --disable-lzmadec \
      --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc \
      --disable-nls --disable-rpath CC=i686-w64-mingw32-gcc-posix >/dev/null
    make -s -j"$(nproc)" -C src/liblzma >/dev/null
    make -s -C src/liblzma install >/dev/null
  )
  as_root mkdir -p "$DEPS_DIR"
fi

echo "setup: ready (liblzma for Windows in $LZMA_PREFIX, LZMA decoder sources in $LZMADEC_DIR)"
