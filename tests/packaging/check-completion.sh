#!/usr/bin/env bash
# The shell completion of quorvane-convert completes options, and after
# --scenario the names the program lists (--list-scenarios), quoted where
# they hold blanks. bash and fish are driven for real; zsh's file is
# checked for its syntax. A shell that is not installed is skipped, named.
#   check-completion.sh QUORVANE_CONVERT SOURCE_DIR
set -uo pipefail
program=$(readlink -f "$1")
completions=$2/resources/completions
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUORVANE_HOME=$work/home QUORVANE_SETTINGS=$work/settings.reg
"$program" --install >/dev/null || { echo "FAIL: $program --install exited with $?"; exit 1; }
# One scenario of the user's own beside the stock ones.
cp "$QUORVANE_HOME/Scens/Audio MP3 - 192 kbps.xml" "$QUORVANE_HOME/Scens/Audio MP3 - my (best) one.xml"
status=0
fail() { echo "FAIL: $*"; status=1; }

# bash: the function the completion registers, called as bash calls it.
bash_complete() { # words... ; the last word is the one completed
  bash -c '
    source "$1"; shift
    program=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _quorvane_convert "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/quorvane-convert.bash" "$program" "$@"
}
got=$(bash_complete quorvane-convert --scenario 'Audio\ MP3')
want=$'Audio MP3 - 192 kbps\nAudio MP3 - MPEG-1 Audio Layer 3\nAudio MP3 - my (best) one'
[ "$(sort <<<"$got")" = "$want" ] || fail "bash: --scenario 'Audio\\ MP3' gave:"$'\n'"$got"
got=$(bash_complete quorvane-convert --scenario '"Video MP4')
[ "$got" = "Video MP4 - Phones and Web (H.264, AAC)" ] || fail "bash: --scenario '\"Video MP4' gave: $got"
got=$(bash_complete quorvane-convert --scenario = 'A Gen')
[ "$got" = "A General" ] || fail "bash: --scenario=A Gen gave: $got"
got=$(bash_complete quorvane-convert --quiet --sc)
[ "$got" = "--scenario" ] || fail "bash: --sc gave: $got"
got=$(bash_complete quorvane-convert --progress '')
[ "$got" = "json" ] || fail "bash: --progress gave: $got"
mkdir -p "$work/media/clips"
touch "$work/media/a.mp4"
got=$(cd "$work" && bash_complete quorvane-convert --dest media/)
[ "$got" = "media/clips" ] || fail "bash: --dest media/ gave: $got"
got=$(cd "$work" && bash_complete quorvane-convert media/a)
[ "$got" = "media/a.mp4" ] || fail "bash: a file argument gave: $got"
[ $status -eq 0 ] && echo "ok: bash completes options, folders, files and scenario names"

# fish: its own completion query on a command line.
if command -v fish >/dev/null; then
  mkdir -p "$work/bin"
  ln -s "$program" "$work/bin/quorvane-convert"
  got=$(PATH="$work/bin:$PATH" fish --no-config -c "source $completions/quorvane-convert.fish
        complete -C 'quorvane-convert --scenario Audio\\ MP3'" | cut -f1)
  [ "$(sort <<<"$got")" = "$want" ] || fail "fish: --scenario 'Audio\\ MP3' gave:"$'\n'"$got"
  got=$(PATH="$work/bin:$PATH" fish --no-config -c "source $completions/quorvane-convert.fish
        complete -C 'quorvane-convert --skip'" | cut -f1)
  [ "$got" = "--skip-existing" ] || fail "fish: --skip gave: $got"
  [ $status -eq 0 ] && echo "ok: fish completes options and scenario names"
else
  echo "skipped: fish is not installed"
fi

if command -v zsh >/dev/null; then
  if zsh -n "$completions/_quorvane-convert"; then
    echo "ok: zsh reads _quorvane-convert"
  else
    fail "zsh -n $completions/_quorvane-convert"
  fi
else
  echo "skipped: zsh is not installed"
fi
exit $status
