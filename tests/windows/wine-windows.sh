# Sourced by the window tests under Wine (after ../shell-support.sh): finding
# Wine's windows, starting the program in the work folder ($work, $program),
# keys through XTEST, closing the window.

# The first X window whose name is exactly $1, as xdotool finds Wine's
# windows.
xdotool_window() {
    xdotool search --name "^$1\$" 2>/dev/null | head -1 || true
}
# The same, waiting up to $2 tenths of a second while the process $3 runs.
window() {
    x_window "$1" "$2" "$3" xdotool_window
}
# Starts the program in the work folder with the arguments after $1, its
# output in out$1.txt; its process id in $pid.
start() {
    run=$1
    shift
    (cd "$work" && exec wine "$program" "$@" >"$work/out$run.txt" 2>&1) &
    pid=$!
}
# Keys go to the focused window through XTEST: Wine ignores keys sent to a
# window as X events.
keys() {
    xdotool windowfocus "$1" 2>/dev/null || true
    shift
    xdotool "$@" 2>/dev/null
}
# Closes the program's window $1 as Alt+F4 does and waits up to 30 s for the
# program to end; its exit status in $status.
close_and_wait() {
    keys "$1" key alt+F4
    status=0
    finish "$pid" 300 || status=$?
}
