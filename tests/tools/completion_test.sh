#!/usr/bin/env bash
# Completes command lines of tessera-map with the completion that the package
# installs, the way bash does on Tab: through the function `complete -p`
# names, with COMP_WORDS and COMP_CWORD set as bash sets them.
#   completion_test.sh COMPLETION_FILE TESSERA_MAP
set -uo pipefail
completion=$(realpath "$1")
tool=$(realpath "$2")
failures=0

# shellcheck source=/dev/null
source "$completion"
registration=$(complete -p tessera-map) || { echo "FAIL: the file registers no completion for tessera-map"; exit 1; }
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")

# The completions of a line typed up to its end, sorted, on one line.
completions()
{
    local line=$1
    local -a COMP_WORDS COMPREPLY=()
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    local COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
    "$function" tessera-map "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -
}

expect()
{
    local got
    got=$(completions "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1<Tab>' completes to '$got', expected '$2'"
        failures=$((failures + 1))
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir maps
touch a.BIN b.bin c.json notes.txt maps/inner.BIN

expect 'tessera-map ' 'build check convert diff dump merge'
expect 'tessera-map d' 'diff dump'
expect 'tessera-map m' 'merge'
expect 'tessera-map c' 'check convert'
expect 'tessera-map -' '--help --version -h'
expect 'tessera-map convert --to ' 'miro tava'
expect 'tessera-map convert a.BIN --to m' 'miro'
expect 'tessera-map build c.json --variant ' 'miro tava'
expect 'tessera-map check ' 'a.BIN b.bin maps'
expect 'tessera-map check a.BIN ' 'a.BIN b.bin maps'
expect 'tessera-map diff a' 'a.BIN'
expect 'tessera-map check maps/' 'maps/inner.BIN'
expect 'tessera-map build ' 'c.json maps'
expect 'tessera-map dump a.BIN -o ' 'a.BIN b.bin c.json maps'
expect 'tessera-map convert a.BIN --output ' 'a.BIN b.bin c.json maps'
expect 'tessera-map dump --' '--help --json --output --pretty --text'
expect 'tessera-map notacommand ' ''
expect 'tessera-map --help ' 'build check convert diff dump merge'
expect 'tessera-map merge a.BIN b' 'b.bin'
expect 'tessera-map merge a.BIN a.BIN a.BIN -o ' 'a.BIN b.bin c.json maps'
expect 'tessera-map merge a.BIN a.BIN a.BIN -o a.BIN --report ' 'c.json maps notes.txt'
expect 'tessera-map merge a.BIN a.BIN a.BIN -o a.BIN --path m' 'maps'
expect 'tessera-map merge --t' '--theirs'

# Every command's options are the ones its --help lists.
help_options()
{
    # an option line starts with its names: "  -o,--output TEXT  Map file to write"
    "$tool" "$@" --help | awk '/^ +-/ { print $1 }' | tr ',' '\n' | LC_ALL=C sort | paste -sd ' ' -
}
for command in '' check dump build convert diff merge; do
    listed=$(help_options $command)
    if [[ $listed != *--help* ]]; then
        echo "FAIL: no options found in the help of 'tessera-map $command'"
        failures=$((failures + 1))
    fi
    expect "tessera-map ${command:+$command }-" "$listed"
done

if [[ $failures -gt 0 ]]; then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completion: every line completed as expected"
