#!/usr/bin/env bash
# Builds the program and every test, and runs them all: once as built, then
# the Windows programs cross-built and tested under Wine, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the
# split's fuzz target for a minute (scripts/fuzz.sh, build-fuzz/), the web
# page (scripts/web.sh, build-web/; tests/web/), and last the Debian
# package: lintian, and an install into a minimal Debian 12
# (tests/e2e/package.sh, build-package/). Each step installs what it needs
# first and says how long it took.
# usage: scripts/test.sh [--no-windows]   (--no-windows leaves out the Windows step)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
windows=yes
case "${1:-}" in
--no-windows) windows=no ;;
"") ;;
*) echo "usage: scripts/test.sh [--no-windows]" >&2; exit 2 ;;
esac
jobs=$(nproc)
started=$(date +%s)
step_started=$started
# Says how long the step just ended took.
step_done() {
    local now
    now=$(date +%s)
    echo "== $1: $((now - step_started)) s (in all $((now - started)) s)" >&2
    step_started=$now
}

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
need_commands "BUILD_PACKAGES TEST_PACKAGES" "${BUILD_COMMANDS[@]}" "${TEST_COMMANDS[@]}"
# The Czech locale the dialog test runs under.
if ! locale -a | grep -qix 'cs_CZ.utf8' && [ "$(id -u)" -eq 0 ]; then
    localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
fi
cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")
step_done "build and tests"

# The Windows programs, cross-built and run under Wine (it installs its own).
if [ "$windows" = yes ]; then
    "$root/scripts/test-windows.sh" "$root/build/dortelgpx"
    step_done "Windows programs under Wine"
fi

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$root/build-asan" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
cmake --build "$root/build-asan" -j "$jobs"
# Fewer generated split cases here, and other ones: the sanitizers slow them.
(cd "$root/build-asan" &&
    DORTELGPX_PROPERTY_SEED=${DORTELGPX_PROPERTY_SEED:-7700000} \
    DORTELGPX_PROPERTY_CASES=${DORTELGPX_ASAN_PROPERTY_CASES:-600} \
    ctest --output-on-failure -j "$jobs")
step_done "sanitizers"

"$root/scripts/fuzz.sh"
step_done "fuzzing"

# The web page: its module under node against the program built above, and
# the page in headless Chromium (Debian's python3 and its websocket module).
"$root/scripts/web.sh"
DORTELGPX_WEB_SITE="$root/build-web/site" "$root/build/tests/web_tests"
PATH=$system_path python3 "$root/tests/web/page_test.py" "$root/build-web/site" \
    "$root/build/dortelgpx" "$root/tests/data/realworld"
step_done "web page"

"$root/tests/e2e/package.sh"
step_done "Debian package"
