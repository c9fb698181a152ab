#!/usr/bin/env bash
# tessera-editor --help and --version print and exit without a window, so
# without any display; the version is the project's.
#   info_options_test.sh TESSERA_EDITOR VERSION
set -uo pipefail
editor=$1
version=$2
failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display of any kind: starting the window would fail.
run()
{
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$editor" "$@" >"$work/out" 2>"$work/err"
}

run --version
status=$?
[ "$status" = 0 ] || fail "--version exits with $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "tessera-editor $version" ] || fail "--version prints '$(cat "$work/out")'"
[ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "--version does not end with a line break"

for option in --help -h; do
    run "$option"
    status=$?
    [ "$status" = 0 ] || fail "$option exits with $status: $(cat "$work/err")"
    grep -q -- '--version' "$work/out" || fail "$option does not list --version"
    grep -q '^Usage: tessera-editor' "$work/out" || fail "$option prints no usage line"
    [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "$option does not end with a line break"
    [ ! -s "$work/err" ] || fail "$option writes to stderr: $(cat "$work/err")"
done

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "tessera-editor: --help and --version answer without a display"
