#!/bin/sh
# The installer and the portable zip under Wine: a silent install puts both
# programs, the README and the manual (docs\manual.md, where the README's
# links lead) into Program Files, a Start-menu entry, the
# "Open with" entry and the verb "Split in Dortel GPX" for GPX files (not the
# default action) and the "Send to" entry of the user; the installed console
# program splits a file, the verb's command splits one in the window, and
# the "Send to" entry, given two files as Explorer gives it the selected
# ones, splits both; the silent uninstall removes all of it. The zip holds
# both programs, the README and the manual, laid out alike. Started without
# /S, its first page is Czech for a Czech user (Wine takes the display
# language from LC_ALL), English for the default (English) user and for a
# German one.
# usage: installer.sh DORTELGPX_SETUP_EXE DORTELGPX_WIN64_ZIP
#        (in Xvfb, Wine set up: see wine-session.sh)
set -eu
. "$(dirname "$0")/../shell-support.sh"
. "$(dirname "$0")/wine-windows.sh"
setup=$1
zip=$2
[ -n "${DISPLAY:-}" ] || fail "no X display: run it in Xvfb with the Wine session started there"
make_work
root=$(cd "$(dirname "$0")/../.." && pwd)

# The README and the manual in FOLDER are the source's, and every link of the
# README to the manual leads to it.
check_docs() {
    for file in README.md docs/manual.md; do
        cmp -s "$1/$file" "$root/$file" || fail "$2: $file is not the source's"
    done
    links=$(grep -o '](\([^)#]*/\)\{0,1\}manual\.md' "$1/README.md" | sed 's/^](//' | sort -u)
    [ -n "$links" ] || fail "$2: the README does not link to the manual"
    for link in $links; do
        [ -f "$1/$link" ] || fail "$2: the README's link $link leads nowhere"
    done
}

# The installer's pages in the user's language: the first page's window
# title with the Wine process's settings $2 is $1; Esc cancels it.
while IFS='|' read -r title settings; do
    # shellcheck disable=SC2086
    (cd "$work" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $settings \
        wine "$setup" >/dev/null 2>&1) &
    pid=$!
    id=$(window "$title" 600 "$pid") ||
        fail "[${settings:-Wine's default}]: no installer window \"$title\""
    sleep 1
    keys "$id" key Escape
    # Cancelled: status 1.
    finish "$pid" 300 || true
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "[${settings:-Wine's default}]: Esc did not end the installer"
    fi
    echo "[${settings:-Wine's default}]: installer window \"$title\""
done <<'EOF'
Dortel GPX Setup|
Instalace Dortel GPX|LC_ALL=cs_CZ.UTF-8
Dortel GPX Setup|LC_ALL=de_DE.UTF-8
EOF
[ ! -e "$WINEPREFIX/drive_c/Program Files/Dortel GPX" ] || fail "the cancelled installer installed"

folder="$WINEPREFIX/drive_c/Program Files/Dortel GPX"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dortel GPX.lnk"
open_with='HKLM\Software\Classes\.gpx\OpenWithList\dortelgpx.exe'
command_key='HKLM\Software\Classes\Applications\dortelgpx.exe\shell\open\command'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DortelGPX'
verb_shell='HKLM\Software\Classes\SystemFileAssociations\.gpx\shell'
verb_key="$verb_shell\DortelGPX.split"
# The user's "Send to" folder, in Windows' and in Unix terms.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
[ -n "$appdata" ] && [ "$appdata" != "%APPDATA%" ] || fail "no APPDATA for the user"
send_to_windows="$appdata\Microsoft\Windows\SendTo\Dortel GPX.lnk"
send_to=$(winepath -u "$send_to_windows" 2>/dev/null)

wine "$setup" /S || fail "the silent install ended with status $?"
for file in dortelgpx.exe dortelgpx-cli.exe README.md docs/manual.md uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
check_docs "$folder" installed
[ -f "$shortcut" ] || fail "no Start-menu entry"
wine reg query "$open_with" >/dev/null 2>&1 || fail "no Open with entry for .gpx"
wine reg query "$command_key" 2>/dev/null | tr -d '\r' | grep -q 'Dortel GPX\\dortelgpx.exe" "%1"' ||
    fail "the Open with command is not the installed program"
wine reg query 'HKLM\Software\Classes\.gpx' /ve 2>/dev/null | tr -d '\r' | grep -qi 'dortel' &&
    fail "the installer made itself the default program for .gpx"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
    fail "no entry in the list of installed programs"
# The verb, in the installer's language (English for Wine's default user).
wine reg query "$verb_key" /ve 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *Split in Dortel GPX$' ||
    fail "no verb \"Split in Dortel GPX\" for .gpx: $(wine reg query "$verb_key" /s 2>&1)"
wine reg query "$verb_shell" /ve 2>/dev/null | tr -d '\r' | grep -qi 'dortel' &&
    fail "the verb was made the default action for .gpx"
# The shortcut names the installed program (the link holds its path as
# 8-bit or as UTF-16 text).
[ -f "$send_to" ] || fail "no \"Send to\" entry $send_to_windows"
target='C:\Program Files\Dortel GPX\dortelgpx.exe'
{ strings -a "$send_to" && strings -a -el "$send_to"; } | grep -qixF "$target" ||
    fail "the \"Send to\" entry does not run $target: $(strings -a "$send_to" | head -20)"
echo "installed: programs, README and manual, Start-menu entry, Open with, verb, Send to, uninstall entry"

gpx_file "$work/a.gpx" 100
(cd "$work" && wine "C:\\Program Files\\Dortel GPX\\dortelgpx-cli.exe" a.gpx 1 >out.txt 2>&1) ||
    fail "the installed program failed: $(cat "$work/out.txt")"
[ -f "$work/a000.gpx" ] && [ -f "$work/a001.gpx" ] || fail "the installed program made no pieces"
echo "the installed program split a file"

# What Explorer runs for the verb: its command with %1 the file.
command=$(wine reg query "$verb_key\command" /ve 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *(Default) *REG_SZ *//p')
[ "$command" = '"C:\Program Files\Dortel GPX\dortelgpx.exe" "%1"' ] ||
    fail "the verb's command is: $command"
# The window splits at its stored count, 20 a piece (the size is 5000 KiB).
wine reg add 'HKCU\Software\Dortel GPX' /v count /t REG_SZ /d 20 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Dortel GPX' /v output /t REG_SZ /d '' /f >/dev/null 2>&1
gpx_file "$work/verb.gpx" 100
windows_file="Z:$(echo "$work/verb.gpx" | tr / '\\')"
eval "set -- $(echo "$command" | sed 's/%1/$windows_file/')"
(cd "$work" && wine "$@" >verb.txt 2>&1) || fail "the verb's command failed: $(cat "$work/verb.txt")"
[ -f "$work/verb000.gpx" ] && [ -f "$work/verb004.gpx" ] || fail "the verb's command made no pieces"
echo "the verb's command split a file in the window"

# "Send to" with two files selected: Explorer opens the shortcut with both
# on its command line, as start does here; its program splits each (at the
# stored count) and ends. Start returns before that program ends: the test
# waits for the pieces and for the program's end.
gpx_file "$work/send1.gpx" 100
gpx_file "$work/send2.gpx" 100
(cd "$work" && wine start "$send_to_windows" "Z:$(echo "$work/send1.gpx" | tr / '\\')" \
    "Z:$(echo "$work/send2.gpx" | tr / '\\')" >sendto.txt 2>&1) ||
    fail "the \"Send to\" entry failed: $(cat "$work/sendto.txt")"
tries=0
until [ -f "$work/send1004.gpx" ] && [ -f "$work/send2004.gpx" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the \"Send to\" entry did not split both files: $(ls "$work")"
    sleep 0.1
done
tries=0
while pgrep -f 'Dortel GPX.dortelgpx\.exe' >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || fail "the program the \"Send to\" entry started did not end"
    sleep 0.1
done
wine reg delete 'HKCU\Software\Dortel GPX' /f >/dev/null 2>&1
echo "the \"Send to\" entry split the two files given to it"

wine "$folder/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
# The uninstaller goes on from a copy of itself in the temporary folder: it
# is done once the folder, the Start-menu entry and its own entry are gone (in
# whatever order it removes them), or after a minute.
tries=0
while [ -e "$folder" ] || [ -e "$shortcut" ] || [ -e "$send_to" ] ||
    wine reg query "$uninstall_key" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || break
    sleep 0.3
done
[ ! -e "$folder" ] || fail "still there after the uninstall: $(ls "$folder")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
[ ! -e "$send_to" ] || fail "the \"Send to\" entry is left"
wine reg query "$open_with" >/dev/null 2>&1 && fail "the Open with entry is left"
wine reg query "$command_key" >/dev/null 2>&1 && fail "the application's key is left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is left"
wine reg query "$verb_key" >/dev/null 2>&1 && fail "the verb is left"
echo "uninstalled: nothing left"

contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$contents" = "README.md docs/manual.md dortelgpx-cli.exe dortelgpx.exe " ] ||
    fail "the zip holds: $contents"
mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
for file in dortelgpx.exe dortelgpx-cli.exe; do
    cmp -s "$work/unpacked/$file" "$(dirname "$zip")/$file" || fail "$file in the zip is not the one built"
done
check_docs "$work/unpacked" zip
echo "zip: both programs, the README and the manual"
