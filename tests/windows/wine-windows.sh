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
# Presses the key $2 in the program's window $1, once a second, until the
# program shows a window named $3 (a control appears only after the start
# action, 1.1 s after the first activation); prints that window, or nothing
# after ten tries.
press_until() {
    _found=
    for _attempt in 1 2 3 4 5 6 7 8 9 10; do
        sleep 1
        keys "$1" key "$2" || true
        _found=$(window "$3" 20 "$pid") && break
    done
    echo "$_found"
}
# Closes the program's window $1 as Alt+F4 does and waits up to 30 s for the
# program to end; its exit status in $status.
close_and_wait() {
    keys "$1" key alt+F4
    status=0
    finish "$pid" 300 || status=$?
}
