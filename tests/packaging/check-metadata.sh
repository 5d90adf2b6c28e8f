#!/usr/bin/env bash
# The desktop entries and the AppStream metadata pass their validators,
# and the texts that carry the version carry the project's.
#   check-metadata.sh SOURCE_DIR VERSION
# Exits 77 (skipped) when neither validator is installed.
set -uo pipefail
source_dir=$1
version=$2
resources=$source_dir/resources
status=0
ran=0

if command -v desktop-file-validate >/dev/null; then
  ran=1
  for entry in "$resources"/*.desktop; do
    if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
      echo "ok: desktop-file-validate $(basename "$entry")"
    else
      echo "FAIL: desktop-file-validate $(basename "$entry"):"
      echo "$out"
      status=1
    fi
  done
else
  echo "skipped: desktop-file-validate is not installed (scripts/install-deps installs desktop-file-utils)"
fi

metainfo=$(ls "$resources"/*.metainfo.xml)
if command -v appstreamcli >/dev/null; then
  ran=1
  if out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1); then
    echo "ok: appstreamcli validate $(basename "$metainfo")"
    echo "$out"
  else
    echo "FAIL: appstreamcli validate $(basename "$metainfo"):"
    echo "$out"
    status=1
  fi
else
  echo "skipped: appstreamcli is not installed (scripts/install-deps installs appstream)"
fi

# The newest release of the metadata and the manual pages' headers.
newest=$(grep -oE '<release version="[^"]+"' "$metainfo" | head -1 | sed -E 's/.*"(.*)"/\1/')
if [ "$newest" != "$version" ]; then
  echo "FAIL: the newest release in $(basename "$metainfo") is '$newest', the project's version is $version"
  status=1
fi
for page in "$source_dir"/src/cli/quorvane-convert.1 "$source_dir"/src/app/quorvane.1; do
  if ! head -1 "$page" | grep -qF "\"Quorvane $version\""; then
    echo "FAIL: the header of $page does not name Quorvane $version: $(head -1 "$page")"
    status=1
  fi
done
[ $status -eq 0 ] && echo "ok: metadata and manual pages name version $version"

# The pages format without a warning of groff.
if command -v man >/dev/null; then
  for page in "$source_dir"/src/cli/quorvane-convert.1 "$source_dir"/src/app/quorvane.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "FAIL: $page formats with warnings:"
      echo "$warnings"
      status=1
    fi
  done
fi

if [ $ran -eq 0 ] && [ $status -eq 0 ]; then
  exit 77
fi
exit $status
