#!/bin/bash
# Regenerates every binary file of the demo game in assets/: pictures, bitmap-font pages and
# descriptions, cursors (.png, .cur, .ani), sounds and music (.ogg) and videos (.ogv).
# The generated files are committed, so playing the demo needs none of this; run it after
# changing a generator. Needs python3-pil, sox, vorbis-tools and ffmpeg (libtheora).
# The XML files of the demo (object files, settings) are written by hand and not touched here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Pillow comes from Debian's python3-pil: use the system interpreter, not another one on PATH.
py=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
"$py" "$here/make_demo_pictures.py"
"$py" "$here/make_demo_fonts.py"
"$py" "$here/make_demo_cursors.py" >/dev/null
"$here/make_demo_sounds.sh"
"$here/make_demo_videos.sh"
"$py" "$here/check_demo_content.py"
echo "demo assets regenerated"
