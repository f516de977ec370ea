#!/usr/bin/env bash
# Builds the split's fuzz target into build-fuzz/ (clang, libFuzzer,
# AddressSanitizer) and runs it for a bounded time on a seed corpus cut from
# the real-world GPX files and the kept regression inputs.
#   scripts/fuzz.sh [SECONDS]     default 60, or DORTELGPX_FUZZ_SECONDS
# An input that breaks the split is left in build-fuzz/crashes/; keep it in
# tests/data/fuzz/ so that the unit tests replay it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
need_commands "BUILD_PACKAGES FUZZ_PACKAGES" cmake make clang clang++
seconds=${1:-${DORTELGPX_FUZZ_SECONDS:-60}}
build="$root/build-fuzz"
realworld="$root/tests/data/realworld"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DDORTELGPX_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target split_fuzz -j "$(nproc)"

# Seeds: the start and a slice from the middle of each real-world file, each
# behind a first byte that picks the limit (and the start once more behind
# two bytes that pick the other limits); one long slice crosses a read block
# boundary.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/crashes"
n=0
for file in "$realworld"/*.gpx; do
    [ -f "$file" ] || continue
    size=$(stat -c %s "$file")
    { printf '\001'; head -c 12000 "$file"; } >"$seeds/start$n"
    { printf '\003'; dd if="$file" bs=12000 count=1 skip=$((size / 2)) iflag=skip_bytes status=none; } >"$seeds/middle$n"
    # No size; one element a piece, tracks of 3 points, routes of 3.
    { printf '\300\115'; head -c 12000 "$file"; } >"$seeds/limits$n"
    if [ "$size" -gt 70000 ]; then
        { printf '\007'; head -c 70000 "$file"; } >"$seeds/long$n"
    fi
    n=$((n + 1))
done
[ "$n" -gt 0 ] || echo "No real-world GPX files in $realworld: seeds from tests/data/fuzz only." >&2
cp "$root"/tests/data/fuzz/* "$seeds"/ 2>/dev/null || true

cd "$build"
ASAN_OPTIONS=detect_leaks=0 tests/fuzz/split_fuzz corpus seeds -max_total_time="$seconds" \
    -max_len=140000 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix=crashes/
