#!/bin/sh
# The options dialog of the real program in a real X server (Xvfb): Alt+M
# opens it, a count of 2 typed, the tracks' times set with their access keys
# (Alt+N ticks the days, Alt+M and Alt+L go to the zone's and the pause's
# fields) and Enter store them in the user's configuration folder; the
# program started again with a file splits it two waypoints a piece. A
# stored value that makes no sense leaves the split to the size.
# usage: options_dialog.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"

[ "${1:-}" = --inside ] || rerun_in_xvfb "$1"

program=$2
work=$3
XDG_CONFIG_HOME="$work/config"
export XDG_CONFIG_HOME
stored="$XDG_CONFIG_HOME/Dortel GPX/dortelgpx.conf"

windows() {
    xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/\1/p'
}

"$program" >"$work/out1.txt" 2>&1 &
pid=$!
x_window 'Dortel GPX souborů' 100 "$pid" >/dev/null || fail "no window within 10 s"
sleep 2
xdotool key alt+m
tries=0
until windows | grep -qx 'Možnosti'; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || fail "Alt+M opened no dialog \"Možnosti\""
    sleep 0.1
done
# The first field has the focus.
sleep 0.5
xdotool type --delay 20 2
xdotool key alt+n alt+m
xdotool type --delay 20 +02:00
xdotool key alt+l
xdotool type --delay 20 90
xdotool key Return
tries=0
until grep -qx 'count=2' "$stored" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || fail "count=2 not stored in $stored: $(cat "$stored" 2>&1)"
    sleep 0.1
done
for line in trackDays=1 timeZone=+02:00 trackGap=90; do
    grep -qxF "$line" "$stored" || fail "$line not stored in $stored: $(cat "$stored")"
done
kill "$pid"
wait "$pid" 2>/dev/null || true

# Started again with a file: the stored count splits it.
gpx_file "$work/a.gpx" 5 '  <name>WPT%d</name>\r\n' \
    '<metadata><time>2020-01-01T00:00:00Z</time></metadata>\r\n'
status=0
timeout 60 "$program" "$work/a.gpx" 5000 >"$work/out2.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the run with a file ended with status $status"
for piece in a000 a001 a002; do
    [ -f "$work/$piece.gpx" ] || fail "no $piece.gpx: $(ls "$work")"
    count=$(grep -c '<wpt ' "$work/$piece.gpx")
    [ "$count" -le 2 ] || fail "$piece.gpx holds $count waypoints"
done
[ ! -f "$work/a003.gpx" ] || fail "a fourth piece"

# Nonsense stored: the size alone decides, and the file is too small to cut.
rm -f "$work"/a0*.gpx
printf '[General]\ncount=abc\n' >"$stored"
status=0
timeout 60 "$program" "$work/a.gpx" 5000 >"$work/out3.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the run with nonsense stored ended with status $status"
[ ! -f "$work/a000.gpx" ] || fail "a piece made though nothing should cut the file"
grep -qx 'count=abc' "$stored" || fail "the nonsense was written over"
echo PASS
