#!/usr/bin/env bash
# Takes the README's screenshots: the window started without a file, a file
# chosen with the button, caught in the middle of its run. Needs xvfb-run,
# xdotool and ImageMagick; the sample file (about 66 MB) and its pieces are
# written to FOLDER and removed afterwards.
# usage: scripts/screenshot.sh [--language CODE] [--build DIR] OUTPUT.png [FOLDER]
#   (writes OUTPUT-1.png ... OUTPUT-6.png)
#   --language  the program's language, given to it as LANGUAGE: cs (the
#               default, whatever the caller's locale) or en
#   --build     the build folder to build the program in and run it from,
#               default build
# The README's pictures: docs/window.png (cs) and docs/window-en.png (en),
# each one frame of a run of this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --inside ]; then
    program=$2 folder=$3 shots=$4 language=$5
    # Options stored by the user's own runs stay out of the picture.
    LANGUAGE=$language XDG_CONFIG_HOME=$shots/config "$program" &
    pid=$!
    sleep 2.5             # the start action shows the button
    # Its access key opens the file dialog: Alt+V in Czech, Alt+C in English.
    case $language in
    en) xdotool key alt+c ;;
    *) xdotool key alt+v ;;
    esac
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

language=cs
build=$root/build
while [ $# -gt 0 ]; do
    case $1 in
    --language) language=$2; shift 2 ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
    esac
done
case $language in
cs | en) ;;
*) echo "the program speaks cs and en, not $language" >&2; exit 2 ;;
esac
[ $# -ge 1 ] || { echo "usage: $0 [--language CODE] [--build DIR] OUTPUT.png [FOLDER]" >&2; exit 2; }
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
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target dortelgpx >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$build/dortelgpx" "$folder" "$shots" "$language"
# The window sits centred on the 1024 x 768 screen, without a frame. Six
# frames, OUTPUT-1.png to OUTPUT-6.png: keep one that shows the run going on.
for i in 1 2 3 4 5 6; do
    convert "$shots/shot$i.png" -crop 692x227+166+270 +repage "${output%.png}-$i.png"
done
