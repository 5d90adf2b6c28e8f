#!/bin/bash
# Side by side with the ffmpeg command (and HandBrakeCLI where installed):
# one 30 s 1280x720 25 fps H.264 + AAC clip converted by quorvane-convert
# and by the command with the same encoders and settings, for six jobs.
# Each pair runs ROUNDS times, alternating which program goes first; the
# table prints the medians of wall time and of peak memory (maximum
# resident set size) and their ratios. Not run by CTest.
#
#   bench/bench_speed.sh [BUILD_DIR] [ROUNDS] [JOB...]
#
# BUILD_DIR holds quorvane and quorvane-convert (default: build); build it
# without sanitizers (-DQUORVANE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
# ROUNDS defaults to 3. JOB names a row to run (avi mp3 wmv dvd mp4 hb);
# all when none is given. Run it on a quiet machine. Everything is written
# to a temporary folder removed at the end; the user's settings are not
# touched.
set -euo pipefail

. "$(dirname "$0")/bench_common.sh"
ROUNDS=${2:-3}
shift $(($# < 2 ? $# : 2))
WANTED=("$@")
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2; exit 2; }

SOURCE="$WORK/clip.mp4"
echo "making a 30 s 1280x720 H.264 + AAC clip..."
ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
    -ac 2 -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 128k "$SOURCE"

# Scenarios of the rows no stock scenario covers, written beside the stock
# ones in the temporary home.
scenario() { # name, format, video codec, resolution, rate, fps, sound codec, sound rate, sample rate
    cat >"$QUORVANE_HOME/Scens/$1.xml" <<EOF
<?xml version="1.0" encoding="UTF-8" ?>
<XML_DIZ_INFO>
	<MASTER_PAD_VERSION_INFO>
		<Prefix>[file_name].[convert_extension]</Prefix>
		<ConvertTo>$2</ConvertTo>
		<VideoCodec>$3</VideoCodec>
		<VideoResolution>$4</VideoResolution>
		<ManualRes>0</ManualRes>
		<ManualResX>-1</ManualResX>
		<ManualResY>-1</ManualResY>
		<VideoRate>$5</VideoRate>
		<VideoAspect>As Default</VideoAspect>
		<VideoFPS>$6</VideoFPS>
		<VideoBitrate>-1</VideoBitrate>
		<VideoMinRate>-1</VideoMinRate>
		<VideoMaxRate>-1</VideoMaxRate>
		<VideoBufferSize>-1</VideoBufferSize>
		<VideoQMin>-1</VideoQMin>
		<VideoQMax>-1</VideoQMax>
		<VideoFPSx>-1</VideoFPSx>
		<AudioCodec>$7</AudioCodec>
		<AudioRate>$8</AudioRate>
		<AudioBitrate>-1</AudioBitrate>
		<AudioSample>$9</AudioSample>
		<txtAudioSample>-1</txtAudioSample>
		<AudioChannels>Stereo</AudioChannels>
		<AudioProfile>As Default</AudioProfile>
	</MASTER_PAD_VERSION_INFO>
</XML_DIZ_INFO>
EOF
}
scenario "Bench WMV 320x240" "WMV - Windows Media Video" "Windows Media Video v2" \
    "320x240 - FullScreen 4:3 (Mobile/PC)" "1500 kbps" "As Default" "Windows Media Audio v2" "128 kbps" "44.1 KHz (CD)"
scenario "Bench DVD" "MPEG - Moving Picture Experts Group" "MPEG-2 (DVD)" \
    "720x480  - WideScreen 16:9 (DVD)" "3000 kbps" "29.97 fps (NTSC TV)" "MP2" "192 kbps" "48 KHz (DVD)"

# One row: name, quorvane scenario, output extension, the other program
# (ffmpeg or hb), then its arguments. The arguments are the settings the
# engine chooses for the scenario (see docs/engine-choices.md).
ROWS=(avi mp3 wmv dvd mp4 hb)
declare -A TITLE SCEN EXT OTHER ARGS
TITLE[avi]="AVI MPEG-4 1500k + MP3 128k"
SCEN[avi]="Video AVI - Audio Video Interleave (DIVX)"
EXT[avi]=avi
OTHER[avi]=ffmpeg
ARGS[avi]="-c:v mpeg4 -vtag DIVX -b:v 1500k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2"
TITLE[mp3]="MP3 192k from the clip"
SCEN[mp3]="Audio MP3 - 192 kbps"
EXT[mp3]=mp3
OTHER[mp3]=ffmpeg
ARGS[mp3]="-vn -c:a libmp3lame -b:a 192k -ar 44100 -ac 2"
TITLE[wmv]="WMV2 320x240 + WMA2"
SCEN[wmv]="Bench WMV 320x240"
EXT[wmv]=wmv
OTHER[wmv]=ffmpeg
ARGS[wmv]="-c:v wmv2 -s 320x240 -b:v 1500k -c:a wmav2 -b:a 128k -ar 44100 -ac 2"
TITLE[dvd]="MPEG-2 DVD 720x480"
SCEN[dvd]="Bench DVD"
EXT[dvd]=mpg
OTHER[dvd]=ffmpeg
ARGS[dvd]="-f dvd -c:v mpeg2video -s 720x480 -aspect 16:9 -r 30000/1001 -b:v 3000k -maxrate 9000k -bufsize 1835008 -c:a mp2 -b:a 192k -ar 48000 -ac 2 -muxrate 10080000"
TITLE[mp4]="MP4 x264 1500/3000k + AAC"
SCEN[mp4]="Video MP4 - Phones and Web (H.264, AAC)"
EXT[mp4]=mp4
OTHER[mp4]=ffmpeg
ARGS[mp4]="-c:v libx264 -pix_fmt yuv420p -b:v 1500k -maxrate 3000k -bufsize 3000k -c:a aac -b:a 128k -ar 44100 -ac 2 -movflags +faststart"
TITLE[hb]="same MP4 against HandBrakeCLI"
SCEN[hb]=${SCEN[mp4]}
EXT[hb]=mp4
OTHER[hb]=hb
ARGS[hb]=""

# Prints "SECONDS KIB" of one run of the command given.
measure() {
    local log="$WORK/measure.log"
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "failed: $*" >&2
        exit 1
    }
    cat "$WORK/time.txt"
}

run_quorvane() { # row
    rm -rf "$WORK/out-q"
    measure "$CONVERT" --scenario "${SCEN[$1]}" --dest "$WORK/out-q" --overwrite --quiet "$SOURCE"
}

run_other() { # row
    rm -rf "$WORK/out-o"
    mkdir -p "$WORK/out-o"
    local out="$WORK/out-o/clip.${EXT[$1]}"
    if [ "${OTHER[$1]}" = hb ]; then
        measure HandBrakeCLI -i "$SOURCE" -o "$out" -f av_mp4 -O -e x264 --encoder-preset medium -b 1500 \
            --encopts "vbv-maxrate=3000:vbv-bufsize=3000" --cfr -E av_aac -B 128 -R 44.1 --mixdown stereo \
            --crop 0:0:0:0 --non-anamorphic -w 1280 -l 720
    else
        # shellcheck disable=SC2086 # ARGS holds separate words
        measure ffmpeg -nostdin -loglevel error -y -i "$SOURCE" ${ARGS[$1]} "$out"
    fi
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '\n| job | wall s, Quorvane / other | wall, Quorvane / other | peak memory MiB, Quorvane / other | memory ratio |\n'
printf '|---|---|---|---|---|\n'
for row in "${ROWS[@]}"; do
    if [ ${#WANTED[@]} -gt 0 ] && [[ ! " ${WANTED[*]} " =~ " $row " ]]; then
        continue
    fi
    if [ "${OTHER[$row]}" = hb ] && ! command -v HandBrakeCLI >/dev/null; then
        printf '| %s | skipped: HandBrakeCLI is not installed | | | |\n' "${TITLE[$row]}"
        continue
    fi
    qt=() qm=() ot=() om=()
    for ((round = 1; round <= ROUNDS; round++)); do
        if ((round % 2)); then
            read -r t m < <(run_quorvane "$row"); qt+=("$t"); qm+=("$m")
            read -r t m < <(run_other "$row"); ot+=("$t"); om+=("$m")
        else
            read -r t m < <(run_other "$row"); ot+=("$t"); om+=("$m")
            read -r t m < <(run_quorvane "$row"); qt+=("$t"); qm+=("$m")
        fi
    done
    awk -v title="${TITLE[$row]}" -v qt="$(median "${qt[@]}")" -v ot="$(median "${ot[@]}")" \
        -v qm="$(median "${qm[@]}")" -v om="$(median "${om[@]}")" 'BEGIN {
        printf "| %s | %.2f / %.2f | %.2f | %.0f / %.0f | %.2f |\n", title, qt, ot, qt / ot, qm / 1024, om / 1024, qm / om
    }'
done
echo
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "rounds: $ROUNDS (medians); goals: wall at most 0.90 x ffmpeg (x264: 0.97 x ffmpeg, 0.90 x HandBrakeCLI), memory at most 1.0 x"
