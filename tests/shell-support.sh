# Sourced by the shell tests (POSIX sh; bash takes it too), from the script's
# own folder: . "$(dirname "$0")/../shell-support.sh". Only definitions: it
# does nothing by itself.

# Says "FAIL: " and the message on standard error and ends the script with
# status 1. In a script that has set failures=0, it counts the failure in
# $failures instead and the script goes on.
fail() {
    echo "FAIL: $*" >&2
    [ -n "${failures:-}" ] || exit 1
    failures=$((failures + 1))
}

# A new temporary folder in $work, removed when the script exits.
# The program run in it stores its options there, not in the user's.
make_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    XDG_CONFIG_HOME="$work/config"
    export XDG_CONFIG_HOME
}

# Runs this script again in an X server of its own (xvfb-run, one screen of
# 1024 × 768 × 24) as `sh SCRIPT --inside ARGUMENT... WORK`, with WORK a new
# temporary folder removed afterwards, and exits with that run's status.
rerun_in_xvfb() {
    make_work
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --inside "$@" "$work" || status=$?
    exit "$status"
}

# gpx_file FILE COUNT [WAYPOINT [HEAD]]: a GPX file with CR LF line ends and
# COUNT waypoints numbered from 0 (at 50.N, 14.N). HEAD goes between <gpx>
# and the first waypoint, WAYPOINT into each waypoint with its number for
# every %d; both are written as they are given, "\r\n" ending each line.
gpx_file() {
    awk -v count="$2" -v waypoint="${3:-}" -v head="${4:-}" 'BEGIN {
        printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx version=\"1.1\" creator=\"test\">\r\n"
        printf "%s", head
        for (i = 0; i < count; i++) {
            inside = waypoint
            gsub(/%d/, i, inside)
            printf "<wpt lat=\"50.%d\" lon=\"14.%d\">\r\n%s</wpt>\r\n", i, i, inside
        }
        printf "</gpx>\r\n"
    }' >"$1"
}

# The id of the first X window named exactly $1, as xwininfo lists it.
xwininfo_window() {
    xwininfo -root -tree | awk -v name="\"$1\"" 'index($0, name) { print $1; exit }'
}

# The id of the first X window named exactly $1, found by the command $4
# (xwininfo_window when not given), waiting up to $2 tenths of a second while
# the process $3 runs. Fails (status 1, nothing printed) when the time is up
# or the process has ended.
x_window() {
    tries=0
    while :; do
        found=$("${4:-xwininfo_window}" "$1")
        [ -z "$found" ] || break
        tries=$((tries + 1))
        [ "$tries" -le "$2" ] || return 1
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    echo "$found"
}

# Waits up to $2 tenths of a second for the process $1 to end: its exit
# status, or 1 if it still runs.
finish() {
    tries=0
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le "$2" ] || return 1
        sleep 0.1
    done
    wait "$1"
}

# The colour of the pixel $2,$3 of the image $1, as ImageMagick names it.
pixel() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info:
}

# Whether the colour $1 is money green (192, 220, 192).
green() {
    case "$1" in
    "srgb(192,220,192)" | "rgb(192,220,192)") return 0 ;;
    *) return 1 ;;
    esac
}
