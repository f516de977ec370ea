#!/usr/bin/env bash
# The Windows programs' tests under Wine (scripts/test.sh runs this): the
# split's and start-up's tests built for Windows, the console companion
# against the Linux program on the real-world files, in the language chosen
# and killed in the middle of a split, the window and its options dialog end
# to end in Xvfb (in Czech and English), the installer and the zip.
# usage: test-windows.sh LINUX_PROGRAM
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$(realpath "$1")
build="$root/build-windows"
if [ "${2:-}" != --in-x ]; then
    "$root/scripts/windows.sh"
    # All of it in one X server: Wine's desktop process starts with the
    # prefix and stays on the display it was started on.
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$linux" --in-x
fi

. "$root/tests/windows/wine-session.sh"
trap wine_session_end EXIT
(cd "$build" && ctest --output-on-failure)
sh "$root/tests/windows/compare.sh" "$linux" "$build/dortelgpx-cli.exe" "$root/tests/data/realworld"
sh "$root/tests/windows/language.sh" "$linux" "$build/dortelgpx-cli.exe"
bash "$root/tests/windows/killed.sh" "$linux" "$build/dortelgpx-cli.exe"
sh "$root/tests/windows/window.sh" "$build/dortelgpx.exe"
sh "$root/tests/windows/options.sh" "$build/dortelgpx.exe"
sh "$root/tests/windows/installer.sh" "$build/dortelgpx-setup.exe" "$build/dortelgpx-win64.zip"
