#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or plays with.
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  # the fuzz build (make fuzz): clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # platform: window, GL, images, TrueType text; Xlib for a display that goes away
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libepoxy-dev libx11-dev
  # sound
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  # video
  libtheora-dev
  # content formats and scripting
  libtinyxml-dev liblua5.4-dev
  # the free TrueType font the demo ships
  fonts-dejavu-core
  # end-to-end tests: a real window under Xvfb (software GL from Mesa), real input,
  # screenshots read from the server (screen_probe, through Xlib), the windows' stacking
  # (x11-utils: xwininfo, and xmessage as another program's window); the test scripts and the
  # content check are Python (standard library only)
  xvfb xdotool imagemagick x11-utils libgl1-mesa-dri python3
)
# Only for regenerating the demo content (tools/): `scripts/install-deps.sh --tools`.
TOOL_PACKAGES=(python3-pil vorbis-tools sox ffmpeg)
if [ "${1:-}" = "--tools" ]; then PACKAGES+=("${TOOL_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  # dpkg -s alone also answers for a package removed but not purged: read its status.
  if ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then missing+=("$p"); fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
