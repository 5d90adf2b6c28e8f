# Set-up shared by the benchmark scripts (sourced, not run): the build
# folder of the first argument (default: build) with quorvane and
# quorvane-convert in it, the ffmpeg command, and a temporary folder WORK
# removed at the end that holds the program's home, settings and the
# stock scenarios, so the user's own settings are never touched.
BUILD=$(cd "${1:-build}" && pwd)
CONVERT="$BUILD/quorvane-convert"
INSTALL="$BUILD/quorvane"
for program in "$CONVERT" "$INSTALL"; do
    [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done
command -v ffmpeg >/dev/null || { echo "the ffmpeg command is needed" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QUORVANE_HOME="$WORK/home"
export QUORVANE_SETTINGS="$WORK/settings.reg"
export XDG_CONFIG_HOME="$WORK/config"
export XDG_DATA_HOME="$WORK/data"
export QUORVANE_NO_POWEROFF=1
QT_QPA_PLATFORM=offscreen "$INSTALL" --install >/dev/null
