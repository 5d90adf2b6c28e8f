#!/bin/bash
# Times quorvane-convert --join against the ffmpeg command's concat demuxer:
# three generated 30-second 1280x720 MP4 clips (H.264 + AAC; the concat
# demuxer needs sources of one kind) joined into one MP4 with the stock MP4
# scenario. The join bridges every clip through the
# stock "A Joining Bridge (MPEG)" scenario (MPEG-2 + MP2 at the clip's own
# size, with a bit rate by picture size), appends the pieces and converts
# the result, so the final file is 1280x720; ffmpeg gets the same output
# size, rate and encoder settings. Prints both wall times, their ratio, and
# where the join's time goes (bridging alone, measured with the stock bridge
# scenario as a plain conversion, and the rest). Not run by CTest.
#
#   bench/bench_join.sh [BUILD_DIR]
#
# Time a build without sanitizers (-DCMAKE_BUILD_TYPE=Release). Everything is
# written to a temporary folder removed at the end.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"

SOURCES="$WORK/sources"
mkdir -p "$SOURCES"
make_clip() { # name, then the encoder arguments
    local name=$1
    shift
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=30" \
        -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
        -ac 2 "$@" "$SOURCES/$name"
}
echo "making three 30 s 720p clips..."
for n in 1 2 3; do
    make_clip "clip$n.mp4" -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k
done
CLIPS=("$SOURCES"/clip1.mp4 "$SOURCES"/clip2.mp4 "$SOURCES"/clip3.mp4)

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

MP4_SCENARIO="Video MP4 - Phones and Web (H.264, AAC)"
BRIDGE_SCENARIO="A Joining Bridge (MPEG)"

start=$(now)
"$CONVERT" --join --scenario "$MP4_SCENARIO" --dest "$WORK/joined" --name joined.mp4 --overwrite --quiet \
    "${CLIPS[@]}" >"$WORK/join.log" 2>&1 || { cat "$WORK/join.log" >&2; exit 1; }
join_time=$(elapsed "$start" "$(now)")

start=$(now)
"$CONVERT" --scenario "$BRIDGE_SCENARIO" --dest "$WORK/bridged" --overwrite --quiet \
    "${CLIPS[@]}" >"$WORK/bridge.log" 2>&1 || { cat "$WORK/bridge.log" >&2; exit 1; }
bridge_time=$(elapsed "$start" "$(now)")

printf "file '%s'\n" "${CLIPS[@]}" >"$WORK/list.txt"
start=$(now)
ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i "$WORK/list.txt" \
    -vf "fps=25" -c:v libx264 -pix_fmt yuv420p -b:v 1500k -maxrate 3000k -bufsize 3000k \
    -c:a aac -b:a 128k -ar 44100 -ac 2 "$WORK/ffmpeg.mp4"
ffmpeg_time=$(elapsed "$start" "$(now)")

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
echo
echo "join of three 30 s 720p clips into one MP4"
printf "  quorvane-convert --join  %8s s  (%s s of output)\n" "$join_time" "$(duration "$WORK/joined/joined.mp4")"
printf "  ffmpeg concat demuxer    %8s s  (%s s of output)\n" "$ffmpeg_time" "$(duration "$WORK/ffmpeg.mp4")"
awk -v j="$join_time" -v f="$ffmpeg_time" 'BEGIN { printf "  ratio                    %8.2f x (goal: at most 1.6 x)\n", j / f }'
awk -v j="$join_time" -v b="$bridge_time" 'BEGIN {
    printf "  where the join goes:     bridging %.2f s (%.0f %%), raw join and final conversion %.2f s\n",
           b, 100 * b / j, j - b }'
