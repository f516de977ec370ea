#!/bin/sh
# The console companion under Wine splits as the Linux program does: every
# real-world file at 1, 7 and 64 KiB gives the same exit status, the same log
# and messages (line ends aside) and the same pieces (their header times
# aside). A file with Czech letters in its name is split under an English
# code page; tracks are cut by day in the same time zone.
# usage: compare.sh LINUX_PROGRAM DORTELGPX_CLI_EXE DATA_FOLDER
# Wine must be set up (WINEPREFIX); see wine-session.sh.
set -eu
. "$(dirname "$0")/../shell-support.sh"
linux=$1
cli=$2
data=$3
make_work
# A failure is counted and the checks go on.
failures=0

# The stamps a run writes into the pieces' headers, and CR LF of the console.
normalise() {
    perl -pe 's/<time>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}/<time>STAMP/g' "$1"
}

# Runs both programs in fresh folders on a copy of the file, with the size
# and any options after it; compares.
compare() {
    file=$1
    size=$2
    shift 2
    name=$(basename "$file")
    rm -rf "$work/linux" "$work/windows"
    mkdir "$work/linux" "$work/windows"
    cp "$file" "$work/linux/$name"
    cp "$file" "$work/windows/$name"
    linux_status=0
    (cd "$work/linux" && env -u DISPLAY -u WAYLAND_DISPLAY "$linux" "$name" "$size" "$@" \
        >out.txt 2>err.txt) || linux_status=$?
    windows_status=0
    (cd "$work/windows" && wine "$cli" "$name" "$size" "$@" >out.txt 2>err.txt) || windows_status=$?
    [ "$linux_status" = "$windows_status" ] ||
        fail "$name at $size: exit status $linux_status on Linux, $windows_status under Wine"
    for log in out.txt err.txt; do
        tr -d '\r' <"$work/windows/$log" >"$work/windows/$log.lf"
        cmp -s "$work/linux/$log" "$work/windows/$log.lf" ||
            fail "$name at $size: $log differs: $(diff "$work/linux/$log" "$work/windows/$log.lf" | head -5)"
    done
    rm -f "$work/windows/out.txt.lf" "$work/windows/err.txt.lf"
    linux_files=$(cd "$work/linux" && ls | grep -v '\.txt$' || true)
    windows_files=$(cd "$work/windows" && ls | grep -v '\.txt$' || true)
    [ "$linux_files" = "$windows_files" ] ||
        fail "$name at $size: files differ: Linux [$linux_files], Wine [$windows_files]"
    pieces=0
    for piece in "$work/linux"/*; do
        case $piece in *.txt) continue ;; esac
        base=$(basename "$piece")
        [ -f "$work/windows/$base" ] || continue
        normalise "$piece" >"$work/a"
        normalise "$work/windows/$base" >"$work/b"
        cmp -s "$work/a" "$work/b" || fail "$name at $size: piece $base differs"
        pieces=$((pieces + 1))
    done
    echo "$name at $size KiB: status $windows_status, $pieces files alike"
}

count=0
for file in "$data"/*.gpx "$data"/*.GPX; do
    [ -f "$file" ] || continue
    for size in 1 7 64; do
        compare "$file" "$size"
    done
    count=$((count + 1))
done
[ "$count" -ge 20 ] || fail "only $count real-world files found in $data"

# Czech letters in the name under an English code page (Wine takes the code
# page from the locale): the name reaches the program whole and its pieces
# are named after it.
czech="$work/žluťoučký kůň.gpx"
cp "$data/geotoad.gpx" "$czech"
LC_ALL=C.UTF-8 compare "$czech" 1
[ -f "$work/windows/žluťoučký kůň001.gpx" ] || fail "no piece žluťoučký kůň001.gpx"
grep -q "Zvolen soubor : žluťoučký kůň.gpx" "$work/windows/out.txt" ||
    fail "the log does not name žluťoučký kůň.gpx: $(head -c 300 "$work/windows/out.txt")"

# Tracks cut by day in the zone Wine takes from TZ, summer time included
# (the nights Prague's clocks change), and at a fixed offset.
nights="$data/../limits/nights.gpx"
TZ=Europe/Prague compare "$nights" 0 --track-days --count 1
[ -f "$work/windows/nights003.gpx" ] || fail "the nights are not cut into four parts under Wine"
TZ=America/New_York compare "$nights" 0 --track-days
compare "$nights" 0 --track-days --time-zone +05:30 --count 1
TZ=Asia/Kolkata compare "$data/blue_hills.gpx" 0 --track-days --track-gap 20

[ "$failures" -eq 0 ] || {
    echo "$failures comparisons failed" >&2
    exit 1
}
echo "all alike"
