#!/bin/bash
# Makes the demo's Ogg Theora clips with ffmpeg's libtheora encoder (yuv420p, no sound):
#   branding/intro.ogv            the splash screen's video item
#   locations/lab/screen.ogv      the lab monitor's colour clip (loops)
#   locations/lab/screen_alpha.ogv  its alpha partner: same size and frame count; the grey level
#                                 is the opacity (black transparent, white opaque)
set -euo pipefail
assets="$(cd "$(dirname "$0")/.." && pwd)/assets"
mkdir -p "$assets/branding" "$assets/locations/lab"
enc=(-c:v libtheora -q:v 5 -pix_fmt yuv420p -an -map_metadata -1 -fflags +bitexact
     -flags:v +bitexact -y -loglevel error)

ffmpeg -f lavfi -i "gradients=s=320x240:rate=15:c0=0x302050:c1=0xf0a040:c2=0x40a0c0:speed=0.03:type=circular:seed=7" -t 2.4 \
  "${enc[@]}" "$assets/branding/intro.ogv"

# a slowly moving colour plasma
ffmpeg -f lavfi -i "color=c=black:s=192x144:r=15:d=4,format=yuv420p,geq=\
lum='128+60*sin(X/14+T*2)+40*sin(Y/11-T*3)':\
cb='128+80*sin(X/23+T)':cr='128+80*cos(Y/19+T*1.5)'" \
  "${enc[@]}" "$assets/locations/lab/screen.ogv"

# the picture shows through an oval whose rim flickers like an old tube
ffmpeg -f lavfi -i "color=c=black:s=192x144:r=15:d=4,format=yuv420p,geq=\
lum='if(lt(pow((X-96)/92,2)+pow((Y-72)/68,2),1),200+30*sin(Y/2+T*20),16)':cb=128:cr=128" \
  "${enc[@]}" "$assets/locations/lab/screen_alpha.ogv"
echo "videos written"
