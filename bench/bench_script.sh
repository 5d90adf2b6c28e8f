#!/bin/bash
# Times the engine's own script reader: quorvane-convert converts a 30 s
# 1280x720 clip through an effect script (Crop + AddBorders + FadeIn +
# Subtitle) with the stock AVI scenario, against the ffmpeg command with the
# equivalent filter chain and the same encoder settings on the same input.
# Prints both wall times and their ratio (goal: at most 1.1). Not run by
# CTest.
#
#   bench/bench_script.sh [BUILD_DIR]
#
# BUILD_DIR holds quorvane and quorvane-convert (default: build). Time a
# build without sanitizers for meaningful numbers. Everything is written to a
# temporary folder that is removed at the end.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"

echo "making a 30 s 1280x720 clip..."
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
    -ac 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k "$WORK/clip.mp4"

cat >"$WORK/effects.avs" <<'SCRIPT'
#The files:
File1 = Directshowsource("clip.mp4")
videoclip = File1

#The effects:
videoclip = Crop (videoclip, 8, 8, -8, -8)
videoclip = AddBorders (videoclip, 10, 10, 10, 10, color=16711680)
videoclip = FadeIn (videoclip, 25, color=0, fps=24.0)
videoclip = Subtitle (videoclip, "Hello", x=10, font="Arial", text_color=16777215)

#Return the results:
return videoclip
SCRIPT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The stock AVI scenario's settings (see docs/engine-choices.md) and the
# script's effects as the ffmpeg command writes them.
AVI_SCENARIO="Video AVI - Audio Video Interleave (DIVX)"
AVI_ARGS=(-c:v mpeg4 -vtag DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2)
VF="crop=1264:704:8:8,pad=1284:724:10:10:color=0xFF0000,fade=t=in:s=0:n=25"
VF="$VF,drawtext=text=Hello:font=Arial:x=10:y=18-ascent:fontsize=18:fontcolor=0xFFFFFF:borderw=1:bordercolor=black"
AF="afade=t=in:st=0:d=1"

echo "converting with quorvane-convert..."
mkdir -p "$WORK/quorvane"
start=$(now)
"$CONVERT" --scenario "$AVI_SCENARIO" --dest "$WORK/quorvane" --overwrite --quiet "$WORK/effects.avs" \
    >"$WORK/convert.log" 2>&1 || { cat "$WORK/convert.log" >&2; echo "quorvane-convert failed" >&2; exit 1; }
quorvane_time=$(elapsed "$start" "$(now)")

echo "converting with ffmpeg..."
start=$(now)
ffmpeg -nostdin -loglevel error -y -i "$WORK/clip.mp4" -vf "$VF" -af "$AF" "${AVI_ARGS[@]}" "$WORK/ffmpeg.avi"
ffmpeg_time=$(elapsed "$start" "$(now)")

size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$WORK/quorvane/effects.avi")
echo "quorvane-convert: ${quorvane_time} s (output ${size})"
echo "ffmpeg -vf:       ${ffmpeg_time} s"
awk -v q="$quorvane_time" -v f="$ffmpeg_time" 'BEGIN { printf "ratio:            %.2f (goal: at most 1.1)\n", q / f }'
