# bash completion for quorventa, ledboard, qvpkg and qvdesign. Options, commands and what an
# option takes come from the tool's own --help, so they are always the tool's present ones.

# The help of the tool, or of its command, that the words so far reach.
_quorventa_tools_help()
{
    "$1" ${2:+"$2"} --help 2>/dev/null
}

# The commands a help lists, one a line.
_quorventa_tools_commands()
{
    sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

# Each option's names and what it takes ("-s --size PT"), one option a line.
_quorventa_tools_options()
{
    sed -n 's/^  \(-[^ ]*\( -[^ ]*\)*\)\( [A-Za-z|]*\)\{0,1\}\( .*\)\{0,1\}$/\1\3/p' | tr -d ','
}

_quorventa_tools()
{
    local tool=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands command= word
    commands=$(_quorventa_tools_help "$tool" | _quorventa_tools_commands)
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ -n $commands && $'\n'$commands$'\n' == *$'\n'$word$'\n'* ]]; then
            command=$word
            break
        fi
    done
    local options line takes=
    options=$(_quorventa_tools_help "$tool" "$command" | _quorventa_tools_options)
    if [[ $prev == -* ]]; then
        while read -r line; do
            [[ " $line " == *" $prev "* ]] && takes=${line##* }
            [[ $takes == -* ]] && takes=
        done <<<"$options"
    fi
    COMPREPLY=()
    case $takes in
    "") ;;
    FILE) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); compopt -o filenames 2>/dev/null; return ;;
    FOLDER) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); compopt -o filenames 2>/dev/null; return ;;
    NAME)
        [[ $prev == --display ]] && return
        local IFS=$'\n'
        mapfile -t COMPREPLY < <(compgen -W "$(fc-list : family 2>/dev/null | sed 's/,.*//' | sort -u)" -- "$cur")
        return ;;
    COLOR)
        mapfile -t COMPREPLY < <(compgen -W "black white red lime green blue yellow orange aqua fuchsia navy
            maroon purple teal olive silver gray gold pink crimson tomato coral turquoise violet amber warmwhite
            coolwhite puregreen" -- "$cur")
        return ;;
    *\|*) mapfile -t COMPREPLY < <(compgen -W "${takes//|/ }" -- "$cur"); return ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(tr ' ' '\n' <<<"$options" | grep -- '^-')" -- "$cur")
    elif [[ -n $commands && -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
    fi
}

complete -F _quorventa_tools quorventa ledboard qvpkg qvdesign
