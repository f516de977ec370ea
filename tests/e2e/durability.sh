#!/bin/sh
# A piece is on the disk before it has its name: the program's system calls,
# as strace sees them in all its threads, write each piece into its
# temporary file, flush that file, rename it to the piece's name and flush
# the folder; the pieces get their names in order, the next piece is written
# meanwhile but none further ahead, and every piece has its name and the
# folder is flushed before the run says "Hotovo".
# usage: durability.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"
program=$1
make_work

# About 35 kB of waypoints: pieces of 4 kB.
gpx_file "$work/in.gpx" 600 '<name>W%d</name>\r\n' '<time>2020-01-01T00:00:00Z</time>\r\n'
cd "$work"
# LeakSanitizer cannot work under strace (in the sanitizers' build).
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -y -s 4096 -o trace -e trace=openat,write,fsync,rename \
    "$program" in.gpx 4 >out.txt 2>&1 || fail "the split failed: $(cat out.txt)"
pieces=$(ls in[0-9]*.gpx | wc -l)
[ "$pieces" -ge 4 ] || fail "$pieces pieces made"
[ -z "$(ls ./*.part 2>/dev/null)" ] || fail "a temporary file is left"

# One call a line, in the order the calls began: a call that another thread
# interrupted is joined with its resumption where it began (a call that
# begins after another has ended comes after it), and the thread's number
# goes.
awk '
{ pid = $1; sub(/^[0-9]+ +/, "") }
/<unfinished \.\.\.>$/ { sub(/ <unfinished \.\.\.>$/, ""); begun[pid] = ++n; call[n] = $0; next }
/^<\.\.\. [a-z0-9_]+ resumed>/ { sub(/^<\.\.\. [a-z0-9_]+ resumed>/, ""); call[begun[pid]] = call[begun[pid]] $0; next }
{ call[++n] = $0 }
END { for (i = 1; i <= n; i++) print call[i] }' trace >calls

awk -v pieces="$pieces" '
function bad(why) { print "FAIL: " why " (call " NR ": " $0 ")"; failed = 1; exit 1 }
# The descriptor a call returned.
function result() { return $NF }
/^openat\(.*\.part", .*O_EXCL/ {
    if (opened > renamed + 1) bad("a piece begun before the one two before it had its name")
    opened++; next
}
# With -y each descriptor shows the path it stands for: the temporary file
# of a piece, or the folder.
/^fsync\(/ {
    if (result() != 0) bad("fsync failed")
    match($0, /<[^>]*>/); path = substr($0, RSTART + 1, RLENGTH - 2)
    if (path ~ /\.part$/) { sub(/.*\//, "", path); synced[path] = 1 } else unsynced = ""
    next
}
/^rename\(/ {
    match($0, /"[^"]*"/); from = substr($0, RSTART + 1, RLENGTH - 2)
    if (from != sprintf("in%03d.gpx.part", renamed)) bad(from " renamed out of order")
    if (!(from in synced)) bad(from " renamed before it was flushed")
    if (unsynced != "") bad(from " renamed before the folder of " unsynced " was flushed")
    if (result() != 0) bad("rename failed")
    renamed++; unsynced = from; next
}
/^write\(1[<,].*Hotovo/ {
    if (renamed != pieces || unsynced != "") bad("Hotovo before every piece had its name on the disk")
    done = 1
}
END {
    if (failed) exit 1
    if (renamed != pieces) { print "FAIL: " renamed " renames for " pieces " pieces"; exit 1 }
    if (unsynced != "") { print "FAIL: the folder was not flushed after " unsynced; exit 1 }
    if (!done) { print "FAIL: no Hotovo written"; exit 1 }
}' calls || { echo "--- trace:" >&2; grep -v ENOENT calls | tail -40 >&2; exit 1; }
echo "ok: $pieces pieces flushed before their names, the folder after each"
