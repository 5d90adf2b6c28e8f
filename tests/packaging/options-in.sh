#!/usr/bin/env bash
# Every option of a program's usage (--help) appears in each given file:
# its manual page or its shell completion.
#   options-in.sh PROGRAM FILE...
# A roff page is compared with its "\-" read as "-".
set -uo pipefail
program=$1
shift
usage=$("$program" --help) || { echo "FAIL: $program --help exited with $?"; exit 1; }
# Options begin a word of the usage: "--scenario", "[--quiet]", "-st",
# "--overwrite | --skip-existing"; "sub-folders" is no option.
mapfile -t options < <(grep -oE '(^|[][ |(])--?[a-z][a-z0-9-]*' <<<"$usage" | sed -E 's/^[][ |(]//' | sort -u)
if [ ${#options[@]} -lt 3 ]; then
  echo "FAIL: found only ${#options[@]} options in the usage of $program:"
  echo "$usage"
  exit 1
fi
status=0
for file in "$@"; do
  text=$(sed 's/\\-/-/g' "$file")
  # fish names options by their letters or words: "-s q -l quiet".
  if [[ $file == *.fish ]]; then
    text=$(sed -E 's/ -l ([a-z0-9-]+)/ --\1/g; s/ -s ([a-z])/ -\1/g' <<<"$text")
  fi
  for option in "${options[@]}"; do
    if ! grep -qE -- "(^|[^a-zA-Z0-9-])${option}([^a-z0-9-]|\$)" <<<"$text"; then
      echo "FAIL: $file does not name $option (from $(basename "$program") --help)"
      status=1
    fi
  done
  [ $status -eq 0 ] && echo "ok: $file names the ${#options[@]} options of $(basename "$program") --help"
done
exit $status
