#!/bin/sh
# A run killed after a piece was flushed and before it got its name, while
# the next piece was written meanwhile: strace holds the second rename for a
# while, and the program is killed in it. The pieces before keep their names
# and are whole, the two pieces begun are left under their temporary names
# only (the one flushed whole), no name is given out of order, and the next
# run replaces the temporary files and makes every piece.
# usage: killed_unnamed.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"
program=$1
make_work

# About 35 kB of waypoints: pieces of 4 kB.
gpx_file "$work/in.gpx" 600 '<name>W%d</name>\r\n' '<time>2020-01-01T00:00:00Z</time>\r\n'
cd "$work"
# The first piece is named at once; the second piece's rename waits a minute.
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -o /dev/null -e trace=rename -e inject=rename:delay_enter=60000000:when=2 \
    "$program" in.gpx 4 >out.txt 2>&1 &
tracer=$!
# Waits until the third piece has been begun; written whole in far less
# than the half second after, it then waits for the second piece's name.
tries=0
until [ -e in002.gpx.part ] && grep -q 'Vytváření souboru : .*in002.gpx' out.txt; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] && kill -0 "$tracer" 2>/dev/null || {
        kill "$tracer" 2>/dev/null || true
        fail "the run did not reach the third piece: $(cat out.txt)"
    }
    sleep 0.1
done
sleep 0.5
pkill -KILL -P "$tracer" || fail "the program had already ended: $(cat out.txt)"
# strace would otherwise sit out the rest of its wait.
kill -KILL "$tracer" 2>/dev/null || true
wait "$tracer" 2>/dev/null || true

[ "$(ls in[0-9]*.gpx)" = in000.gpx ] || fail "named pieces after the kill: $(ls in[0-9]*.gpx)"
xmllint --noout in000.gpx || fail "in000.gpx is not well-formed"
[ "$(ls ./*.part | tr '\n' ' ')" = "./in001.gpx.part ./in002.gpx.part " ] ||
    fail "temporary files after the kill: $(ls ./*.part)"
xmllint --noout in001.gpx.part || fail "the piece flushed before the kill is not whole"
first=$(cat in000.gpx)

env -u DISPLAY -u WAYLAND_DISPLAY "$program" in.gpx 4 >out.txt 2>&1 || fail "the run after the kill failed: $(cat out.txt)"
[ -z "$(ls ./*.part 2>/dev/null)" ] || fail "a temporary file is left: $(ls ./*.part)"
pieces=$(ls in[0-9]*.gpx | wc -l)
[ "$pieces" -ge 8 ] || fail "$pieces pieces made"
for piece in in[0-9]*.gpx; do
    xmllint --noout "$piece" || fail "$piece is not well-formed"
done
# The first piece again, but for the time stamp in its header.
[ "$(grep -v '<time>' in000.gpx)" = "$(printf '%s\n' "$first" | grep -v '<time>')" ] ||
    fail "the first piece differs from the one made before the kill"
echo "ok: killed before the second piece's name, $pieces pieces made by the next run"
