#!/bin/sh
# Without a window the program needs no Qt library: the executable names
# none, and a split on the console, --help and --version load none. A
# program that cannot load its widgets module says so and exits with 1.
# usage: coreonly.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"
program=$1
make_work

needed=$(readelf -d "$program" | awk '/NEEDED/ { print $NF }')
echo "$needed" | grep -q 'libc\.so' || fail "readelf shows no libc among: $needed"
if echo "$needed" | grep -q 'libQt'; then
    fail "the executable needs $(echo "$needed" | grep 'libQt' | tr '\n' ' ')"
fi

# The libraries a run loaded, from LD_DEBUG's report in the given file.
no_qt_loaded() {
    grep -q 'libstdc++' "$1" || fail "LD_DEBUG shows no library loads for $2"
    if grep -Eq 'libQt|dortelwidgets' "$1"; then
        fail "$2 loaded $(grep -Eo 'libQt[^ ]*|[^ /]*dortelwidgets[^ ]*' "$1" | sort -u | tr '\n' ' ')"
    fi
}

# About 5 kB of waypoints: pieces of 1 kB.
gpx_file "$work/a.gpx" 100
env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$program" "$work/a.gpx" 1 >"$work/out.txt" \
    2>"$work/libs.txt" || fail "console split: $(cat "$work/out.txt")"
[ -f "$work/a000.gpx" ] && [ -f "$work/a001.gpx" ] || fail "no pieces written"
no_qt_loaded "$work/libs.txt" "the console split"
for option in --help --version; do
    DISPLAY=:0 LD_DEBUG=libs "$program" $option >"$work/out.txt" 2>"$work/libs.txt" ||
        fail "$option failed"
    grep -q 'dortelgpx' "$work/out.txt" || fail "$option printed: $(cat "$work/out.txt")"
    no_qt_loaded "$work/libs.txt" "$option"
done

# Alone in a folder, without its module, with a display to show a window on.
cp "$program" "$work/alone"
status=0
DISPLAY=:0 "$work/alone" "$work/a.gpx" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "without its module the program exits with $status"
grep -q '^dortelgpx: Nelze načíst modul okna libdortelwidgets.so: ' "$work/err.txt" ||
    fail "no error naming the module: $(cat "$work/err.txt")"
echo PASS
