#!/usr/bin/env bash
# Times the program splitting a geocaching export straight from a zip
# (deflate) against unpacking the zip into nothing (unzip -p) and against the
# split of the unpacked file, with the commands alternating over several
# rounds, and prints medians and peak memory as a Markdown table; a 2 MB
# export zipped the same way gives the peak memory of a small input.
#
# usage: bench/zip.sh [--rounds N] [--size-mb N]
#   --rounds N    rounds of every command (default 5)
#   --size-mb N   size of the large export before it is zipped (default 200)
#
# The inputs are made by bench/gengpx.py and zipped with Python's zipfile in
# a temporary folder, removed at the end. The release program is built into
# build-release/. Run as root, the script installs the Debian packages it
# needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

rounds=5
size_mb=200
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --size-mb) size_mb=$2; shift 2 ;;
    *) sed -n '2,15s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done

. "$root/scripts/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" python3 time unzip
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build-release" -j "$(nproc)" --target dortelgpx >/dev/null
program=$root/build-release/dortelgpx

tmp=$(mktemp -d -t dortelgpx-zipbench.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
echo "Generating inputs..." >&2
for input in "big ${size_mb}M 11" "small 2M 12"; do
    read -r name size seed <<<"$input"
    python3 "$root/bench/gengpx.py" "$tmp/$name.gpx" "$size" --crlf --seed "$seed"
    python3 "$root/tests/support/makezip.py" "$tmp/$name.zip" "deflated:$name.gpx=$tmp/$name.gpx"
done
mkdir "$tmp/out"
results=$tmp/results

# measure CASE COMMAND...: runs the command once in $tmp/out (standard output
# thrown away) and records its wall-clock time and peak memory.
measure() {
    local name=$1 start end
    shift
    start=$(date +%s%N)
    if ! (cd "$tmp/out" && /usr/bin/time -f "%M" -o "$tmp/memory" "$@" >/dev/null 2>"$tmp/err"); then
        echo "Failed: $name: $*" >&2
        cat "$tmp/err" >&2
        exit 1
    fi
    end=$(date +%s%N)
    echo "$name $(( (end - start) / 1000 )) $(tail -n 1 "$tmp/memory")" >>"$results"
    find "$tmp/out" -mindepth 1 -delete
}

ours() {
    local name=$1 input=$2
    ln "$input" "$tmp/out/$(basename "$input")"
    measure "$name" env QT_QPA_PLATFORM=offscreen "$program" "$(basename "$input")" 5000
}

for round in $(seq "$rounds"); do
    echo "Round $round of $rounds..." >&2
    measure "unzip -p into nothing" unzip -p "$tmp/big.zip"
    ours "the program on the unpacked file" "$tmp/big.gpx"
    measure "unzip -p, then the program on the unpacked file" sh -c \
        'unzip -p "$1" >big.gpx && QT_QPA_PLATFORM=offscreen "$2" big.gpx 5000' sh "$tmp/big.zip" "$program"
    ours "the program on the zip" "$tmp/big.zip"
    ours "the program on the 2 MB zip" "$tmp/small.zip"
done

big_mb=$(( $(stat -c %s "$tmp/big.zip") / 1048576 ))
echo
echo "A ${size_mb} MB export zipped with deflate (${big_mb} MB), into pieces of 5000 KiB; medians of $rounds rounds."
echo
echo "| command | time | peak memory |"
echo "|---|---:|---:|"
python3 - "$results" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1], encoding="utf-8"):
    *name, micros, kib = line.split()
    rows.setdefault(" ".join(name), []).append((int(micros), int(kib)))
for name, runs in rows.items():
    time = statistics.median(r[0] for r in runs) / 1e6
    memory = max(r[1] for r in runs) / 1024
    print(f"| {name} | {time:.2f} s | {memory:.1f} MiB |")
EOF
