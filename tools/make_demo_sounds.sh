#!/bin/bash
# Synthesises the demo's sounds and music with sox and encodes them as Ogg Vorbis (oggenc):
# short effects in assets/sounds/, two music tracks in assets/music/ (and their first seconds
# as MP3 in assets/extras/music/ for the soundtrack extra, through ffmpeg). Mono, 22050 Hz, low
# quality settings: the demo stays small.
set -euo pipefail
assets="$(cd "$(dirname "$0")/.." && pwd)/assets"
mkdir -p "$assets/sounds" "$assets/music"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sx() { sox -R -q -n -r 22050 -c 1 -b 16 "$@"; }
enc() { # enc wav out.ogg quality
  oggenc -Q -q "$3" --serial 20261212 -o "$2" "$1"
}

# effects: name, then the sox synthesis
sx "$tmp/click.wav" synth 0.05 sine 1800 fade 0 0.05 0.04 vol 0.6
sx "$tmp/pickup.wav" synth 0.25 sine 600-1400 fade 0 0.25 0.1 vol 0.6
sx "$tmp/door_open.wav" synth 0.9 brownnoise synth 0.9 sine amod 3 bandpass 400 200 \
  fade 0.05 0.9 0.3 vol 2
sx "$tmp/door_locked.wav" synth 0.3 sine 90 fade 0 0.3 0.25 vol 0.9
sx "$tmp/chime.wav" synth 1.5 pluck C5 synth 1.5 pluck mix E5 synth 1.5 pluck mix G5 \
  fade 0 1.5 1.2 vol 0.7
sx "$tmp/whoosh.wav" synth 0.6 pinknoise bandpass 1200 800 fade 0.2 0.6 0.3 vol 0.7
sx "$tmp/c1.wav" synth 0.12 square 1320 vol 0.25
sx "$tmp/c2.wav" synth 0.25 square 1760 fade 0 0.25 0.2 vol 0.25
sox -R -q "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/coin.wav"
sx "$tmp/b1.wav" synth 0.12 sine 2400-3200 vol 0.35
sx "$tmp/b2.wav" synth 0.12 sine 2600-3600 vol 0.35
sx "$tmp/b3.wav" synth 0.18 sine 2800-2200 fade 0 0.18 0.1 vol 0.35
sox -R -q "$tmp/b1.wav" "$tmp/b2.wav" "$tmp/b3.wav" "$tmp/bird_a.wav"
sx "$tmp/bird_b.wav" synth 0.5 sine 3000-1800 tremolo 18 80 fade 0 0.5 0.2 vol 0.3
sx "$tmp/wind_loop.wav" synth 6 brownnoise lowpass 500 tremolo 0.33 40 vol 0.6
sx "$tmp/lab_hum.wav" synth 4 sine 110 synth 4 sine mix 220 tremolo 2 15 vol 0.25
sx "$tmp/tick.wav" synth 0.04 square 900 fade 0 0.04 0.03 vol 0.3
for s in click pickup door_open door_locked chime whoosh coin bird_a bird_b wind_loop lab_hum tick; do
  enc "$tmp/$s.wav" "$assets/sounds/$s.ogg" 0
done

# voice-over: murmured "lines" in the rhythm of speech (a gliding voiced buzz shaped by two
# formant bumps and cut into syllables), for the cut-scenes' subtitles and the gardener
voice() { # voice out.wav seconds pitch-glide syllables-per-second
  sx "$1" synth "$2" sawtooth "$3" synth "$2" sine amod "$4" lowpass 1800 highpass 200 \
    equalizer 700 400q 6 equalizer 1200 500q 5 tremolo 9 35 fade 0.05 "$2" 0.3 norm -4
}
voice "$tmp/vo_intro_1.wav" 2.4 150-115 4.2
voice "$tmp/vo_intro_2.wav" 2.0 135-160 3.6
voice "$tmp/vo_intro_3.wav" 2.6 160-110 4.6
voice "$tmp/vo_talk_1.wav" 1.6 210-180 5.0
voice "$tmp/vo_talk_2.wav" 1.8 120-140 3.8
voice "$tmp/vo_gardener.wav" 1.8 110-95 3.4
for s in vo_intro_1 vo_intro_2 vo_intro_3 vo_talk_1 vo_talk_2 vo_gardener; do
  enc "$tmp/$s.wav" "$assets/sounds/$s.ogg" 0
done

# music: two short looping tunes made of plucked notes over a soft pad
tune() { # tune out.wav bpm note...
  local out="$1" beat="$2"; shift 2
  local parts=()
  local i=0
  for n in "$@"; do
    sx "$tmp/n$i.wav" synth "$beat" pluck "$n" fade 0 "$beat" "$(echo "$beat*0.8" | bc -l)" vol 0.5
    parts+=("$tmp/n$i.wav")
    i=$((i + 1))
  done
  sox -R -q "${parts[@]}" "$tmp/melody.wav"
  local len
  len="$(soxi -D "$tmp/melody.wav")"
  sx "$tmp/pad.wav" synth "$len" sine "${PAD:-C3}" synth "$len" sine mix "${PAD2:-G3}" \
    tremolo 0.5 30 vol 0.12
  sox -R -q -m "$tmp/melody.wav" "$tmp/pad.wav" "$out" reverb 40 fade 0.5 "$len" 1
}
PAD=A2 PAD2=E3 tune "$tmp/theme_calm.wav" 0.5 A4 C5 E5 C5 D5 F5 A5 F5 E5 C5 A4 E4 \
  F4 A4 C5 A4 G4 B4 D5 B4 A4 C5 E5 A5 E5 C5 A4 E4 A4
PAD=C3 PAD2=G3 tune "$tmp/theme_bright.wav" 0.35 C5 E5 G5 E5 F5 A5 C6 A5 G5 B5 D6 B5 C6 G5 \
  E5 C5 D5 F5 A5 F5 E5 G5 C6 G5 F5 D5 B4 G4 C5 E5 G5 C6
enc "$tmp/theme_calm.wav" "$assets/music/theme_calm.ogg" -1
enc "$tmp/theme_bright.wav" "$assets/music/theme_bright.ogg" -1

# the soundtrack the main menu's extras copy out: the first seconds of each tune as MP3
mkdir -p "$assets/extras/music"
mp3() { # mp3 wav out.mp3 seconds
  ffmpeg -nostdin -loglevel error -y -i "$1" -t "$3" -af "afade=t=out:st=$(($3 - 1)):d=1" \
    -c:a libmp3lame -b:a 64k -ac 1 -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$2"
}
mp3 "$tmp/theme_calm.wav" "$assets/extras/music/track_1.mp3" 6
mp3 "$tmp/theme_bright.wav" "$assets/extras/music/track_2.mp3" 6
echo "sounds and music written"
