#!/usr/bin/env bash
# Builds the web page into build-web/site/ (docs/web.md): the split engine
# and the run-time services as a wasm module (Debian's emscripten), and the
# page's static files. Any static web host, or a folder on the disk, serves
# it as it is.
#   scripts/web.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${WEB_PACKAGES[@]}"
need_commands "WEB_PACKAGES" "${WEB_COMMANDS[@]}"
# Debian's emscripten runs its tools under node and looks for their modules
# in Debian's folder, which a node that is not Debian's does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build="$root/build-web"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(nproc)"
echo "The page: $build/site/" >&2
