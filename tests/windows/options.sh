#!/bin/sh
# The options dialog end to end under Wine in a real X server (Xvfb, no
# window manager; Wine's desktop process started on the same display), on the
# registry of the test prefix:
#  1. started without arguments, Alt+M opens the dialog "Možnosti" over the
#     window; a count that makes no sense shows the error box and the dialog
#     stays open; Esc leaves the stored options as they were (none);
#  2. 2 typed into the first field, Alt+O ticking the check box "Opravit
#     chybné znaky, ..." and Enter store count "2" and fix "1" (REG_SZ) under
#     HKCU\Software\Dortel GPX, the other values empty; a file of 7 waypoints,
#     each with a control byte in its name, then chosen with Alt+V is split
#     with them: the log names them ("Nastavení : počet položek v souboru
#     nejvýše 2, oprava chybných znaků") and the mended bytes;
#  3. the next run of that file at 5000 KiB makes pieces of at most 2
#     waypoints, 4 of them, every waypoint once, its control byte mended to a
#     space; started again without a file, the dialog shows the box ticked,
#     and the fifth Tab from the first field (past "Procházet…") and Space
#     clear it: Enter stores fix "0";
#  4. a stored count that makes no sense (abc) is not used: the same run
#     splits by size alone, so the file stays whole (no piece, or one with
#     every waypoint);
#  5. Alt+J ("Spojit soubory do jedné sady kusů") and Alt+D ("Vynechat
#     duplicitní body") and Enter store join "1" and skipDuplicates "1"; the
#     program started with two files whose waypoints' names overlap makes
#     one set of pieces named after the first, each name once; started
#     again, the dialog shows the boxes ticked: Alt+J and Enter store join
#     "0";
#  6. Alt+N ("Rozdělit stopy po dnech"), then Alt+M to the zone's field and
#     Alt+L to the pause's: a zone of +15:00, then a pause of 0, each show the
#     error box and store nothing; +02:00 and 90 and Enter store trackDays
#     "1", timeZone "+02:00" and trackGap "90"; a track whose third point is
#     past midnight at +02:00 and whose fourth comes 150 minutes later,
#     chosen with Alt+V, is cut into three ("Nastavení : stopy po dnech
#     (UTC+02:00), stopy při přestávce delší než 90 min" in the log); started
#     again, Enter stores them as they were (the dialog showed them); a
#     stored zone of +15:00 is reported in the log and not used: the track
#     stays whole.
# usage: options.sh DORTELGPX_EXE [WINDOW_LOG_EXE]
#   (in Xvfb, Wine set up: see wine-session.sh; WINDOW_LOG_EXE, which prints
#   the window's log, by default tests/window_log.exe beside the program)
set -eu
. "$(dirname "$0")/../shell-support.sh"
. "$(dirname "$0")/wine-windows.sh"

program=$1
window_log=${2:-$(dirname "$program")/tests/window_log.exe}
[ -f "$window_log" ] || fail "no $window_log to read the window's log with"
[ -n "${DISPLAY:-}" ] || fail "no X display: run it in Xvfb with the Wine session started there"
make_work
key='HKCU\Software\Dortel GPX'
forget_options() {
    wine reg delete "$key" /f >/dev/null 2>&1 || true
}
forget_options
trap 'forget_options; rm -rf "$work"' EXIT

# A control byte in every name, which --fix mends to a space.
gpx_file "$work/a.gpx" 7 '  <name>WPT%d\001</name>\r\n'
control=$(printf '\001')

# The shown X windows named "Možnosti", the dialog and its error box: one a
# line. A closed dialog's window may be found for a while after it is gone
# from the screen.
shown_options() {
    xdotool search --onlyvisible --name "^Možnosti\$" 2>/dev/null || true
}
# Waits up to $1 tenths of a second until $2 windows named "Možnosti" are
# shown; fails saying $3 when they are not.
wait_shown_options() {
    tries=0
    until [ "$(shown_options | wc -l)" -eq "$2" ]; do
        tries=$((tries + 1))
        [ "$tries" -le "$1" ] || fail "$3"
        sleep 0.1
    done
}
# Opens the options dialog over the window $1 with Alt+M; its id in $dialog.
open_options() {
    dialog=
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        keys "$1" key alt+m || true
        tries=0
        while [ -z "$dialog" ] && [ "$tries" -le 20 ]; do
            dialog=$(shown_options | head -1)
            tries=$((tries + 1))
            sleep 0.1
        done
        [ -z "$dialog" ] || break
    done
    [ -n "$dialog" ] || fail "Alt+M opened no dialog \"Možnosti\""
    # It takes keys once it has drawn its controls.
    sleep 1
}
# The stored value named $1 as reg shows it, or "(none)".
stored() {
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { print $2 " " $3; found = 1 } END { if (!found) print "(none)" }'
}
# The number of waypoints in the file $1.
waypoints() {
    grep -c '<wpt ' "$1" || true
}
# The window's log in $work/log.txt, LF line ends; waits up to $1 tenths of a
# second for the line $2 in it, and fails saying $3 when it does not come.
wait_log_line() {
    tries=0
    while :; do
        wine "$window_log" 2>/dev/null | tr -d '\r' >"$work/log.txt" || true
        ! grep -qxF "$2" "$work/log.txt" || return 0
        tries=$((tries + 5))
        [ "$tries" -le "$1" ] || fail "$3; the log: $(cat "$work/log.txt")"
        sleep 0.5
    done
}
# Chooses the file $2 of the work folder with Alt+V in the window $1 and
# waits until the run has ended; the log in $work/log.txt.
choose_file() {
    open_file=
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        keys "$1" key alt+v || true
        open_file=$(window "Open" 20 "$pid") && break
        sleep 1
    done
    [ -n "$open_file" ] || fail "Alt+V opened no file dialog after the options"
    # The dialog takes keys once it has drawn its controls.
    sleep 1
    keys "$open_file" type --delay 20 "Z:$(echo "$work" | tr / '\\')\\$2"
    keys "$open_file" key Return
    wait_log_line 600 "Hotovo ..." "the chosen $2 was not split to the end"
}
# Enter closes the error box over the dialog, which stays open; fails
# saying $1 when either does not come or go.
refused() {
    wait_shown_options 100 2 "$1 showed no error box over the dialog"
    box=$(shown_options | grep -vx "$dialog" | head -1)
    keys "$box" key Return
    wait_shown_options 100 1 "the dialog closed with the error box for $1"
    # It takes keys again once the box is gone.
    sleep 1
}

# 1. The dialog, its check and Storno.
start 1
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window without arguments"
open_options "$id"
# Over the window: its middle within a few pixels of the window's.
middle() {
    xdotool getwindowgeometry "$1" |
        awk '/Position/ { split($2, p, ",") } /Geometry/ { split($2, s, "x") }
             END { print p[1] + int(s[1] / 2), p[2] + int(s[2] / 2) }'
}
set -- $(middle "$id") $(middle "$dialog")
[ $(($1 - $3)) -le 3 ] && [ $(($3 - $1)) -le 3 ] && [ $(($2 - $4)) -le 3 ] &&
    [ $(($4 - $2)) -le 3 ] || fail "the dialog's middle $3,$4 is not over the window's $1,$2"
keys "$dialog" type x
keys "$dialog" key Return
wait_shown_options 100 2 "a count of x showed no error box over the dialog"
box=$(shown_options | grep -vx "$dialog" | head -1)
keys "$box" key Return
wait_shown_options 100 1 "the dialog closed with the error box for x"
[ "$(stored count)" = "(none)" ] || fail "a count of x was stored: $(stored count)"
# Still open: Esc cancels what was typed.
sleep 1
keys "$dialog" key ctrl+a
keys "$dialog" type 9
keys "$dialog" key Escape
wait_shown_options 100 0 "Esc left the dialog open"
[ "$(stored count)" = "(none)" ] || fail "Esc stored the count: $(stored count)"
echo "options dialog over the window, error box for x, Esc stored nothing"

# 2. OK stores what was typed and ticked, and a run in the window uses it.
open_options "$id"
keys "$dialog" key ctrl+a
keys "$dialog" type 2
keys "$dialog" key alt+o
keys "$dialog" key Return
wait_shown_options 100 0 "Enter left the dialog open"
[ "$(stored count)" = "REG_SZ 2" ] || fail "Enter stored count $(stored count), not REG_SZ 2"
[ "$(stored fix)" = "REG_SZ 1" ] || fail "Alt+O and Enter stored fix $(stored fix), not REG_SZ 1"
for name in trackPoints routePoints output; do
    value=$(stored "$name")
    [ "$value" = "REG_SZ " ] || fail "$name stored as \"$value\", not an empty REG_SZ"
done
choose_file "$id" a.gpx
for line in "Nastavení : počet položek v souboru nejvýše 2, oprava chybných znaků" \
    "Opraveno bajtů : 7"; do
    grep -qxF "$line" "$work/log.txt" || fail "the run logged no line \"$line\": $(cat "$work/log.txt")"
done
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after the options: exit status $status"
rm -f "$work"/a[0-9][0-9][0-9].gpx
echo "Enter stored count 2 and fix 1, the run in the window logged both, status 0"

# 3. The next run uses the stored count and fix.
start 3 a.gpx 5000
finish "$pid" 1200 || fail "a.gpx 5000 with count 2: exit status $?: $(cat "$work/out3.txt")"
pieces=$(ls "$work" | grep -c '^a[0-9][0-9][0-9]\.gpx$' || true)
[ "$pieces" -eq 4 ] || fail "count 2 made $pieces pieces of 7 waypoints, not 4: $(ls "$work")"
total=0
mended=0
for piece in "$work"/a[0-9][0-9][0-9].gpx; do
    in_piece=$(waypoints "$piece")
    [ "$in_piece" -ge 1 ] && [ "$in_piece" -le 2 ] ||
        fail "$(basename "$piece") holds $in_piece waypoints with count 2"
    total=$((total + in_piece))
    ! grep -q "$control" "$piece" || fail "$(basename "$piece") keeps a control byte with fix"
    mended=$((mended + $(grep -c '<name>WPT[0-9] </name>' "$piece" || true)))
done
[ "$total" -eq 7 ] || fail "the pieces hold $total waypoints, not 7"
[ "$mended" -eq 7 ] || fail "$mended names of 7 have their control byte mended to a space"
rm -f "$work"/a[0-9][0-9][0-9].gpx
echo "stored count 2 and fix: 4 pieces of at most 2 waypoints, names mended"

# The dialog shows the stored box ticked; it is next in the Tab order after
# the folder's button.
start 3b
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window started again"
open_options "$id"
keys "$dialog" key Tab Tab Tab Tab Tab space Return
wait_shown_options 100 0 "Enter left the dialog open after Tab and Space"
[ "$(stored fix)" = "REG_SZ 0" ] || fail "Tab, Space and Enter stored fix $(stored fix), not REG_SZ 0"
[ "$(stored count)" = "REG_SZ 2" ] || fail "Tab, Space and Enter stored count $(stored count)"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after clearing fix: exit status $status"
echo "the stored box shown ticked, the fifth Tab and Space clear it: fix 0"

# 4. A stored count that makes no sense is not used.
wine reg add "$key" /v count /d abc /f >/dev/null 2>&1 || fail "could not store count abc"
start 4 a.gpx 5000
finish "$pid" 1200 || fail "a.gpx 5000 with count abc: exit status $?: $(cat "$work/out4.txt")"
pieces=$(ls "$work" | grep -c '^a[0-9][0-9][0-9]\.gpx$' || true)
[ "$pieces" -le 1 ] || fail "count abc made $pieces pieces of a small file: $(ls "$work")"
[ "$pieces" -eq 0 ] || [ "$(waypoints "$work/a000.gpx")" -eq 7 ] ||
    fail "count abc: the one piece holds $(waypoints "$work/a000.gpx") waypoints, not 7"
echo "stored count abc: split by size alone, $pieces pieces"

# 5. The check boxes of the join and the duplicates, stored and used.
wine reg add "$key" /v count /d "" /f >/dev/null 2>&1 || fail "could not store an empty count"
start 5
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window for the join's boxes"
open_options "$id"
keys "$dialog" key alt+j
keys "$dialog" key alt+d
keys "$dialog" key Return
wait_shown_options 100 0 "Enter left the dialog open after Alt+J and Alt+D"
[ "$(stored join)" = "REG_SZ 1" ] || fail "Alt+J and Enter stored join $(stored join), not REG_SZ 1"
[ "$(stored skipDuplicates)" = "REG_SZ 1" ] ||
    fail "Alt+D and Enter stored skipDuplicates $(stored skipDuplicates), not REG_SZ 1"
[ "$(stored fix)" = "REG_SZ 0" ] || fail "the boxes of the join changed fix: $(stored fix)"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after ticking the join's boxes: exit status $status"
# WPT0 to WPT99, and WPT0 to WPT149: 150 names.
gpx_file "$work/j1.gpx" 100 '  <name>WPT%d</name>\r\n'
gpx_file "$work/j2.gpx" 150 '  <name>WPT%d</name>\r\n'
start 5b j1.gpx j2.gpx 2
finish "$pid" 1200 || fail "j1.gpx j2.gpx with join: exit status $?: $(cat "$work/out5b.txt")"
[ -z "$(ls "$work" | grep '^j2[0-9]')" ] || fail "the joined files made pieces of j2.gpx: $(ls "$work")"
pieces=$(ls "$work" | grep -c '^j1[0-9][0-9][0-9]\.gpx$' || true)
[ "$pieces" -gt 1 ] || fail "the joined files made $pieces pieces: $(ls "$work")"
names=$(cat "$work"/j1[0-9][0-9][0-9].gpx | grep -o '<name>WPT[0-9]*</name>' | sort)
[ "$(echo "$names" | wc -l)" -eq 150 ] && [ "$(echo "$names" | sort -u | wc -l)" -eq 150 ] ||
    fail "the joined pieces hold $(echo "$names" | wc -l) names, $(echo "$names" | sort -u | wc -l) of them different, not 150"
echo "Alt+J and Alt+D stored join 1 and skipDuplicates 1: two files made $pieces pieces, each name once"
start 5c
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window started again after the join"
open_options "$id"
keys "$dialog" key alt+j
keys "$dialog" key Return
wait_shown_options 100 0 "Enter left the dialog open after Alt+J"
[ "$(stored join)" = "REG_SZ 0" ] || fail "Alt+J on the ticked box stored join $(stored join), not REG_SZ 0"
[ "$(stored skipDuplicates)" = "REG_SZ 1" ] || fail "Alt+J changed skipDuplicates: $(stored skipDuplicates)"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after clearing the join: exit status $status"
echo "the stored boxes shown ticked, Alt+J clears the join: join 0"

# 6. The tracks' times: checked, stored, shown again and used.
forget_options
cp "$(dirname "$0")/../data/limits/days.gpx" "$work/days.gpx"
start 6
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window for the tracks' times"
open_options "$id"
keys "$dialog" key alt+n
keys "$dialog" key alt+m
keys "$dialog" type +15:00
keys "$dialog" key Return
refused "a zone of +15:00"
keys "$dialog" key alt+m
keys "$dialog" key ctrl+a
keys "$dialog" type +02:00
keys "$dialog" key alt+l
keys "$dialog" type 0
keys "$dialog" key Return
refused "a pause of 0"
for name in trackDays timeZone trackGap; do
    [ "$(stored "$name")" = "(none)" ] || fail "a refused dialog stored $name: $(stored "$name")"
done
keys "$dialog" key alt+l
keys "$dialog" key ctrl+a
keys "$dialog" type 90
keys "$dialog" key Return
wait_shown_options 100 0 "Enter left the dialog open after the zone +02:00 and the pause 90"
[ "$(stored trackDays)" = "REG_SZ 1" ] || fail "Alt+N and Enter stored trackDays $(stored trackDays)"
[ "$(stored timeZone)" = "REG_SZ +02:00" ] || fail "the zone was stored as $(stored timeZone)"
[ "$(stored trackGap)" = "REG_SZ 90" ] || fail "the pause was stored as $(stored trackGap)"
choose_file "$id" days.gpx
line="Nastavení : stopy po dnech (UTC+02:00), stopy při přestávce delší než 90 min"
grep -qxF "$line" "$work/log.txt" || fail "the run logged no line \"$line\": $(cat "$work/log.txt")"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after the tracks' times: exit status $status"
# Each track opened, then its points' longitudes.
tracks=$(cat "$work"/days[0-9][0-9][0-9].gpx 2>/dev/null |
    grep -o '<trk>\|<trkpt lat="1" lon="[0-9]*"' | sed 's/.*lon="\([0-9]*\)"/\1/' | tr '\n' ' ')
[ "$tracks" = "<trk> 0 1 <trk> 2 <trk> 3 4 " ] ||
    fail "the day at +02:00 and the pause of 90 minutes cut the track as \"$tracks\""
rm -f "$work"/days[0-9][0-9][0-9].gpx
echo "Alt+N, Alt+M and Alt+L: +15:00 and 0 refused, +02:00 and 90 stored, the track cut in three"
start 6b
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window started again after the tracks' times"
open_options "$id"
keys "$dialog" key Return
wait_shown_options 100 0 "Enter left the dialog open with the stored tracks' times"
[ "$(stored trackDays) $(stored timeZone) $(stored trackGap)" = "REG_SZ 1 REG_SZ +02:00 REG_SZ 90" ] ||
    fail "the dialog did not show the stored tracks' times: Enter stored $(stored trackDays)," \
        "$(stored timeZone), $(stored trackGap)"
close_and_wait "$id"
[ "$status" -eq 0 ] || fail "closed after showing the tracks' times: exit status $status"
wine reg add "$key" /v timeZone /d +15:00 /f >/dev/null 2>&1 || fail "could not store zone +15:00"
start 6c
id=$(window "Dortel GPX souborů" 1200 "$pid") || fail "no window with a stored zone of +15:00"
wait_log_line 300 "Uložené možnosti nejsou platné, platí výchozí: Chybná hodnota „Časové pásmo dnů“ : „+15:00“ (±HH:MM nejvýše 14:00 nebo Z, prázdné: místní čas)" \
    "a stored zone of +15:00 was not reported"
close_and_wait "$id"
start 6d days.gpx 5000
finish "$pid" 1200 || fail "days.gpx 5000 with zone +15:00: exit status $?: $(cat "$work/out6d.txt")"
[ -z "$(ls "$work" | grep '^days[0-9]')" ] || fail "a stored zone of +15:00 cut the track: $(ls "$work")"
echo "the stored times shown again; a stored zone of +15:00 reported and not used"
