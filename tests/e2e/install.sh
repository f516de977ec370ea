#!/bin/sh
# `cmake --install` puts the program, its widgets module, its desktop entry,
# its metadata, its icons, its manual pages and its copyright where a Linux
# desktop looks for them: from the given build, and from a fresh build of
# the target dortelgpx alone (what scripts/run.sh builds), which must hold
# everything the install copies.
# usage: install.sh BUILD_DIR
set -eu
. "$(dirname "$0")/../shell-support.sh"
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
make_work

# The checks on one installed prefix. Manual pages only from a build that
# found scdoc.
check_prefix() {
    prefix=$1
    man_pages=$2
    [ -x "$prefix/bin/dortelgpx" ] || fail "program not installed"
    "$prefix/bin/dortelgpx" --version | grep -qx 'dortelgpx 0.0.0.2' || fail "--version"

    # The widgets module in the program's own folder under lib, found from
    # there: with a window the installed program splits a file and ends by
    # itself.
    module=$(find "$prefix/lib"* -path '*/dortelgpx/libdortelwidgets.so')
    [ -n "$module" ] || fail "widgets module not installed"
    gpx_file "$prefix/a.gpx" 100
    xvfb-run -a "$prefix/bin/dortelgpx" "$prefix/a.gpx" 1 >"$prefix/out.txt" 2>&1 ||
        fail "window run: $(cat "$prefix/out.txt")"
    [ -f "$prefix/a001.gpx" ] || fail "the window run wrote no pieces"

    entry=$prefix/share/applications/dortelgpx.desktop
    [ -f "$entry" ] || fail "no desktop entry"
    for line in '[Desktop Entry]' 'Type=Application' 'Exec=dortelgpx %F' 'Icon=dortelgpx' \
        'MimeType=application/gpx+xml;application/zip;' 'Name=Dortel GPX' 'Name[cs]=Dortel GPX' 'X-AppVersion=1.0.0.0' \
        'X-FileVersion=0.0.0.2'; do
        grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
    done
    # English by default, Czech under [cs].
    grep -q '^Comment=Splits a large GPX file' "$entry" || fail "no English comment"
    grep -q '^Comment\[cs\]=Rozdělí' "$entry" || fail "no Czech comment"

    [ -f "$prefix/share/metainfo/cz.dortel.dortelgpx.metainfo.xml" ] || fail "no metainfo"
    svg=$prefix/share/icons/hicolor/scalable/apps/dortelgpx.svg
    png=$prefix/share/icons/hicolor/32x32/apps/dortelgpx.png
    grep -q '<svg' "$svg" || fail "no scalable icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    [ "$size" = "0 0 0 32 0 0 0 32" ] || fail "32x32 icon is $size"

    grep -q '^Copyright: ' "$prefix/share/doc/dortelgpx/copyright" || fail "no copyright file"
    gzip -dc "$prefix/share/doc/dortelgpx/changelog.gz" | head -n 1 |
        grep -q '^dortelgpx (0.0.0.2) ' || fail "no changelog entry for 0.0.0.2"
    if [ "$man_pages" = yes ]; then
        for page in "man1 EXIT STATUS" "cs/man1 NÁVRATOVÝ KÓD"; do
            path=$prefix/share/man/${page%% *}/dortelgpx.1.gz
            [ -f "$path" ] || fail "no manual page ${page%% *}/dortelgpx.1.gz"
            LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$path" >"$prefix/page.txt" \
                2>"$prefix/warnings.txt" || fail "man -l $path"
            [ ! -s "$prefix/warnings.txt" ] || fail "man warns: $(cat "$prefix/warnings.txt")"
            grep -q "^${page#* }" "$prefix/page.txt" || fail "${page%% *} lacks ${page#* }"
        done
    else
        echo "note: the build found no scdoc; manual pages not checked"
    fi
}

scdoc_of() {
    if grep -q '^DORTELGPX_SCDOC:FILEPATH=.*NOTFOUND' "$1/CMakeCache.txt"; then echo no; else echo yes; fi
}

mkdir "$work/full"
cmake --install "$build" --prefix "$work/full" >/dev/null
check_prefix "$work/full" "$(scdoc_of "$build")"

# As after scripts/run.sh: a new build folder, the target dortelgpx alone.
cmake -S "$source" -B "$work/build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$work/build" --target dortelgpx -j "$(nproc)" >"$work/build.txt" 2>&1 ||
    fail "building the target dortelgpx: $(tail -n 20 "$work/build.txt")"
mkdir "$work/target"
cmake --install "$work/build" --prefix "$work/target" >"$work/install.txt" 2>&1 ||
    fail "install after building the target dortelgpx alone: $(cat "$work/install.txt")"
check_prefix "$work/target" "$(scdoc_of "$work/build")"
echo PASS
