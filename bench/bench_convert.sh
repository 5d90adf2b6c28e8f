#!/bin/bash
# Times quorvane-convert against a loop of ffmpeg commands with the same
# settings: 8 generated clips of mixed formats, 10 seconds each, converted
# with the stock MP4 and AVI scenarios. Prints both wall times and their
# ratio (quorvane-convert / ffmpeg). Not run by CTest.
#
#   bench/bench_convert.sh [BUILD_DIR]
#
# BUILD_DIR holds quorvane and quorvane-convert (default: build). Time a
# build without sanitizers (-DQUORVANE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release)
# for meaningful numbers. Everything is written to a temporary folder that is
# removed at the end; the user's settings are not touched.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"

# 8 clips, 10 s each, 640x360 at 25 fps with stereo sound, in mixed formats.
SOURCES="$WORK/sources"
mkdir -p "$SOURCES"
make_clip() { # name, then the encoder arguments
    local name=$1
    shift
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" \
        -ac 2 "$@" "$SOURCES/$name"
}
echo "making 8 clips..."
make_clip clip1.avi -c:v mpeg4 -q:v 4 -c:a libmp3lame -b:a 128k
make_clip clip2.mp4 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k
make_clip clip3.mkv -c:v libx264 -pix_fmt yuv420p -c:a libvorbis
make_clip clip4.mpg -c:v mpeg2video -b:v 2000k -c:a mp2 -b:a 192k
make_clip clip5.wmv -c:v wmv2 -b:v 2000k -c:a wmav2 -b:a 128k
make_clip clip6.ogv -c:v libtheora -q:v 6 -c:a libvorbis
make_clip clip7.mov -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k
make_clip clip8.flv -c:v flv -b:v 2000k -c:a libmp3lame -b:a 128k -ar 44100
CLIPS=("$SOURCES"/clip*)

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The same settings as the stock scenarios (see docs/engine-choices.md).
MP4_SCENARIO="Video MP4 - Phones and Web (H.264, AAC)"
MP4_ARGS=(-c:v libx264 -pix_fmt yuv420p -b:v 1500k -maxrate 3000k -bufsize 3000k
          -c:a aac -b:a 128k -ar 44100 -ac 2)
AVI_SCENARIO="Video AVI - Audio Video Interleave (DIVX)"
AVI_ARGS=(-c:v mpeg4 -vtag DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2)

run_converter() { # scenario, folder
    "$CONVERT" --scenario "$1" --dest "$2" --overwrite --quiet "${CLIPS[@]}" >"$WORK/convert.log" 2>&1 || {
        cat "$WORK/convert.log" >&2
        echo "quorvane-convert failed" >&2
        exit 1
    }
}

run_ffmpeg() { # extension, folder, then the encoder arguments
    local extension=$1 folder=$2
    shift 2
    mkdir -p "$folder"
    for clip in "${CLIPS[@]}"; do
        local base
        base=$(basename "$clip")
        ffmpeg -nostdin -loglevel error -y -i "$clip" -map 0:v:0 -map 0:a:0 "$@" \
            "$folder/${base%.*}.$extension"
    done
}

echo "converting with quorvane-convert..."
start=$(now)
run_converter "$MP4_SCENARIO" "$WORK/quorvane-mp4"
run_converter "$AVI_SCENARIO" "$WORK/quorvane-avi"
quorvane_time=$(elapsed "$start" "$(now)")

echo "converting with ffmpeg..."
start=$(now)
run_ffmpeg mp4 "$WORK/ffmpeg-mp4" "${MP4_ARGS[@]}"
run_ffmpeg avi "$WORK/ffmpeg-avi" "${AVI_ARGS[@]}"
ffmpeg_time=$(elapsed "$start" "$(now)")

outputs=$(find "$WORK/quorvane-mp4" "$WORK/quorvane-avi" -type f | wc -l)
echo "quorvane-convert: ${quorvane_time} s (${outputs} outputs)"
echo "ffmpeg loop:      ${ffmpeg_time} s"
awk -v q="$quorvane_time" -v f="$ffmpeg_time" 'BEGIN { printf "ratio:            %.2f (target: at most 1.0)\n", q / f }'
