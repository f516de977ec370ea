#!/usr/bin/env bash
# Builds the Windows programs on Debian with MinGW-w64 into build-windows/:
# dortelgpx.exe (the window), dortelgpx-cli.exe (the console companion), the
# Windows tests, the installer dortelgpx-setup.exe (NSIS) and the portable
# dortelgpx-win64.zip (both programs, the README and docs/manual.md, where
# the README links to it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${WINDOWS_PACKAGES[@]}"
need_commands WINDOWS_PACKAGES "${WINDOWS_COMMANDS[@]}"
jobs=$(nproc)
build="$root/build-windows"

# The toolchain is read when the folder is first configured.
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
cmake -S "$root" -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$jobs"

version=$(sed -n 's/^#define DORTELGPX_VERSION "\(.*\)"$/\1/p' "$build/generated/window/Version.h")
makensis -V2 -DVERSION="$version" -DBUILD="$build" -DSOURCE="$root" \
    -DOUTFILE="$build/dortelgpx-setup.exe" "$root/installer/dortelgpx.nsi"
rm -f "$build/dortelgpx-win64.zip"
zip -q -j "$build/dortelgpx-win64.zip" "$build/dortelgpx.exe" "$build/dortelgpx-cli.exe"
(cd "$root" && zip -q "$build/dortelgpx-win64.zip" README.md docs/manual.md)
