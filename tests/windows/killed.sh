#!/usr/bin/env bash
# The console companion under Wine, killed (SIGKILL) in the middle of a
# split, leaves only whole pieces under pieces' names: each is well-formed
# and the Linux program's piece of that number (header time aside), they are
# numbered from 0 without a gap, and at most two temporary files are left,
# those of the piece being flushed and of the one written meanwhile (the
# next two numbers). A run after the last kill finishes the job
# over what is left: status 0, no temporary file, and the Linux program's
# pieces. The kills come once given pieces exist, and after random times
# within the time a whole split takes.
# usage: killed.sh LINUX_PROGRAM DORTELGPX_CLI_EXE
# Wine must be set up (WINEPREFIX); see wine-session.sh.
set -euo pipefail
. "$(dirname "$0")/../shell-support.sh"
linux=$1
cli=$2
program=$(basename "$cli")
make_work
# A failure is counted and the checks go on.
failures=0

# About 9 MB of waypoints with Czech text and CR LF line ends: some 150 pieces
# of 64 KiB.
mkdir "$work/linux" "$work/wine"
perl -e 'binmode STDOUT;
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx version=\"1.0\" creator=\"test\">\r\n",
        "<time>2020-01-01T00:00:00Z</time>\r\n";
    for my $i (0 .. 11999) {
        print "<wpt lat=\"49.$i\" lon=\"16.6\">\r\n<name>GC$i</name>\r\n<desc>",
            "žluťoučký kůň " x 40, "</desc>\r\n</wpt>\r\n";
    }
    print "</gpx>\r\n";' >"$work/linux/in.gpx"
cp "$work/linux/in.gpx" "$work/wine/in.gpx"
(cd "$work/linux" && env -u DISPLAY -u WAYLAND_DISPLAY "$linux" in.gpx 64 >/dev/null)
reference=$(cd "$work/linux" && ls)
count=$(($(echo "$reference" | wc -l) - 1))
[ "$count" -ge 100 ] || fail "the Linux program made only $count pieces"

# The names among the pieces in both folders whose bytes differ, header
# times aside.
differing() {
    perl -e 'my ($one, $other, @names) = @ARGV;
        sub normalised {
            open(my $file, "<:raw", $_[0]) or return "(missing)";
            local $/;
            my $bytes = <$file>;
            $bytes =~ s/<time>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}/<time>STAMP/g;
            return $bytes;
        }
        for (@names) { print "$_\n" if normalised("$one/$_") ne normalised("$other/$_") }' \
        "$work/linux" "$work/wine" "$@"
}

now_ms() {
    echo $((${EPOCHREALTIME/[.,]/} / 1000))
}

# Starts the program on the Wine folder's input; its process id in $pid.
# Wine's loader runs the program in the process it was started as.
start() {
    cd "$work/wine"
    wine "$cli" in.gpx 64 >"$work/out.txt" 2>&1 &
    pid=$!
    cd "$work"
}

# Kills the program's process, if it still runs: the one started, into
# which Wine's loader brings the program (its command line names it), or
# else a child of it that runs the program. Wine's server is neither.
kill_program() {
    local args=()
    mapfile -d '' args 2>/dev/null <"/proc/$pid/cmdline" || return 0
    if [[ " ${args[*]} " == *"$program "* ]]; then
        kill -KILL "$pid" 2>/dev/null || true
    else
        pkill -KILL -f -P "$pid" -- "$program" || true
    fi
}

# Waits until a file of the pattern exists in the Wine folder or the program
# has ended.
await() {
    while ! compgen -G "$work/wine/$1" >/dev/null && kill -0 "$pid" 2>/dev/null; do
        sleep 0.002
    done
}

# What a killed run left: see the top of this file.
check_left() {
    local moment=$1 name
    local pieces=() parts=() others=()
    for name in $(cd "$work/wine" && ls); do
        case $name in
        in.gpx) ;;
        in[0-9][0-9][0-9].gpx) pieces+=("$name") ;;
        *.part) parts+=("$name") ;;
        *) others+=("$name") ;;
        esac
    done
    local made=${#pieces[@]}
    [ ${#others[@]} -eq 0 ] || fail "$moment: other files left: ${others[*]}"
    [ "$made" -eq 0 ] || [ "${pieces[made - 1]}" = "$(printf 'in%03d.gpx' $((made - 1)))" ] ||
        fail "$moment: the pieces left are not numbered from 0 on: ${pieces[*]}"
    # The piece being flushed and the one written meanwhile, if begun.
    local first second
    first=$(printf 'in%03d.gpx.part' "$made")
    second=$(printf 'in%03d.gpx.part' $((made + 1)))
    case "${parts[*]}" in
    "" | "$first" | "$second" | "$first $second") ;;
    *) fail "$moment: temporary files left with $made pieces: ${parts[*]}" ;;
    esac
    if [ "$made" -gt 0 ]; then
        (cd "$work/wine" && xmllint --noout "${pieces[@]}") ||
            fail "$moment: a piece left is not well-formed"
        local wrong
        wrong=$(differing "${pieces[@]}")
        [ -z "$wrong" ] || fail "$moment: pieces unlike the Linux program's: $wrong"
    fi
    echo "$moment: $made pieces, temporary files: ${parts[*]:-none}"
}

# A whole run first, for the time a split takes (from its first temporary
# file to its end).
start
await 'in000.gpx*'
begun=$(now_ms)
status=0
wait "$pid" || status=$?
split_ms=$(($(now_ms) - begun + 1))
[ "$status" -eq 0 ] || fail "a whole run ended with status $status: $(cat "$work/out.txt")"
echo "a whole run under Wine: $split_ms ms from its first piece on"

# The moments: once these files exist, then after random times.
moments=('in000.gpx*' in004.gpx in019.gpx "$(printf 'in%03d.gpx' $((count * 3 / 4)))")
RANDOM=4711
for _ in 1 2 3 4; do
    moments+=("$((RANDOM % split_ms)) ms")
done
moments+=("$(printf 'in%03d.gpx' $((count / 2)))")
killed=0
for moment in "${moments[@]}"; do
    find "$work/wine" -mindepth 1 ! -name in.gpx -delete
    start
    case $moment in
    *ms)
        await 'in000.gpx*'
        delay=${moment% ms}
        sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
        ;;
    *) await "$moment" ;;
    esac
    kill_program
    status=0
    wait "$pid" 2>/dev/null || status=$?
    case $status in
    137) killed=$((killed + 1)) ;;
    0)
        [ "$(cd "$work/wine" && ls)" = "$reference" ] ||
            fail "at $moment: a run that ended well left other files than the Linux program's"
        ;;
    *) fail "at $moment: status $status: $(cat "$work/out.txt")" ;;
    esac
    check_left "killed at $moment (status $status)"
done
[ "$killed" -ge $((${#moments[@]} / 2)) ] ||
    fail "only $killed of ${#moments[@]} runs were killed before they ended"

# The next run over what the last one left.
echo "the next run, over $(compgen -G "$work/wine/in[0-9][0-9][0-9].gpx" | wc -l) pieces and" \
    "$(compgen -G "$work/wine/*.part" | wc -l) temporary files"
status=0
(cd "$work/wine" && wine "$cli" in.gpx 64 >"$work/out.txt" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the run after the kills ended with status $status: $(cat "$work/out.txt")"
left=$(cd "$work/wine" && ls)
[ "$left" = "$reference" ] || fail "the run after the kills left other files than the Linux program's"
mapfile -t pieces < <(cd "$work/linux" && ls in[0-9]*.gpx)
wrong=$(differing "${pieces[@]}")
[ -z "$wrong" ] || fail "after the kills, pieces unlike the Linux program's: $wrong"

[ "$failures" -eq 0 ] || {
    echo "$failures checks of killed runs failed" >&2
    exit 1
}
echo "killed $killed of ${#moments[@]} runs; only whole pieces were left, and the next run completed them"
