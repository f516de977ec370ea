#!/bin/sh
# End to end under Wine in a real X server (Xvfb, no window manager; Wine's
# desktop process must have been started on the same display):
#  1. dortelgpx.exe FILE.gpx 10 shows its window "Dortel GPX souborů" (client
#     692 × 227, money green), splits and ends with status 0;
#  2. started without arguments: 10 typed replaces the selected 5000 in the
#     size field; the button shows; Alt+V opens the file dialog, the two files
#     chosen there at once (a GPX file and a zip, typed in quotes in their
#     folder) are split in pieces of 10 KiB, one line of the log counts them,
#     and the window stays open until it is closed (status 0);
#  3. a size that is not a number shows the error report (caption
#     "Dortel GPX"); once it and the window are closed the status is 1;
#  4. a file without .gpx shows the extension message; status 2;
#  5. at 144 dots per inch the window is scaled with its font;
#  6. with LANGUAGE=en the window is English: its title "Dortel GPX files",
#     --help's usage, and Alt+O (of "&Options…") opens the dialog "Options";
#  7. in Czech and in English, at 96 and at 144 dots per inch, every text of
#     the window and of the options dialog fits its control (window_fit.exe
#     runs them and measures each text in its control's font), and the texts
#     are the language's;
#  8. files dropped from Explorer (window_events.exe posts the DROPFILES
#     block inside the program's process, as Wine carries no drop from
#     another one): one file is split whatever its extension, also when the
#     program was started with a file; of three, a file and a zip are split
#     and one error box names the third, which is not there; a folder among
#     them shows a message and nothing is split; one dropped during a run
#     starts nothing; the window takes no drop while a run or a dialog is on;
# 10. a real drag from an X program (tests/windows/xdnd-drop.c, the XDND
#     protocol of Linux file managers, which Wine turns into WM_DROPFILES):
#     one file is taken and split; two are taken and both split; during a
#     run the window refuses the drag, and takes one again once the run is
#     over;
#  9. the button's picture and text stand together in its middle, at 96 and
#     144 dots per inch; moved to a screen of 144 dots per inch (WM_DPICHANGED,
#     which Wine 8 does not send by itself), the window started at 96 takes
#     the suggested place and looks as it does when started at 144: its
#     screenshot is the same, but for the parts Wine draws at the system's
#     metrics (the log's scroll bar, the up-down arrows).
# usage: window.sh DORTELGPX_EXE [WINDOW_FIT_EXE [WINDOW_EVENTS_EXE [WINDOW_LOG_EXE]]]
#   (in Xvfb, Wine set up: see wine-session.sh; the test programs by default
#   tests/window_fit.exe, tests/window_events.exe and tests/window_log.exe
#   beside the program)
set -eu
. "$(dirname "$0")/../shell-support.sh"
. "$(dirname "$0")/wine-windows.sh"

program=$1
window_fit=${2:-$(dirname "$program")/tests/window_fit.exe}
[ -f "$window_fit" ] || fail "no $window_fit to measure the texts with"
window_events=${3:-$(dirname "$program")/tests/window_events.exe}
[ -f "$window_events" ] || fail "no $window_events to drop files and change the density with"
window_log=${4:-$(dirname "$program")/tests/window_log.exe}
[ -f "$window_log" ] || fail "no $window_log to read the window's log with"
[ -n "${DISPLAY:-}" ] || fail "no X display: run it in Xvfb with the Wine session started there"
make_work

# 7. Runs window_fit.exe in the language $1 at $2 dots per inch: every text
#    fits, and the texts after $3 are among the titles and texts it measured.
tab=$(printf '\t')
fits() {
    fit_status=0
    LANGUAGE=$1 wine "$window_fit" >"$work/fit.txt" 2>&1 || fit_status=$?
    tr -d '\r' <"$work/fit.txt" >"$work/fit-$1-$2.txt"
    [ "$fit_status" -eq 0 ] ||
        fail "$1 at $2 dots per inch: status $fit_status: $(grep -v "${tab}fits\$" "$work/fit-$1-$2.txt")"
    language=$1
    dpi=$2
    shift 3
    for text in "$@"; do
        awk -F "$tab" -v text="$text" '$2 == text { found = 1 } END { exit !found }' \
            "$work/fit-$language-$dpi.txt" ||
            fail "$language at $dpi dots per inch: no text \"$text\": $(cat "$work/fit-$language-$dpi.txt")"
    done
    echo "$language at $dpi dots per inch: $(grep -c "${tab}fits\$" "$work/fit-$language-$dpi.txt") texts fit," \
        "the window's font $(awk -F "$tab" '$1 == "font" { print $2; exit }' "$work/fit-$language-$dpi.txt")"
}
fits_both() {
    fits cs "$1" -- "Dortel GPX souborů" "Velikost výsledných souborů" "&Vyber GPX soubor" \
        "&Možnosti…" "Možnosti" "&Opravit chybné znaky, pro které přístroj soubor odmítne" \
        "Spo&jit soubory do jedné sady kusů" "Vynechat &duplicitní body" \
        "Rozdělit stopy po d&nech" "Časové pás&mo dnů:" "místní čas" \
        "Rozdělit stopy při přestávce de&lší než" "min" "Storno"
    fits en "$1" -- "Dortel GPX files" "Size of the pieces" "&Choose GPX file" "&Options…" \
        "Options" "&Items per file at most:" "&Output folder:" "no limit" "&Browse…" \
        "&Fix bad characters for which a receiver refuses the file" \
        "&Join the files into one set of pieces" "Leave out &duplicate waypoints" \
        "&Cut tracks by day" "Time &zone of the days:" "local time" \
        "Cut tracks at pauses &longer than" "min" "Cancel"
}

# About 32 kB of waypoints: pieces of 10 KiB.
gpx_file "$work/a.gpx" 500 '  <name>WPT%d</name>\r\n' \
    '<metadata><time>2020-01-01T00:00:00Z</time></metadata>\r\n'
cp "$work/a.gpx" "$work/b.gpx"
cp "$work/a.gpx" "$work/c.gpx"
# A zip of a GPX file, for the dialog.
mkdir "$work/zipped"
cp "$work/a.gpx" "$work/zipped/e-zipped.gpx"
(cd "$work/zipped" && zip -q ../e.zip e-zipped.gpx)

# Enter closes the message box $2 over the window $1; the program must go on
# (else it fails naming the box as $3) until the window is closed. The window
# takes no input while the box is open: closing it ends the program only
# when Enter has closed the box. The exit status in $status.
close_box() {
    keys "$2" key Return
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "the program ended with the $3"
    close_and_wait "$1"
}

# The window's program has no console of its own, but --version and --help
# still reach redirected output.
wine "$program" --version >"$work/version.txt" || fail "--version: exit status $?"
version=$(tr -d '\r' <"$work/version.txt")
echo "$version" | grep -Eq '^dortelgpx [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$' ||
    fail "--version printed: $version"
wine "$program" --help | tr -d '\r' >"$work/help.txt"
grep -q '^použití: dortelgpx' "$work/help.txt" || fail "--help printed no usage"
# Windows' help names the console companion, not Qt's platform variable.
grep -q 'dortelgpx-cli\.exe' "$work/help.txt" && ! grep -q QT_QPA "$work/help.txt" ||
    fail "--help does not name dortelgpx-cli.exe for console runs: $(cat "$work/help.txt")"

# 1. A command-line run ends by itself. The first window of a fresh Wine
#    prefix waits for Wine's own start (fonts, the desktop): up to 2 minutes.
start 1 a.gpx 10
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window \"Dortel GPX souborů\" for a.gpx"
status=0
finish "$pid" 600 || status=$?
[ "$status" -eq 0 ] || fail "a.gpx 10: exit status $status: $(cat "$work/out1.txt")"
[ -f "$work/a000.gpx" ] && [ -f "$work/a003.gpx" ] || fail "a.gpx 10: pieces missing: $(ls "$work")"
echo "command-line run: window $id, pieces $(ls "$work" | grep -c '^a0'), status 0"

# 2. The button and the file dialog; the window stays open.
start 2
id=$(window "Dortel GPX souborů" 300 "$pid") || fail "no window without arguments"
set -- $(xdotool getwindowgeometry "$id" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
[ "$1 $2" = "692 227" ] || fail "client area $1 × $2, not 692 × 227"
# The size field has the focus with its text selected: typing replaces it.
sleep 1
keys "$id" type 10
# Alt+V opens the dialog only once the button is there.
dialog=$(press_until "$id" alt+v "Open")
[ -n "$dialog" ] || fail "Alt+V opened no file dialog"
import -window "$id" "$work/window.png"
set -- $(identify -format "%w %h" "$work/window.png")
[ "$1 $2" = "692 227" ] || fail "screenshot of the window is $1 × $2"
for point in "5 5" "100 20" "170 20" "5 169"; do
    set -- $point
    colour=$(pixel "$work/window.png" "$1" "$2")
    green "$colour" || fail "pixel $1,$2 is $colour, not money green"
done
# The button's place is not green: it is shown.
green "$(pixel "$work/window.png" 614 16)" && fail "no button at 541,4 147 × 25"
# The dialog takes keys once it has drawn its controls. The work folder,
# then two files of it at once, each in quotes.
sleep 1
keys "$dialog" type --delay 20 "Z:$(echo "$work" | tr / '\\')"
keys "$dialog" key Return
sleep 1
keys "$dialog" type --delay 20 '"b.gpx" "e.zip"'
keys "$dialog" key Return
tries=0
until [ -f "$work/b003.gpx" ] && [ -f "$work/e-zipped003.gpx" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || {
        import -window root "$work/dialog.png"
        cp "$work/dialog.png" "${DORTELGPX_E2E_SHOTS:-$work}/" 2>/dev/null || true
        fail "the chosen files b.gpx and e.zip were not split: $(ls "$work")"
    }
    sleep 0.1
done
# One line counts them and their pieces once both are done.
tries=0
until wine "$window_log" 2>/dev/null | tr -d '\r' >"$work/log2.txt" &&
    pieces=$(ls "$work" | grep -cE '^(b|e-zipped)[0-9]{3}\.gpx$') &&
    grep -qx "Rozděleno vstupů : 2, s chybou : 0, vytvořeno souborů celkem : $pieces" "$work/log2.txt"; do
    tries=$((tries + 1))
    [ "$tries" -le 60 ] || fail "no line counting the two chosen files: $(cat "$work/log2.txt")"
    sleep 0.5
done
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the window closed after a run started with the button"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after a chosen file: exit status $status"
echo "button run: dialog $dialog, b.gpx and e.zip chosen at once and split, window stayed open, status 0"

# 3. The error report.
start 3 c.gpx xyz
id=$(window "Dortel GPX souborů" 300 "$pid") || fail "no window for c.gpx xyz"
report=$(window "Dortel GPX" 100 "$pid") || fail "no error report for the size xyz"
import -window "$report" "$work/report.png"
close_box "$id" "$report" "error report"
[ "$status" -eq 1 ] || fail "a failed run: exit status $status, not 1"
[ ! -f "$work/c000.gpx" ] || fail "a piece made with the size xyz"
echo "error report shown, status 1"

# 4. A file without the .gpx extension: the message box, then the window
#    stays until it is closed (status 2), and nothing is split.
cp "$work/a.gpx" "$work/d.txt"
start 4 d.txt
id=$(window "Dortel GPX souborů" 300 "$pid") || fail "no window for d.txt"
box=$(window "Dortel GPX" 100 "$pid") || fail "no message box for d.txt"
close_box "$id" "$box" "extension message"
[ "$status" -eq 2 ] || fail "a file without .gpx: exit status $status, not 2"
[ ! -f "$work/d000.txt" ] || fail "a file without .gpx was split"
echo "extension message shown, status 2"

# 6. In English.
LANGUAGE=en wine "$program" --help | tr -d '\r' >"$work/help-en.txt"
grep -q '^usage: dortelgpx' "$work/help-en.txt" && grep -q '^dortelgpx-cli\.exe' "$work/help-en.txt" ||
    fail "--help with LANGUAGE=en printed no English usage: $(cat "$work/help-en.txt")"
LANGUAGE=en start 6
id=$(window "Dortel GPX files" 300 "$pid") || fail "no window \"Dortel GPX files\" with LANGUAGE=en"
dialog=$(press_until "$id" alt+o "Options")
[ -n "$dialog" ] || fail "Alt+O opened no dialog \"Options\" with LANGUAGE=en"
sleep 1
keys "$dialog" key Escape
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "the English window: exit status $status"
echo "English: window \"Dortel GPX files\", Alt+O opened \"Options\""

# 7. The texts fit at 96 dots per inch.
fits_both 96

# 8. Files dropped on the window.
windows_work="Z:$(echo "$work" | tr / '\\')"
gpx_file "$work/started.txt" 40
for name in dropped.txt one.gpx two.gpx late.gpx zipped.gpx; do
    gpx_file "$work/$name" 100
done
(cd "$work" && zip -q -m three.zip zipped.gpx)
mkdir "$work/maps"
gpx_file "$work/maps/inside.gpx" 100
# Some 350 pieces of 2 KiB: long enough for a drop in the middle of it.
gpx_file "$work/big.gpx" 10000 '  <name>WPT%d</name>\r\n'
events_status=0
wine "$window_events" drop "$windows_work" >"$work/drop.txt" 2>&1 || events_status=$?
tr -d '\r' <"$work/drop.txt" | grep -E '^(ok|FAIL):' || true
[ "$events_status" -eq 0 ] || fail "drops: status $events_status: $(cat "$work/drop.txt")"

# 10. Files dragged from an X program. drag FILE...: what the window says to
#     the drag ("accepted" or "refused"); a taken drag is dropped.
cc -O2 -o "$work/xdnd-drop" "$(dirname "$0")/xdnd-drop.c" -lX11 || fail "cannot build xdnd-drop"
for name in x-one x-a x-b x-late x-after; do
    gpx_file "$work/$name.gpx" 100
done
gpx_file "$work/x-big.gpx" 20000 '  <name>WPT%d</name>\r\n'
start 10 --size 2
id=$(window "Dortel GPX souborů" 300 "$pid") || fail "no window for the drags"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$id")"
drag() {
    "$work/xdnd-drop" "$id" $((X + 300)) $((Y + 100)) "$@" || fail "the window did not answer a drag"
}
# wait_for FILE: up to 60 s.
wait_for() {
    tries=0
    until [ -f "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 600 ] || fail "no $1: $(ls "$work")"
        sleep 0.1
    done
}
[ "$(drag "$work/x-one.gpx")" = accepted ] || fail "one file dragged from X was refused"
wait_for "$work/x-one001.gpx"
[ "$(drag "$work/x-a.gpx" "$work/x-b.gpx")" = accepted ] || fail "two files dragged from X were refused"
wait_for "$work/x-a001.gpx"
wait_for "$work/x-b001.gpx"
drag "$work/x-big.gpx" >/dev/null
wait_for "$work/x-big000.gpx"
[ "$(drag "$work/x-late.gpx")" = refused ] || fail "a drag during a run was not refused"
tries=0
until [ "$(drag "$work/x-after.gpx")" = accepted ]; do
    tries=$((tries + 1))
    [ "$tries" -le 120 ] || fail "drags still refused a minute after the run began"
    sleep 0.5
done
wait_for "$work/x-after001.gpx"
sleep 1
[ ! -f "$work/x-late000.gpx" ] || fail "x-late.gpx, dragged during a run, was split"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "after the drags: exit status $status"
echo "dragged from X: one file split, two split, refused during a run and taken after it"

# 9. The button at 96 dots per inch, and the window moved to 144.
# shot NAME MODE [DPI]: window_events.exe's MODE into $work/NAME.bmp.
shot() {
    events_status=0
    wine "$window_events" "$2" "$windows_work\\$1.bmp" ${3:-} >"$work/$1.txt" 2>&1 ||
        events_status=$?
    tr -d '\r' <"$work/$1.txt" | grep -E '^(ok|FAIL):' || true
    [ "$events_status" -eq 0 ] || fail "$1: status $events_status: $(cat "$work/$1.txt")"
}
shot start96 shot
shot moved144 rescale 144

# 5. At 144 dots per inch the font is taller and the window scaled with it:
#    692 × 227 times the line height / 13, the same shape.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "could not set 144 dots per inch"
start 5
id=$(window "Dortel GPX souborů" 300 "$pid") || fail "no window at 144 dots per inch"
sleep 2
set -- $(xdotool getwindowgeometry "$id" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')
close_and_wait "$id"
width=$1
height=$2
# 7. The texts fit at 144 dots per inch.
fits_both 144
# 9. Started at 144 dots per inch: the screenshot of the window moved there,
#    the parts Wine draws at the system's metrics blacked out in both.
shot start144 shot
system=$(cat "$work/moved144.txt" "$work/start144.txt" | tr -d '\r' |
    awk '$1 == "system" { printf " rectangle %d,%d %d,%d", $2, $3, $4 - 1, $5 - 1 }')
for name in start144 moved144; do
    convert "$work/$name.bmp" -fill black -draw "$system" "$work/$name.png"
    convert "$work/$name.png" "rgb:$work/$name.rgb"
done
cmp -s "$work/start144.rgb" "$work/moved144.rgb" || {
    cp "$work/start144.png" "$work/moved144.png" "${DORTELGPX_E2E_SHOTS:-$work}/" 2>/dev/null || true
    fail "moved to 144 dots per inch, the window differs from one started there in" \
        "$(cmp -l "$work/start144.rgb" "$work/moved144.rgb" | wc -l) bytes"
}
echo "moved to 144 dots per inch: the same screenshot as started there"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
set -- "$width" "$height"
[ "$1" -ge 900 ] || fail "at 144 dots per inch the client area is $1 × $2, not scaled"
# The height as the width's line height / 13 gives it, to a pixel of rounding.
expected=$(($1 * 227 / 692))
[ "$2" -ge $((expected - 1)) ] && [ "$2" -le $((expected + 1)) ] ||
    fail "at 144 dots per inch the client area is $1 × $2, not the shape of 692 × 227"
echo "144 dots per inch: client area $1 × $2"
