#!/bin/sh
# The installer and the portable zip under Wine: a silent install puts both
# programs and the README into Program Files, a Start-menu entry and the
# "Open with" entry for GPX files; the installed console program splits a
# file; the silent uninstall removes all of it. The zip holds both programs
# and the README.
# usage: installer.sh DORTELGPX_SETUP_EXE DORTELGPX_WIN64_ZIP
#        (Wine set up: see wine-session.sh)
set -eu
. "$(dirname "$0")/../shell-support.sh"
setup=$1
zip=$2
make_work

folder="$WINEPREFIX/drive_c/Program Files/Dortel GPX"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Dortel GPX.lnk"
open_with='HKLM\Software\Classes\.gpx\OpenWithList\dortelgpx.exe'
command_key='HKLM\Software\Classes\Applications\dortelgpx.exe\shell\open\command'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DortelGPX'

wine "$setup" /S || fail "the silent install ended with status $?"
for file in dortelgpx.exe dortelgpx-cli.exe README.md uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
wine reg query "$open_with" >/dev/null 2>&1 || fail "no Open with entry for .gpx"
wine reg query "$command_key" 2>/dev/null | tr -d '\r' | grep -q 'Dortel GPX\\dortelgpx.exe" "%1"' ||
    fail "the Open with command is not the installed program"
wine reg query 'HKLM\Software\Classes\.gpx' /ve 2>/dev/null | tr -d '\r' | grep -qi 'dortel' &&
    fail "the installer made itself the default program for .gpx"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
    fail "no entry in the list of installed programs"
echo "installed: programs, Start-menu entry, Open with, uninstall entry"

gpx_file "$work/a.gpx" 100
(cd "$work" && wine "C:\\Program Files\\Dortel GPX\\dortelgpx-cli.exe" a.gpx 1 >out.txt 2>&1) ||
    fail "the installed program failed: $(cat "$work/out.txt")"
[ -f "$work/a000.gpx" ] && [ -f "$work/a001.gpx" ] || fail "the installed program made no pieces"
echo "the installed program split a file"

wine "$folder/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
# The uninstaller goes on from a copy of itself in the temporary folder: it
# is done once the folder, the Start-menu entry and its own entry are gone (in
# whatever order it removes them), or after a minute.
tries=0
while [ -e "$folder" ] || [ -e "$shortcut" ] ||
    wine reg query "$uninstall_key" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 200 ] || break
    sleep 0.3
done
[ ! -e "$folder" ] || fail "still there after the uninstall: $(ls "$folder")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
wine reg query "$open_with" >/dev/null 2>&1 && fail "the Open with entry is left"
wine reg query "$command_key" >/dev/null 2>&1 && fail "the application's key is left"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is left"
echo "uninstalled: nothing left"

contents=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$contents" = "README.md dortelgpx-cli.exe dortelgpx.exe " ] || fail "the zip holds: $contents"
mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
for file in dortelgpx.exe dortelgpx-cli.exe; do
    cmp -s "$work/unpacked/$file" "$(dirname "$zip")/$file" || fail "$file in the zip is not the one built"
done
echo "zip: both programs and the README"
