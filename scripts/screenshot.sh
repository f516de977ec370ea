#!/usr/bin/env bash
# Takes the README's screenshot: the window started without a file, a file
# chosen with the button, caught in the middle of its run. Needs xvfb-run,
# xdotool and ImageMagick; the sample file (about 66 MB) and its pieces are
# written to FOLDER and removed afterwards.
# usage: scripts/screenshot.sh OUTPUT.png [FOLDER]  (writes OUTPUT-1.png ... OUTPUT-6.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --inside ]; then
    program=$2 folder=$3 shots=$4
    "$program" &
    pid=$!
    sleep 2.5             # the start action shows the button
    xdotool key alt+v     # its access key opens the file dialog
    sleep 1.5
    xdotool type --delay 5 "$folder/caches.gpx"
    xdotool key Return
    for i in 1 2 3 4 5 6; do
        import -window root "$shots/shot$i.png"
    done
    sleep 3
    kill "$pid"
    exit 0
fi

output=$(realpath -m "$1")
folder=$(realpath -m "${2:-$HOME/GPS}")
mkdir -p "$folder"
shots=$(mktemp -d)
trap 'rm -rf "$shots" "$folder"/caches*.gpx' EXIT
awk 'BEGIN {
    printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx version=\"1.1\" creator=\"Dortel\">\r\n"
    printf "<metadata><time>2024-03-07T09:05:01Z</time></metadata>\r\n"
    for (i = 0; i < 500000; i++)
        printf "<wpt lat=\"50.%05d\" lon=\"14.%05d\">\r\n  <name>GC%05d</name>\r\n  <desc>Keška číslo %d</desc>\r\n  <sym>Geocache</sym>\r\n</wpt>\r\n", i, i, i, i
    printf "</gpx>\r\n"
}' >"$folder/caches.gpx"
cmake --build "$root/build" --target dortelgpx >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$root/build/dortelgpx" "$folder" "$shots"
# The window sits centred on the 1024 x 768 screen, without a frame. Six
# frames, OUTPUT-1.png to OUTPUT-6.png: keep one that shows the run going on.
for i in 1 2 3 4 5 6; do
    convert "$shots/shot$i.png" -crop 692x227+166+270 +repage "${output%.png}-$i.png"
done
