#!/usr/bin/env bash
# Builds the program into build/ and runs it: scripts/run.sh [FILE.gpx [SIZE_KIB]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" --target dortelgpx -j "$(nproc)" >/dev/null
exec "$root/build/dortelgpx" "$@"
