#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need, when missing.
# Quick when all is there; prints the apt-get command and stops when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libboost-dev
  libsdl2-dev libx11-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libvorbis-dev libmpg123-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  xvfb x11-apps xauth
  # The benchmark of the real program on Xvfb clicks through the X test extension.
  libxtst-dev
  # A window manager that gives the focus on a click: the test of the click that brings the
  # game's window back to the front starts it on its own Xvfb.
  openbox
  # The system's message box on X11 draws with X core fonts; the game asks in its own window
  # when it cannot.
  xfonts-base
  clang libclang-rt-14-dev lld
  # The stacks of a test program that ran past its time limit (tests/time_limit.sh).
  gdb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing. Install them as root, then run this again:" >&2
  echo "  apt-get update && $cmd" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
