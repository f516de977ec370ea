#!/usr/bin/env bash
# Builds the Windows programs on Debian with MinGW-w64 into build-windows/:
# dortelgpx.exe (the window), dortelgpx-cli.exe (the console companion) and
# the Windows tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${WINDOWS_PACKAGES[@]}"
jobs=$(nproc)
build="$root/build-windows"

# The toolchain is read when the folder is first configured.
toolchain=()
[ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
cmake -S "$root" -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$jobs"
