#!/bin/bash
# Times quorvane-convert --jobs: 8 generated clips (10 s, 640x360, 25 fps,
# stereo) converted with the stock AVI scenario with --jobs 1 and --jobs 0
# (one job per processor core), and the same set through GNU parallel
# running one ffmpeg command per clip with the scenario's settings
# (parallel -j0). Prints the wall times and the ratios
#   jobs0 / jobs1       (goal on 2 cores: at most 0.65)
#   jobs0 / parallel    (goal: at most 0.90)
# Not run by CTest.
#
#   bench/bench_jobs.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds quorvane and quorvane-convert (default: build); each time
# is the best of ROUNDS runs (default 3). GNU parallel is needed only for
# its line: it is no dependency of the program or its tests, and the line is
# skipped when the parallel command is missing (Debian: apt-get install
# parallel). Run it with nice on a quiet machine; every core counts.
# Everything is written to a temporary folder removed at the end; the
# user's settings are not touched.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
ROUNDS=${2:-3}
export QT_QPA_PLATFORM=offscreen

SOURCES="$WORK/sources"
mkdir -p "$SOURCES"
echo "making 8 clips (640x360, 10 s)..."
for i in 1 2 3 4 5 6 7 8; do
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=$((300 + 40 * i)):sample_rate=44100:duration=10" \
        -ac 2 -c:v libx264 -pix_fmt yuv420p -preset veryfast -c:a aac -b:a 128k "$SOURCES/clip$i.mp4"
done
CLIPS=("$SOURCES"/clip*.mp4)

# The stock AVI scenario's settings (see docs/engine-choices.md).
AVI_SCENARIO="Video AVI - Audio Video Interleave (DIVX)"
AVI_ARGS=(-c:v mpeg4 -vtag DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2)

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
best() { # the least of the arguments
    printf '%s\n' "$@" | sort -g | head -1
}

time_converter() { # jobs
    local folder="$WORK/out-jobs$1" start
    rm -rf "$folder"
    start=$(now)
    "$CONVERT" --jobs "$1" --scenario "$AVI_SCENARIO" --dest "$folder" --overwrite --quiet "${CLIPS[@]}" \
        >"$WORK/convert.log" 2>&1 || { cat "$WORK/convert.log" >&2; echo "quorvane-convert failed" >&2; exit 1; }
    elapsed "$start" "$(now)"
}

time_parallel() {
    local folder="$WORK/out-parallel" start
    rm -rf "$folder"
    mkdir -p "$folder"
    start=$(now)
    parallel -j0 ffmpeg -nostdin -loglevel error -y -i {} -map 0:v:0 -map 0:a:0 "${AVI_ARGS[@]}" \
        "$folder/{/.}.avi" ::: "${CLIPS[@]}"
    elapsed "$start" "$(now)"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
jobs1=() jobs0=() par=()
for ((round = 1; round <= ROUNDS; round++)); do
    echo "round $round of $ROUNDS..."
    jobs1+=("$(time_converter 1)")
    jobs0+=("$(time_converter 0)")
    if command -v parallel >/dev/null; then
        par+=("$(time_parallel)")
    fi
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

t1=$(best "${jobs1[@]}")
t0=$(best "${jobs0[@]}")
echo "cores:                          $(nproc)"
echo "quorvane-convert --jobs 1:      ${t1} s  (runs: ${jobs1[*]})"
echo "quorvane-convert --jobs 0:      ${t0} s  (runs: ${jobs0[*]})"
awk -v a="$t0" -v b="$t1" 'BEGIN { printf "ratio jobs0/jobs1:              %.2f (goal: at most 0.65)\n", a / b }'
if [ ${#par[@]} -gt 0 ]; then
    tp=$(best "${par[@]}")
    echo "parallel -j0 ffmpeg:            ${tp} s  (runs: ${par[*]})"
    awk -v a="$t0" -v b="$tp" 'BEGIN { printf "ratio jobs0/parallel:           %.2f (goal: at most 0.90)\n", a / b }'
else
    echo "parallel -j0 ffmpeg:            skipped (GNU parallel is not installed)"
fi
