#!/usr/bin/env bash
# Times the program against cat, cp, GNU split and xml_split on synthetic
# geocaching exports, against the same bytes written from memory and flushed
# as the program flushes its pieces (bench/floor.cpp: what the disk alone
# allows), and with the count and point limits on a long track and on many
# small pieces, in one run with the commands alternating over several rounds,
# and prints medians, ratios and peak memory as Markdown tables.
#
# usage: bench/run.sh [--rounds N] [--size-mb N] [--xml-split-mb N] [--pieces N]
#                     [--no-track] [--previous PROGRAM] [--wine PROGRAM.exe]
#   --rounds N         rounds of every command (default 5, at least 5 for figures to quote)
#   --size-mb N        size of the large inputs: CR LF, LF, one line, one track (default 200)
#   --xml-split-mb N   size of the input given to xml_split, which is very slow (default 20)
#   --pieces N         waypoints split one a piece (--count 1) in a window and in
#                      the console (default 10000, some 30 s a round; 0 leaves it out)
#   --no-track         leaves out the one-track input split with --track-points
#   --previous PROGRAM also times another build of the program (an earlier version)
#   --wine PROGRAM.exe also times the Windows console program (dortelgpx-cli.exe,
#                      from scripts/windows.sh) under Wine on the CR LF input
#
# The inputs are made by bench/gengpx.py in a temporary folder, removed at the
# end. The release program is built into build-release/. Run as root, the
# script installs the Debian packages it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

rounds=5
size_mb=200
xml_split_mb=20
pieces=10000
track=1
previous=
wine_program=
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --size-mb) size_mb=$2; shift 2 ;;
    --xml-split-mb) xml_split_mb=$2; shift 2 ;;
    --pieces) pieces=$2; shift 2 ;;
    --no-track) track=; shift ;;
    --previous) previous=$(realpath "$2"); shift 2 ;;
    --wine) wine_program=$(realpath "$2"); shift 2 ;;
    *) sed -n '2,23s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done

# Everything runs inside one virtual X server with a window manager, so the
# window runs are real windows that get the focus as on a desktop; the console
# runs ask for no window with QT_QPA_PLATFORM=offscreen.
if [ -z "${DORTELGPX_BENCH_INNER:-}" ]; then
    . "$root/scripts/deps.sh"
    need_packages "${BUILD_PACKAGES[@]}" python3 time xml-twig-tools xvfb xauth openbox
    [ -n "$wine_program" ] && need_packages wine wine64
    cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        >/dev/null
    cmake --build "$root/build-release" -j "$(nproc)" >/dev/null
    args=(--rounds "$rounds" --size-mb "$size_mb" --xml-split-mb "$xml_split_mb" --pieces "$pieces")
    [ -z "$track" ] && args+=(--no-track)
    [ -n "$previous" ] && args+=(--previous "$previous")
    [ -n "$wine_program" ] && args+=(--wine "$wine_program")
    exec env DORTELGPX_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "${args[@]}"
fi

program=$root/build-release/dortelgpx
tmp=$(mktemp -d -t dortelgpx-bench.XXXXXX)
c++ -std=c++20 -O2 -Wall -Wextra -pthread "$root/bench/floor.cpp" -o "$tmp/floor"
# The many pieces are also split in a folder in memory (tmpfs), where flushing
# them costs next to nothing, so that what the program itself spends shows.
ram=
if [ "$pieces" -gt 0 ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    ram=$(mktemp -d -p /dev/shm dortelgpx-bench.XXXXXX)
fi
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; [ -z "$wine_program" ] || wineserver -k; rm -rf "$tmp" ${ram:+"$ram"}' EXIT
# Wine gets a prefix of its own and a server kept running, so that the runs
# time the program and not Wine's start.
if [ -n "$wine_program" ]; then
    export WINEPREFIX=$tmp/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir "$WINEPREFIX"
    wineserver -p
    env -u DISPLAY wineboot -i >/dev/null 2>&1
fi
# A waypoint takes some 2.5 KB in the input and a block of 4 KiB as a piece.
need_kb=$(( (size_mb * 3 + size_mb + ${track:+size_mb} + xml_split_mb * 2 + 100) * 1024 + pieces * 8 ))
free_kb=$(df -Pk "$tmp" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt "$need_kb" ]; then
    echo "Not enough free space in $tmp: $((free_kb / 1024)) MB, need $((need_kb / 1024)) MB." >&2
    exit 1
fi
if [ -n "$ram" ] && [ "$(df -Pk "$ram" | awk 'NR == 2 { print $4 }')" -lt $((pieces * 8 + 1024)) ]; then
    echo "Too little room in /dev/shm for $pieces pieces: they are split on the disk only." >&2
    rm -rf "$ram"
    ram=
fi

echo "Generating inputs..." >&2
python3 "$root/bench/gengpx.py" "$tmp/crlf.gpx" "${size_mb}M" --crlf --seed 1
python3 "$root/bench/gengpx.py" "$tmp/lf.gpx" "${size_mb}M" --lf --seed 2
python3 "$root/bench/gengpx.py" "$tmp/small.gpx" 2M --crlf --seed 3
python3 "$root/bench/gengpx.py" "$tmp/xml.gpx" "${xml_split_mb}M" --crlf --seed 4
python3 "$root/bench/gengpx.py" "$tmp/oneline.gpx" "${size_mb}M" --one-line --seed 5
python3 "$root/bench/gengpx.py" "$tmp/oneline-small.gpx" 2M --one-line --seed 6
if [ -n "$track" ]; then
    python3 "$root/bench/gengpx.py" "$tmp/track.gpx" "${size_mb}M" --track --crlf --seed 7
    track_points=$(grep -c '<trkpt ' "$tmp/track.gpx" || true)
fi
if [ "$pieces" -gt 0 ]; then
    python3 "$root/bench/gengpx.py" "$tmp/pieces.gpx" --waypoints "$pieces" --crlf --seed 8
    pieces_mb=$(( ($(stat -c %s "$tmp/pieces.gpx") + 524288) / 1048576 ))
    if [ -n "$ram" ]; then
        mkdir "$ram/out"
        cp "$tmp/pieces.gpx" "$ram/pieces.gpx"
    fi
fi
mkdir "$tmp/out"
out=$tmp/out
results=$tmp/results

# measure CASE COMMAND...: runs the command once in the folder $out (standard
# output thrown away) and records its wall-clock time, peak memory and, when
# the program reports it, the time of the split run itself, how often it
# handled the window's events, the longest wait between two and the time
# spent handling them.
measure() {
    local name=$1
    shift
    local start end
    start=$(date +%s%N)
    if ! (cd "$out" && /usr/bin/time -f "%M" -o "$tmp/memory" "$@" >/dev/null 2>"$tmp/err"); then
        echo "Failed: $name: $*" >&2
        cat "$tmp/err" >&2
        exit 1
    fi
    end=$(date +%s%N)
    local run="-" pumps="-" wait="-" pumping="-"
    if grep -q '^run-time:' "$tmp/err"; then
        read -r run pumps wait pumping < <(sed -n 's/^run-time: \([0-9.]*\) s, pumps: \([0-9]*\), longest wait: \([0-9.]*\) ms\(, pumping: \([0-9.]*\) ms\)\{0,1\}.*/\1 \2 \3 \5/p' "$tmp/err")
        pumping=${pumping:--}
    fi
    echo "$name $(( (end - start) / 1000 )) $(tail -n 1 "$tmp/memory") $run $pumps $wait $pumping" >>"$results"
    find "$out" -mindepth 1 -delete
}

# ours CASE PROGRAM MODE INPUT ARGUMENT...: the program (MODE console, window,
# or wine for a Windows program) splits a link to the
# input, so its pieces land in $out; the arguments follow the file (the size,
# options).
ours() {
    local name=$1 prog=$2 mode=$3 input=$4
    shift 4
    ln "$input" "$out/in.gpx"
    if [ "$mode" = console ]; then
        measure "$name" env QT_QPA_PLATFORM=offscreen DORTELGPX_REPORT_RUN_TIME=1 "$prog" in.gpx "$@"
    elif [ "$mode" = wine ]; then
        # Without the X display: Wine then starts no desktop for a console
        # program, which takes seconds.
        measure "$name" env -u DISPLAY DORTELGPX_REPORT_RUN_TIME=1 wine "$prog" in.gpx "$@"
    else
        measure "$name" env DORTELGPX_REPORT_RUN_TIME=1 "$prog" in.gpx "$@"
    fi
}

for round in $(seq "$rounds"); do
    echo "Round $round of $rounds..." >&2
    for kind in crlf lf; do
        input=$tmp/$kind.gpx
        measure "$kind:cat" cat "$input"
        measure "$kind:cp" cp "$input" copy.gpx
        measure "$kind:split" split -C 5000K "$input" piece
        # The same, each piece then flushed to the disk as the program does.
        measure "$kind:split-sync" sh -c 'split -C 5000K "$1" piece && sync piece*' sh "$input"
        [ "$kind" = crlf ] && measure "$kind:floor" "$tmp/floor" "$size_mb" 5000
        ours "$kind:console" "$program" console "$input" 5000
        ours "$kind:window" "$program" window "$input" 5000
        if [ -n "$previous" ]; then
            ours "$kind:previous-console" "$previous" console "$input" 5000
            ours "$kind:previous-window" "$previous" window "$input" 5000
        fi
        if [ -n "$wine_program" ] && [ "$kind" = crlf ]; then
            ours "$kind:wine" "$wine_program" wine "$input" 5000
        fi
    done
    ours "small:console" "$program" console "$tmp/small.gpx" 500
    ours "small:window" "$program" window "$tmp/small.gpx" 500
    if [ -n "$previous" ]; then
        ours "small:previous-console" "$previous" console "$tmp/small.gpx" 500
        ours "small:previous-window" "$previous" window "$tmp/small.gpx" 500
    fi
    measure "oneline:cat" cat "$tmp/oneline.gpx"
    measure "oneline:split" split -C 5000K "$tmp/oneline.gpx" piece
    measure "oneline:split-sync" sh -c 'split -C 5000K "$1" piece && sync piece*' sh "$tmp/oneline.gpx"
    ours "oneline:console" "$program" console "$tmp/oneline.gpx" 5000
    ours "oneline-small:console" "$program" console "$tmp/oneline-small.gpx" 500
    if [ -n "$previous" ]; then
        ours "oneline:previous-console" "$previous" console "$tmp/oneline.gpx" 5000
        ours "oneline-small:previous-console" "$previous" console "$tmp/oneline-small.gpx" 500
    fi
    measure "start-up:console" env QT_QPA_PLATFORM=offscreen "$program" --version
    measure "xml:xml_split" xml_split -s 5000K -b piece "$tmp/xml.gpx"
    ours "xml:console" "$program" console "$tmp/xml.gpx" 5000
    if [ -n "$track" ]; then
        measure "track:cp" cp "$tmp/track.gpx" copy.gpx
        ours "track:plain" "$program" console "$tmp/track.gpx" 5000
        ours "track:points" "$program" console "$tmp/track.gpx" --track-points 10000 --size none
        ours "track:days" "$program" console "$tmp/track.gpx" --track-days --size none
        ours "track:gap" "$program" console "$tmp/track.gpx" --track-gap 10 --size none
    fi
    if [ "$pieces" -gt 0 ]; then
        ours "pieces:console" "$program" console "$tmp/pieces.gpx" --count 1 --size none
        ours "pieces:window" "$program" window "$tmp/pieces.gpx" --count 1 --size none
        if [ -n "$ram" ]; then
            out=$ram/out
            ours "ram:console" "$program" console "$ram/pieces.gpx" --count 1 --size none
            ours "ram:window" "$program" window "$ram/pieces.gpx" --count 1 --size none
            out=$tmp/out
        fi
    fi
done

# The tables: medians over the rounds.
awk -v size="$size_mb" -v xml="$xml_split_mb" -v rounds="$rounds" -v points="${track_points:-0}" \
    -v pieces="$pieces" -v pieces_mb="${pieces_mb:-0}" '
function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function has(c) { return (c in wall) }
{
    c = $1
    wall[c] = wall[c] " " $2 / 1e6; memory[c] = memory[c] " " $3 / 1024
    if ($4 != "-") { run[c] = run[c] " " $4; pumps[c] = pumps[c] " " $5; waits[c] = waits[c] " " $6 }
    if ($7 != "" && $7 != "-") pumping[c] = pumping[c] " " $7
    # The window runs right after the console in the same round: their ratio.
    if (c ~ /:window$/ && $4 != "-") {
        console = c; sub(/:window$/, ":console", console)
        if (console in lastrun && lastrun[console] > 0) ratios[c] = ratios[c] " " $4 / lastrun[console]
    }
    if ($4 != "-") lastrun[c] = $4
}
function largest(list,    n, a, i, m) {
    n = split(list, a, " "); m = a[1] + 0
    for (i = 2; i <= n; i++) if (a[i] + 0 > m) m = a[i] + 0
    return m
}
function smallest(list,    n, a, i, m) {
    n = split(list, a, " "); m = a[1] + 0
    for (i = 2; i <= n; i++) if (a[i] + 0 < m) m = a[i] + 0
    return m
}
# A row of the table: the medians of command c, its wall time against that
# of ref and, in the tables with that column (synced set), of syncref, and
# its run time against that of runref.
function row(label, c, ref, runref, syncref,    w, r) {
    if (!has(c)) return
    w = median(wall[c])
    printf "| %s | %.3f | %s |%s %s | %s | %.1f |\n", label, w,
        (ref != "" && has(ref)) ? sprintf("%.2f ×", w / median(wall[ref])) : "",
        !synced ? "" : (syncref != "" && has(syncref)) ? sprintf(" %.2f × |", w / median(wall[syncref])) : " |",
        (c in run) ? sprintf("%.3f", median(run[c])) : "",
        (c in run && runref != "" && (runref in run)) ? sprintf("%.2f ×", median(run[c]) / median(run[runref])) : "",
        median(memory[c])
}
END {
    for (k = 1; k <= 2; k++) {
        kind = k == 1 ? "crlf" : "lf"
        printf "\n%d MB input, %s line ends (medians of %d rounds)\n\n", size, k == 1 ? "CR LF" : "LF", rounds
        print "| command | wall s | ÷ split -C | ÷ split -C, sync | run s | run ÷ console run | peak MB |"
        print "|---|---:|---:|---:|---:|---:|---:|"
        synced = 1
        sync = kind ":split-sync"
        row("cat FILE >/dev/null", kind ":cat", kind ":split")
        row("cp", kind ":cp", kind ":split")
        row("split -C 5000K", kind ":split", kind ":split")
        row("split -C 5000K, then sync piece*", kind ":split-sync", kind ":split", "", sync)
        row("the pieces written from memory, flushed as dortelgpx does", kind ":floor", kind ":split", "", sync)
        row("dortelgpx, console", kind ":console", kind ":split", kind ":console", sync)
        row("dortelgpx, window (Xvfb)", kind ":window", "", kind ":console")
        row("previous dortelgpx, console", kind ":previous-console", kind ":split", "", sync)
        row("previous dortelgpx, window (Xvfb)", kind ":previous-window", "")
        row("dortelgpx-cli.exe under Wine", kind ":wine", kind ":split", kind ":console", sync)
        synced = 0
    }
    printf "\n2 MB input, CR LF, pieces of 500 KiB (medians of %d rounds)\n\n", rounds
    print "| command | wall s | | run s | run ÷ console run | peak MB |"
    print "|---|---:|---:|---:|---:|---:|"
    row("dortelgpx, console", "small:console", "", "small:console")
    row("dortelgpx, window (Xvfb)", "small:window", "", "small:console")
    row("previous dortelgpx, console", "small:previous-console", "")
    row("previous dortelgpx, window (Xvfb)", "small:previous-window", "")
    row("dortelgpx --version (start-up alone)", "start-up:console", "")
    printf "\n%d MB input, CR LF, as xml_split takes too long on the %d MB ones (medians of %d rounds)\n\n", xml, size, rounds
    print "| command | wall s | ÷ dortelgpx, console | run s | | peak MB |"
    print "|---|---:|---:|---:|---:|---:|"
    row("xml_split -s 5000K", "xml:xml_split", "xml:console")
    row("dortelgpx, console", "xml:console", "xml:console")
    printf "\n%d MB input on one line, as MapSource writes it (medians of %d rounds)\n\n", size, rounds
    print "| command | wall s | ÷ split -C | ÷ split -C, sync | run s | | peak MB |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    synced = 1
    sync = "oneline:split-sync"
    row("cat FILE >/dev/null", "oneline:cat", "oneline:split")
    row("split -C 5000K", "oneline:split", "oneline:split")
    row("split -C 5000K, then sync piece*", "oneline:split-sync", "oneline:split", "", sync)
    row("dortelgpx, console", "oneline:console", "oneline:split", "", sync)
    row("previous dortelgpx, console", "oneline:previous-console", "oneline:split", "", sync)
    row("2 MB on one line, pieces of 500 KiB: dortelgpx, console", "oneline-small:console", "")
    row("2 MB on one line, pieces of 500 KiB: previous dortelgpx, console",
        "oneline-small:previous-console", "")
    synced = 0
    printf "\nPeak memory, %d MB on one line minus 2 MB on one line: console %+.1f MB\n", size,
        median(memory["oneline:console"]) - median(memory["oneline-small:console"])
    printf "Peak memory, %d MB run minus 2 MB run: console %+.1f MB, window %+.1f MB\n",
        size, median(memory["crlf:console"]) - median(memory["small:console"]),
        median(memory["crlf:window"]) - median(memory["small:window"])
    for (k = 1; k <= 2; k++) {
        c = (k == 1 ? "crlf" : "lf") ":window"
        n = split(waits[c], a, " "); longest = 0
        for (i = 1; i <= n; i++) if (a[i] + 0 > longest) longest = a[i] + 0
        printf "Window runs, %d MB %s: window events handled %s times a run, longest wait %s ms (medians), %.1f ms at most\n",
            size, k == 1 ? "CR LF" : "LF", median(pumps[c]), median(waits[c]), longest
    }
    if (has("track:points")) {
        printf "\n%d MB input, one track of %d points, CR LF (medians of %d rounds)\n\n", size, points, rounds
        print "| command | wall s | ÷ plain split | run s | run ÷ plain split run | peak MB |"
        print "|---|---:|---:|---:|---:|---:|"
        row("cp", "track:cp", "track:plain")
        row("dortelgpx 5000 (plain split), console", "track:plain", "track:plain", "track:plain")
        row("dortelgpx --track-points 10000 --size none, console", "track:points", "track:plain", "track:plain")
        row("dortelgpx --track-days --size none, console", "track:days", "track:plain", "track:plain")
        row("dortelgpx --track-gap 10 --size none, console", "track:gap", "track:plain", "track:plain")
    }
    if (has("pieces:console")) {
        printf "\n%d waypoints (%d MB, CR LF) into %d pieces, --count 1 --size none (medians of %d rounds)\n\n",
            pieces, pieces_mb, pieces, rounds
        print "| command | wall s | | run s | run ÷ console run | peak MB |"
        print "|---|---:|---:|---:|---:|---:|"
        row("dortelgpx, console", "pieces:console", "", "pieces:console")
        row("dortelgpx, window (Xvfb)", "pieces:window", "", "pieces:console")
        row("folder in memory (tmpfs): dortelgpx, console", "ram:console", "", "ram:console")
        row("folder in memory (tmpfs): dortelgpx, window (Xvfb)", "ram:window", "", "ram:console")
        print ""
        for (k = 1; k <= 2; k++) {
            c = k == 1 ? "pieces" : "ram"
            if (!((c ":window") in run)) continue
            r = median(run[c ":window"]) / median(run[c ":console"])
            printf "Window ÷ console run, %d pieces%s: %.2f × (medians), %.2f × to %.2f × a round; %s\n",
                pieces, k == 1 ? "" : " in memory", r, smallest(ratios[c ":window"]),
                largest(ratios[c ":window"]), sprintf("%.2f", r) + 0 <= 2 ? "within 2 ×" : "more than 2 ×"
            printf "Window runs, %d pieces%s: window events handled %s times a run, longest wait %s ms, handling them %s ms a run (medians)\n",
                pieces, k == 1 ? "" : " in memory", median(pumps[c ":window"]), median(waits[c ":window"]),
                median(pumping[c ":window"])
        }
    }
}' "$results"

echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Wall times are of whole processes, started through /usr/bin/time; \"run s\" is the" \
    "split run alone as the program reports it (the worker delicka, from its start to its end)."
