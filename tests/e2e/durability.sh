#!/bin/sh
# A piece is on the disk before it has its name: the program's system calls,
# as strace sees them, write each piece into its temporary file, flush that
# file, rename it to the piece's name and flush the folder, before the next
# piece is begun and before the run says "Hotovo".
# usage: durability.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"
program=$1
make_work

# About 35 kB of waypoints: pieces of 4 kB.
gpx_file "$work/in.gpx" 600 '<name>W%d</name>\r\n' '<time>2020-01-01T00:00:00Z</time>\r\n'
cd "$work"
# LeakSanitizer cannot work under strace (in the sanitizers' build).
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -s 4096 -o trace -e trace=openat,write,fsync,close,rename \
    "$program" in.gpx 4 >out.txt 2>&1 || fail "the split failed: $(cat out.txt)"
pieces=$(ls in[0-9]*.gpx | wc -l)
[ "$pieces" -ge 4 ] || fail "$pieces pieces made"
[ -z "$(ls ./*.part 2>/dev/null)" ] || fail "a temporary file is left"

awk -v pieces="$pieces" '
function bad(why) { print "FAIL: " why " (trace line " NR ": " $0 ")"; failed = 1; exit 1 }
# The descriptor a call returned.
function result() { return $NF }
/^openat\(.*\.part", .*O_EXCL/ {
    if (unsynced != "") bad(unsynced " begun before the folder of " unsynced " was flushed")
    match($0, /"[^"]*"/); part[result()] = substr($0, RSTART + 1, RLENGTH - 2); next
}
/^openat\(.*O_DIRECTORY/ { folder[result()] = 1; next }
/^fsync\(/ {
    fd = substr($1, 7) + 0
    if (result() != 0) bad("fsync failed")
    if (fd in part) synced[part[fd]] = 1
    if (fd in folder) unsynced = ""
    next
}
/^close\(/ { fd = substr($1, 7) + 0; delete part[fd]; delete folder[fd]; next }
/^rename\(/ {
    match($0, /"[^"]*"/); from = substr($0, RSTART + 1, RLENGTH - 2)
    if (!(from in synced)) bad(from " renamed before it was flushed")
    if (result() != 0) bad("rename failed")
    renamed++; unsynced = from; next
}
/^write\(1, .*Hotovo/ { if (unsynced != "") bad("Hotovo before the folder was flushed"); done = 1 }
END {
    if (failed) exit 1
    if (renamed != pieces) { print "FAIL: " renamed " renames for " pieces " pieces"; exit 1 }
    if (unsynced != "") { print "FAIL: the folder was not flushed after " unsynced; exit 1 }
    if (!done) { print "FAIL: no Hotovo written"; exit 1 }
}' trace || { echo "--- trace:" >&2; grep -v ENOENT trace | tail -40 >&2; exit 1; }
echo "ok: $pieces pieces flushed before their names, the folder after each"
