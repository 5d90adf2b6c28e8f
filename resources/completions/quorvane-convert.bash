# bash completion for quorvane-convert: options, files and folders, and the
# names of the installed scenarios after --scenario (from --list-scenarios).

_quorvane_convert()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--scenario=Au" reaches here as "--scenario" "=" "Au".
    if [[ $cur == "=" ]]; then
        cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    COMPREPLY=()
    case $prev in
        --scenario)
            # Names hold blanks and brackets: readline quotes them as file
            # names. The typed word is compared without its quoting.
            compopt -o filenames 2>/dev/null
            local typed=${cur#[\"\']} name
            typed=${typed//\\/}
            while IFS= read -r name; do
                [[ -n $name && $name == "$typed"* ]] && COMPREPLY+=("$name")
            done < <("$1" --list-scenarios 2>/dev/null)
            return
            ;;
        --dest | --watch)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --list)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -X '!*.flst' -- "$cur") $(compgen -d -- "$cur"))
            return
            ;;
        --progress)
            COMPREPLY=($(compgen -W "json" -- "$cur"))
            return
            ;;
        --jobs | --shard | --settle | --split-parts | --split-seconds | --name)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--scenario --dest --list --recursive --watch --settle --overwrite
            --skip-existing --quiet -q --jobs --shard --progress --list-scenarios --install --version
            --join --name --split-parts --split-seconds --copy --help -h" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _quorvane_convert quorvane-convert
