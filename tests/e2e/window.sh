#!/bin/sh
# End to end: the real program in a real X server (Xvfb, no window manager, so
# the window has no frame). Started with a file argument, its window shows,
# the pieces are made and it exits with 0; a screenshot of the window is
# checked for its size and its money-green background.
# usage: window.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"

[ "${1:-}" = --inside ] || rerun_in_xvfb "$1"

program=$2
work=$3

# About 1.8 MB of waypoints: several pieces of 500 KiB.
gpx_file "$work/caches.gpx" 16000 \
    '  <name>WPT%d</name>\r\n  <desc>a waypoint of the end-to-end test</desc>\r\n' \
    '<metadata><time>2020-01-01T00:00:00Z</time></metadata>\r\n'

"$program" "$work/caches.gpx" 500 >"$work/out.txt" 2>&1 &
pid=$!

# The window, by its caption.
id=$(x_window "Dortel GPX souborů" 100 "$pid") || {
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the program ended before its window showed"; }
    fail "no window within 10 s"
}
geometry=$(xwininfo -id "$id" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
set -- $geometry
x=$1 y=$2 w=$3 h=$4
echo "window $id at $x,$y size ${w}x$h"

# The screenshot, once the window has been painted: it is shown before its
# first paint, which a busy machine may put off for a while.
tries=0
while :; do
    import -window root "$work/screen.png"
    green "$(pixel "$work/screen.png" $((x + 5)) $((y + 5)))" && break
    tries=$((tries + 1))
    [ "$tries" -le 20 ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

# The program ends by itself once the file is split.
status=0
finish "$pid" 1200 || status=$?
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the program did not end within 120 s"
fi
[ "$status" -eq 0 ] || { cat "$work/out.txt" >&2; fail "exit status $status"; }

# The pieces: at least three, each complete, together the input's waypoints.
pieces=0
for piece in "$work"/caches[0-9][0-9][0-9].gpx; do
    [ -s "$piece" ] || fail "no pieces"
    pieces=$((pieces + 1))
    tail -c 8 "$piece" | grep -q '</gpx>' || fail "$piece does not end with </gpx>"
done
[ "$pieces" -ge 3 ] || fail "$pieces pieces"
waypoints=$(cat "$work"/caches[0-9][0-9][0-9].gpx | grep -c '</wpt>')
[ "$waypoints" -eq 16000 ] || fail "$waypoints waypoints in the pieces, not 16000"

# 692 x 227 at 96 dots per inch; scaled alike in both directions otherwise.
[ "$w" -ge 692 ] || fail "window width $w"
[ $((w * 227 - h * 692)) -le 692 ] && [ $((h * 692 - w * 227)) -le 692 ] ||
    fail "window size ${w}x$h is not 692x227 scaled"
centre_x=$(((1024 - w) / 2))
centre_y=$(((768 - h) / 2))
[ "$x" -eq "$centre_x" ] && [ "$y" -eq "$centre_y" ] || fail "window not centred: $x,$y"

# Money green where only the background shows: left of the size label, and
# where the (hidden) button would be.
for point in "$((x + 5)) $((y + 5))" "$((x + w * 100 / 692)) $((y + h * 15 / 227))" \
    "$((x + w * 600 / 692)) $((y + h * 15 / 227))"; do
    set -- $point
    colour=$(pixel "$work/screen.png" "$1" "$2")
    green "$colour" || fail "pixel $1,$2 is $colour, not money green"
done

# An argument that the toolkit would take for one of its own options is the
# user's: "-reverse" is a file without the .gpx extension, so the extension
# message (caption "Dortel GPX") shows.
"$program" -reverse >"$work/option.txt" 2>&1 &
pid=$!
x_window "Dortel GPX" 100 "$pid" >/dev/null || {
    kill "$pid" 2>/dev/null || echo "the program has ended:" >&2
    cat "$work/option.txt" >&2
    fail "no extension message for -reverse"
}
kill "$pid"
echo "PASS"
