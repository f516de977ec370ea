# Sourced by the Windows test scripts: a fresh Wine prefix in a temporary
# folder for this run, its server started once (persistent, its output away
# from the callers' pipes, which it would otherwise hold open), and
# wine_session_end to stop it and remove the prefix.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dortelgpx-wine.XXXXXX")
WINEDEBUG=-all
# No menu entries or file associations of Wine's own in the user's desktop.
WINEDLLOVERRIDES="winemenubuilder.exe=d"
# The programs' texts in Czech, as the tests compare them with the Linux
# program's, whatever Wine's user language (English by default); the tests
# of the language's choice set their own.
LANGUAGE=cs
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LANGUAGE
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot -i </dev/null >/dev/null 2>&1

wine_session_end() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
