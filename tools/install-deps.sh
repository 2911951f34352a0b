#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev zlib1g-dev libjpeg62-turbo-dev
  clang libclang-rt-14-dev valgrind python3
  # Black-box references and fixture makers used by tests.
  qpdf poppler-utils mupdf-tools jbig2dec libtiff-tools libjpeg-turbo-progs
  # Raster references and golden images: cairo fills the same paths, libpng reads and writes PNGs.
  libcairo2-dev libpng-dev
  # Colour: the reference colour engine (tests and benchmarks only) and real ICC profiles.
  liblcms2-dev liblcms2-utils icc-profiles-free colord-data
  # Ghostscript's ICC profiles (data only): CMYK printer profiles over XYZ with 16-bit tables
  # whose matrix lifts the white past 1.0, which the other packages have none of.
  libgs-common
  # Font references: the URW base 35 fonts, FreeType for outlines and renderings, fontTools for
  # the CFF data generator and inspection.
  fonts-urw-base35 libfreetype-dev python3-fonttools
  # The platform text service and the window system's screenshots, with the faces they use.
  libfontconfig-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
  # The multiple-master font generator reads woff2 (it also needs npm, run by hand only).
  python3-brotli
  # The CMap text that the built-in packed CMaps are made from, and the tests' reference.
  poppler-data
  # Page renders are scored against the reference renderer's pictures.
  python3-numpy python3-pil
  # The platform fonts of CJK text: a gothic and mincho pair for Japanese (WenQuanYi Micro Hei
  # above covers every collection).
  fonts-ipaexfont-gothic fonts-ipaexfont-mincho
  # The program's desktop window; the checks of the desktop under a virtual X server (keys,
  # wheel, screenshots and the window's icon), of the menu entry, and of help opening in the
  # browser; a window manager in that server, which frames, places and fills windows as a
  # user's desktop does.
  libsdl2-dev xvfb xdotool x11-utils imagemagick desktop-file-utils xdg-utils openbox
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
