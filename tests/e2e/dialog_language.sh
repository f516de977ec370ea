#!/bin/sh
# The window's texts and Qt's own follow the user's language: under a Czech
# locale the window is Czech and the file dialog that its button opens is
# titled "Otevřít"; under C.UTF-8 the window is Czech (as where no language is
# set) and Qt's dialog "Open"; under an English locale both are English. The
# real program in a real X server (Xvfb).
# usage: dialog_language.sh PROGRAM
set -eu
. "$(dirname "$0")/../shell-support.sh"

if [ "${1:-}" != --inside ]; then
    # The locale is made by the test set-up (scripts/test.sh).
    locale -a | grep -qix 'cs_CZ.utf8' ||
        fail "no cs_CZ.UTF-8 locale (localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8)"
    rerun_in_xvfb "$1"
fi

program=$2
work=$3

# The names of the top-level windows now.
windows() {
    xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/\1/p'
}

# Starts the program under the locale, waits for its window of that title,
# opens the file dialog with the button's access key and prints the dialog's
# title.
dialog_title() {
    LANG=$1 LC_ALL=$1 LANGUAGE= "$program" >"$work/out.txt" 2>&1 &
    pid=$!
    x_window "$2" 100 "$pid" >/dev/null || fail "$1: no window \"$2\" within 10 s"
    # The start action shows the button 1100 ms after the window.
    sleep 2
    xdotool key "$3"
    title=
    tries=0
    while [ -z "$title" ] && [ "$tries" -le 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
        title=$(windows | grep -vx "$2" | grep -x 'Otevřít\|Open' || true)
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$title"
}

czech=$(dialog_title cs_CZ.UTF-8 'Dortel GPX souborů' alt+v)
[ "$czech" = "Otevřít" ] || fail "under cs_CZ.UTF-8 the dialog is titled \"$czech\""
unset=$(dialog_title C.UTF-8 'Dortel GPX souborů' alt+v)
[ "$unset" = "Open" ] || fail "under C.UTF-8 the dialog is titled \"$unset\""
english=$(dialog_title en_US.UTF-8 'Dortel GPX files' alt+c)
[ "$english" = "Open" ] || fail "under en_US.UTF-8 the dialog is titled \"$english\""
echo PASS
