#!/bin/sh
# The console companion's language under Wine: the first language of
# LANGUAGE that the program has (read by the program itself), else the
# user's display language (Czech or Slovak: Czech, anything else: English).
# Wine 8 takes the display language from LC_ALL of the Wine process (no
# generated locale needed; LANG only with the locale generated), not from
# the registry.
# For each case of the table, three runs: a split, an unknown option and a
# file that is not there. The split's and the option's log and messages are
# the Linux program's in the expected language (line ends aside); the
# missing file's message is the expected language's, followed by the reason
# of the C run time, the same in every case, whatever the program's language.
# usage: language.sh LINUX_PROGRAM DORTELGPX_CLI_EXE
# Wine must be set up (WINEPREFIX); see wine-session.sh.
set -eu
. "$(dirname "$0")/../shell-support.sh"
linux=$1
cli=$2
make_work
failures=0

# About 3 KiB of waypoints: pieces of 1 KiB.
gpx_file "$work/w.gpx" 40 '  <name>WPT%d</name>\r\n'

# Runs number $2 (1: split, 2: --bogus, 3: a missing file) into the folder
# $1/$2, then the command after them; out.txt, err.txt and status there.
run() {
    into=$1/$2
    n=$2
    shift 2
    mkdir -p "$into"
    cp "$work/w.gpx" "$into/"
    case $n in
    1) set -- "$@" w.gpx 1 ;;
    2) set -- "$@" --bogus w.gpx ;;
    3) set -- "$@" nothere.gpx ;;
    esac
    status=0
    (cd "$into" && "$@" >out.txt 2>err.txt) || status=$?
    echo "$status" >"$into/status"
    for log in out.txt err.txt; do
        tr -d '\r' <"$into/$log" >"$into/$log.lf"
    done
}

# The Linux program's runs in both languages.
for language in cs en; do
    for n in 1 2 3; do
        run "$work/linux-$language" "$n" env -u DISPLAY -u WAYLAND_DISPLAY LANGUAGE="$language" \
            "$linux"
    done
done

# The line that names the missing file, up to its reason, in each language.
missing_en='dortelgpx: Cannot open the file “nothere.gpx”: '
missing_cs='dortelgpx: Soubor nelze otevřít „nothere.gpx“: '
# What each language's split log says.
marks_en='^File chosen : w\.gpx$|^Total +: |^Done \.\.\.$'
marks_cs='^Zvolen soubor : w\.gpx$|^Celkem +: |^Hotovo \.\.\.$'

reason_before=
case_number=0
# Expected language | the Wine process's settings (beside no LANGUAGE, LC_*
# or LANG of its own).
while IFS='|' read -r expected settings; do
    case_number=$((case_number + 1))
    folder=$work/windows-$case_number
    for k in 1 2 3; do
        # shellcheck disable=SC2086
        run "$folder" "$k" env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $settings wine "$cli"
    done
    what="[${settings:-Wine's default}]"
    reference=$work/linux-$expected
    for n in 1 2 3; do
        [ "$(cat "$folder/$n/status")" = "$(cat "$reference/$n/status")" ] ||
            fail "$what run $n: exit status $(cat "$folder/$n/status"), not $(cat "$reference/$n/status")"
    done
    for n in 1 2; do
        for log in out.txt err.txt; do
            cmp -s "$reference/$n/$log" "$folder/$n/$log.lf" ||
                fail "$what run $n: $log is not the $expected one: $(diff "$reference/$n/$log" "$folder/$n/$log.lf" | head -5)"
        done
    done
    marks=$(eval echo "\$marks_$expected")
    [ "$(grep -Ec "$marks" "$folder/1/out.txt.lf")" -eq 3 ] ||
        fail "$what: the split's log is not in $expected: $(tail -4 "$folder/1/out.txt.lf")"
    cmp -s "$reference/3/out.txt" "$folder/3/out.txt.lf" ||
        fail "$what: the missing file's log is not the $expected one: $(cat "$folder/3/out.txt.lf")"
    prefix=$(eval echo "\"\$missing_$expected\"")
    line=$(cat "$folder/3/err.txt.lf")
    reason=${line#"$prefix"}
    [ "$reason" != "$line" ] && [ -n "$reason" ] ||
        fail "$what: the missing file's message is not \"$prefix\" and a reason: $line"
    [ -z "$reason_before" ] || [ "$reason" = "$reason_before" ] ||
        fail "$what: the system's reason \"$reason\" changed with the language (\"$reason_before\" before)"
    reason_before=$reason
    echo "$what: $expected ($(head -1 "$folder/2/err.txt.lf"))"
done <<'EOF'
en|LANGUAGE=en
en|LANGUAGE=en LC_ALL=cs_CZ.UTF-8
cs|LANGUAGE=de:sk LC_ALL=en_US.UTF-8
cs|LC_ALL=cs_CZ.UTF-8
cs|LC_ALL=sk_SK.UTF-8
en|LC_ALL=de_DE.UTF-8
en|
EOF
[ "$failures" -eq 0 ] || {
    echo "$failures language checks failed" >&2
    exit 1
}
