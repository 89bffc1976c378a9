#!/bin/sh
# Installs the Debian packages that the build ("build"), the tests ("test")
# or the fuzz entry points ("fuzz") need, but only those that are missing. Runs apt-get as root, or via sudo.
set -e
what=${1:-build}

# lld links the large test programs several times faster than the default
# linker. OpenGL: the headers and library (libgl-dev), and Mesa's software renderer
# (libgl1-mesa-dri), which draws the viewer's windows under Xvfb.
build_pkgs="cmake ninja-build g++ ccache lld libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev libexpat1-dev libnewmat10-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev libx11-dev"
# The exchange tests read real files in place from Debian packages and check
# our IGES output with an independent reader (DRAW); poppler-utils reads back
# the pages the programs print to PDF (pdfinfo: size and count, pdftoppm: a
# page as a picture, pdftotext: the words and their places).
test_pkgs="xvfb xauth locales fonts-dejavu-core
  occt-draw libocct-draw-dev libtbb-dev libpetsc3.18-dev-examples freecad-common
  admesh assimp-testmodels openscad-testing-data netgen-doc poppler-utils"
# The fuzz entry points need clang and its runtimes (libFuzzer, the
# sanitizers); the real files of the tests serve as seeds when present.
fuzz_pkgs="clang libclang-rt-dev"
# The viewer's benchmark: f3d renders the same mesh for comparison; bc and
# time measure.
bench_pkgs="xvfb xauth f3d bc time"

case "$what" in
  build) pkgs=$build_pkgs ;;
  test)  pkgs=$test_pkgs ;;
  fuzz)  pkgs=$fuzz_pkgs ;;
  bench) pkgs=$bench_pkgs ;;
  *) echo "usage: $0 build|test|fuzz|bench" >&2; exit 2 ;;
esac

missing=""
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

# The number-format tests run once under a German locale.
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
exit 0
