#!/usr/bin/env bash
# Builds the Debian packages from a build tree with CPack, unpacks each
# into a temporary root (never installed on the machine) and checks them:
# the files each package holds, the dependencies dpkg-shlibdeps computed
# (none on Qt's GUI modules for quorvane-convert), the unpacked programs'
# --version and --help, and a conversion by the unpacked quorvane-convert
# with the stock scenarios it copies from the unpacked share/quorvane.
# lintian, when installed, must report no error.
#   check-packages.sh BUILD_DIR VERSION
# Exits 77 (skipped) when dpkg-deb, dpkg-shlibdeps or cpack is missing.
set -uo pipefail
build=$(readlink -f "$1")
version=$2
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v $tool >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps installs dpkg-dev and cmake)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack:"
  cat "$work/cpack.log"
  exit 1
fi
gui=$(ls "$work"/out/quorvane_*.deb 2>/dev/null)
cli=$(ls "$work"/out/quorvane-convert_*.deb 2>/dev/null)
if [ ! -f "$gui" ] || [ ! -f "$cli" ]; then
  echo "FAIL: cpack made no quorvane and quorvane-convert packages:"
  ls -l "$work/out"
  cat "$work/cpack.log"
  exit 1
fi
echo "made: $(basename "$gui") $(basename "$cli")"

# Control fields.
for deb in "$gui" "$cli"; do
  field_version=$(dpkg-deb -f "$deb" Version)
  [ "${field_version%-*}" = "$version" ] || fail "$(basename "$deb") has version $field_version, not $version-N"
done
cli_depends=$(dpkg-deb -f "$cli" Depends)
gui_depends=$(dpkg-deb -f "$gui" Depends)
echo "quorvane-convert depends: $cli_depends"
echo "quorvane depends: $gui_depends"
grep -qE 'libqt6core6' <<<"$cli_depends" || fail "quorvane-convert does not depend on Qt Core (dependencies not computed?)"
grep -qE 'libavcodec' <<<"$cli_depends" || fail "quorvane-convert does not depend on libavcodec (dependencies not computed?)"
if grep -qE 'libqt6(gui|widgets|multimedia)' <<<"$cli_depends"; then
  fail "quorvane-convert depends on a Qt GUI module"
fi
grep -qF "quorvane-convert (= $(dpkg-deb -f "$cli" Version))" <<<"$gui_depends" \
  || fail "quorvane does not depend on this quorvane-convert"
grep -qE 'libqt6widgets6' <<<"$gui_depends" || fail "quorvane does not depend on Qt Widgets (dependencies not computed?)"

# The files of each package, and none in both (dpkg refuses that).
# "drwxr-xr-x root/root 0 2026-12-13 12:00 ./usr/share/quorvane/scens/A General.xml"
list_files() { dpkg-deb -c "$1" | sed -E 's#^([^ ]+ +){5}\.##' | grep -v '/$' | sort; }
list_files "$gui" >"$work/gui.files"
list_files "$cli" >"$work/cli.files"
expect_in() { # list file...
  local list=$1
  shift
  for file in "$@"; do
    grep -qxF "$file" "$work/$list.files" || fail "$list package lacks $file"
  done
}
expect_in cli /usr/bin/quorvane-convert /usr/share/man/man1/quorvane-convert.1.gz \
  "/usr/share/quorvane/scens/A General.xml" /usr/share/quorvane/sound/notify.wav /usr/share/quorvane/help/index.html \
  /usr/share/bash-completion/completions/quorvane-convert /usr/share/zsh/vendor-completions/_quorvane-convert \
  /usr/share/fish/vendor_completions.d/quorvane-convert.fish /usr/share/doc/quorvane-convert/copyright \
  /usr/share/doc/quorvane-convert/changelog.Debian.gz
expect_in gui /usr/bin/quorvane /usr/share/man/man1/quorvane.1.gz \
  /usr/share/applications/com.delvantic.Quorvane.desktop /usr/share/applications/com.delvantic.Quorvane.Player.desktop \
  /usr/share/metainfo/com.delvantic.Quorvane.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/com.delvantic.Quorvane.svg \
  /usr/share/icons/hicolor/48x48/apps/com.delvantic.Quorvane.png \
  /usr/share/icons/hicolor/256x256/apps/com.delvantic.Quorvane.png \
  /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.Debian.gz
if grep -qE '^/usr/bin/quorvane$|libQt6' "$work/cli.files"; then
  fail "quorvane-convert holds the window program or Qt"
fi
both=$(comm -12 "$work/gui.files" "$work/cli.files")
[ -z "$both" ] || fail "files in both packages: $both"
[ $status -eq 0 ] && echo "ok: control fields and files of both packages"

# The unpacked programs.
root=$work/root
dpkg-deb -x "$cli" "$root"
dpkg-deb -x "$gui" "$root"
if ldd "$root/usr/bin/quorvane-convert" | grep -E 'not found|libQt6(Gui|Widgets|Multimedia)'; then
  fail "ldd: the unpacked quorvane-convert needs the libraries above"
fi
got=$("$root/usr/bin/quorvane-convert" --version)
[ "$got" = "quorvane-convert $version" ] || fail "quorvane-convert --version printed '$got'"
got=$("$root/usr/bin/quorvane" --version)
[ "$got" = "quorvane $version" ] || fail "quorvane --version printed '$got'"
"$root/usr/bin/quorvane-convert" --help | grep -q -- '--scenario' || fail "quorvane-convert --help lacks --scenario"
"$root/usr/bin/quorvane" --help | grep -q -- '--play' || fail "quorvane --help lacks --play"

# The unpacked command copies the unpacked data: a scenario only the
# unpacked share/quorvane holds is installed and converts.
cp "$root/usr/share/quorvane/scens/Audio MP3 - 192 kbps.xml" "$root/usr/share/quorvane/scens/Unpacked MP3.xml"
export QUORVANE_HOME=$work/home QUORVANE_SETTINGS=$work/settings.reg
unset QUORVANE_DATA_DIR
"$root/usr/bin/quorvane-convert" --install >"$work/install.log" || fail "quorvane-convert --install: $(cat "$work/install.log")"
[ -f "$QUORVANE_HOME/Scens/Unpacked MP3.xml" ] || fail "--install did not copy the unpacked data folder's scenarios"
[ -f "$QUORVANE_HOME/help/index.html" ] || fail "--install did not copy the help pages"
"$root/usr/bin/quorvane-convert" --list-scenarios | grep -qx "Unpacked MP3" \
  || fail "--list-scenarios lacks the unpacked data folder's scenario"
if "$root/usr/bin/quorvane-convert" --quiet --overwrite --scenario "Unpacked MP3" --dest "$work/out-media" \
  "$root/usr/share/quorvane/sound/notify.wav" >"$work/convert.log" 2>&1; then
  [ -s "$work/out-media/notify.mp3" ] || fail "the conversion wrote no $work/out-media/notify.mp3: $(ls "$work/out-media")"
else
  fail "the unpacked quorvane-convert could not convert notify.wav: $(cat "$work/convert.log")"
fi
[ $status -eq 0 ] && echo "ok: the unpacked programs run, and quorvane-convert converts with the unpacked data"

if command -v lintian >/dev/null; then
  # Warnings are shown; an error fails the test.
  lintian --no-tag-display-limit "$gui" "$cli" >"$work/lintian.log" 2>&1
  cat "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
  else
    echo "ok: lintian reports no error"
  fi
else
  echo "skipped: lintian is not installed (scripts/install-deps installs it)"
fi
exit $status
