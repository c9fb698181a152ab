# bash completion for tessera-map: its commands, their options, the variants
# after --to and --variant, and the file names each command reads (map files
# *.BIN, *.bin; JSON files *.json for build; merge reports *.txt, *.json),
# with folders to walk into.

# Sets COMPREPLY to the folders and the files with one of the given
# extensions that start with $1.
_tessera_map_files()
{
    local cur=$1 f ext
    shift
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$cur"))
    for f in $(compgen -f -- "$cur"); do
        [[ -d $f ]] && continue
        for ext in "$@"; do
            if [[ $f == *."$ext" ]]; then
                COMPREPLY+=("$f")
                break
            fi
        done
    done
}

_tessera_map()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # The command is the first word that is not an option.
    local cmd= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            cmd=${COMP_WORDS[i]}
            break
        fi
    done

    case $prev in
    --to | --variant)
        COMPREPLY=($(compgen -W 'miro tava' -- "$cur"))
        return
        ;;
    -o | --output | --path)
        _tessera_map_files "$cur" BIN bin json
        return
        ;;
    --report)
        _tessera_map_files "$cur" txt json
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        case $cmd in
        check) options='-q --quiet -h --help' ;;
        dump) options='--json --pretty --text -o --output -h --help' ;;
        build) options='-o --output --variant -h --help' ;;
        convert) options='-o --output --to -h --help' ;;
        diff) options='--json -h --help' ;;
        merge) options='-o --output --theirs --union --report --json --path -h --help' ;;
        '') options='-h --help --version' ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $cmd in
    '') COMPREPLY=($(compgen -W 'check dump build convert diff merge' -- "$cur")) ;;
    build) _tessera_map_files "$cur" json ;;
    check | dump | convert | diff | merge) _tessera_map_files "$cur" BIN bin ;;
    esac
}
complete -F _tessera_map tessera-map
