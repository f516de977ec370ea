#!/usr/bin/env bash
# The Debian package, built and tried as a user gets it:
# - scripts/package.sh builds it and fails on any lintian error or warning;
# - its control fields and file list are what the package must carry, and
#   both manual pages render without a warning;
# - apt-get installs it into a minimal Debian 12 (debootstrap minbase, kept
#   in a cache folder, copied for each run), where the installed program
#   splits a file on the console and in a window (Qt's minimal platform, so
#   the window module and its libraries load from the package's places),
#   `man -w` finds the English and the Czech page, and the installed desktop
#   entry and AppStream metadata pass desktop-file-validate and appstreamcli;
# - the desktop entry and metadata speak English by default, Czech under [cs].
# When the minimal Debian cannot be made (no network to the archive), the
# install is skipped with a message; the build and lintian still count.
# usage: tests/e2e/package.sh   (as root)
#   DORTELGPX_TEST_CACHE   cache folder, default /var/cache/dortelgpx-test
#   DORTELGPX_DEBIAN_MIRROR  the archive for debootstrap, default this
#                            machine's Debian mirror
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/deps.sh"
. "$root/tests/shell-support.sh"
started=$(date +%s)
[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap and chroot need it"
need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

version=$(sed -n 's/^project(dortelgpx VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

deb=$("$root/scripts/package.sh" | tail -n 1) || fail "scripts/package.sh: no package, or lintian"
[ "$deb" = "$root/build-package/dortelgpx_${version}_${arch}.deb" ] || fail "package is $deb"

# The control fields: dpkg-shlibdeps found the libraries, Qt's translations
# are recommended.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dortelgpx ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
    field Depends | grep -q "\(^\|, \)$lib " || fail "Depends lacks $lib: $(field Depends)"
done
field Description | sed -n 2p | grep -q 'GPX' || fail "no long description"

files=$(dpkg-deb -c "$deb" | awk '{ print $1, $NF }')
for entry in \
    "-rwxr-xr-x ./usr/bin/dortelgpx" \
    "-rw-r--r-- ./usr/lib/$multiarch/dortelgpx/libdortelwidgets.so" \
    "-rw-r--r-- ./usr/share/applications/dortelgpx.desktop" \
    "-rw-r--r-- ./usr/share/metainfo/cz.dortel.dortelgpx.metainfo.xml" \
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/dortelgpx.svg" \
    "-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/dortelgpx.png" \
    "-rw-r--r-- ./usr/share/man/man1/dortelgpx.1.gz" \
    "-rw-r--r-- ./usr/share/man/cs/man1/dortelgpx.1.gz" \
    "-rw-r--r-- ./usr/share/doc/dortelgpx/copyright" \
    "-rw-r--r-- ./usr/share/doc/dortelgpx/changelog.gz"; do
    echo "$files" | grep -qxF -- "$entry" || fail "the package lacks $entry"
done

work=$(mktemp -d /var/tmp/dortelgpx-package.XXXXXX)
mounted=()
# Unmounts what this run mounted; removes the scratch folder only when
# nothing is mounted inside it any more.
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    if grep -q " $work/" /proc/mounts; then
        echo "still mounted under $work: left in place" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# The manual pages render without a warning, with their own language's
# headings, the package's version and the variables that choose the language.
# scdoc 1.11 loses the first dot of a source line that begins with one
# (".gpx" shows as "gpx", "..." as ".."), without a warning: no line may.
if grep -n "^[[:blank:]]*\\." "$root"/docs/man/*.scd >"$work/out.txt"; then
    fail "a manual page line begins with a dot: $(cat "$work/out.txt")"
fi
dpkg-deb -x "$deb" "$work/deb"
for page in "man1 EXIT STATUS" "cs/man1 NÁVRATOVÝ KÓD"; do
    path="$work/deb/usr/share/man/${page%% *}/dortelgpx.1.gz"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$path" >"$work/page.txt" 2>"$work/warnings.txt" ||
        fail "man -l $path"
    [ ! -s "$work/warnings.txt" ] || fail "man warns on ${page%% *}: $(cat "$work/warnings.txt")"
    grep -q "^${page#* }" "$work/page.txt" || fail "${page%% *} has no heading ${page#* }"
    grep -q "dortelgpx $version" "$work/page.txt" || fail "${page%% *} names no version $version"
    for variable in LANGUAGE "LC_ALL, LC_MESSAGES, LANG"; do
        grep -qx " *$variable" "$work/page.txt" || fail "${page%% *} does not explain $variable"
    done
done

# The desktop entry and the metadata speak English by default, Czech under
# [cs] and xml:lang="cs".
for case in "applications/dortelgpx.desktop ^Name=Dortel GPX$" \
    "applications/dortelgpx.desktop ^Name\[cs\]=Dortel GPX$" \
    "applications/dortelgpx.desktop ^Comment=Splits a large GPX file" \
    "applications/dortelgpx.desktop ^Comment\[cs\]=Rozdělí velký GPX soubor" \
    "metainfo/cz.dortel.dortelgpx.metainfo.xml <summary>Splits a large GPX file" \
    "metainfo/cz.dortel.dortelgpx.metainfo.xml <summary xml:lang=\"cs\">Rozdělí velký GPX soubor"; do
    grep -q "${case#* }" "$work/deb/usr/share/${case%% *}" ||
        fail "${case%% *} lacks ${case#* }"
done

# The minimal Debian 12, made once. The archive: this machine's Debian mirror.
cache=${DORTELGPX_TEST_CACHE:-/var/cache/dortelgpx-test}
base=$cache/bookworm-minbase
# The first archive ending in /debian in this machine's apt sources.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -f "$file" ]; then sources+=("$file"); fi
done
mirror=${DORTELGPX_DEBIAN_MIRROR:-}
if [ -z "$mirror" ] && [ ${#sources[@]} -gt 0 ]; then
    mirror=$(awk '/^(deb|URIs:) / {
        for (i = 2; i <= NF; i++) if ($i ~ /^https?:\/\/.*\/debian\/?$/) { print $i; exit }
    }' "${sources[@]}")
fi
mirror=${mirror:-http://deb.debian.org/debian}
if [ ! -f "$base/.complete" ]; then
    echo "Making a minimal Debian 12 in $base from $mirror (once)" >&2
    mkdir -p "$cache"
    new=$base.new
    grep -q " $new/" /proc/mounts && fail "something is mounted under $new"
    rm -rf "$new"
    if ! timeout 1200 debootstrap --variant=minbase bookworm "$new" "$mirror" \
        >"$work/debootstrap.log" 2>&1; then
        for point in $(awk -v p="$new/" 'index($2, p) == 1 { print $2 }' /proc/mounts | sort -r); do
            umount "$point" || umount -l "$point"
        done
        tail -n 5 "$work/debootstrap.log" >&2
        grep -q " $new/" /proc/mounts || rm -rf "$new"
        echo "SKIP: no minimal Debian 12 could be made from $mirror: the package was built" \
            "and passes lintian, but was not installed" >&2
        exit 0
    fi
    rm -rf "$base"
    touch "$new/.complete"
    mv "$new" "$base"
fi

# A copy for this run, in memory: it goes with a single unmount. The
# downloaded packages are kept beside the cache.
target=$work/root
mkdir "$target"
mount -t tmpfs -o size=4g,mode=0755 dortelgpx-test-root "$target"
mounted+=("$target")
cp -a "$base"/. "$target"/
archives=$cache/archives
mkdir -p "$archives"
cp -n "$archives"/*.deb "$target/var/cache/apt/archives/" 2>/dev/null || true
cp /etc/resolv.conf "$target/etc/resolv.conf"
in_root() {
    chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
    local status=0
    # No fsync for every unpacked file: the root is thrown away after the run.
    in_root apt-get -q -y -o Dpkg::Options::=--force-unsafe-io "$@" >"$work/apt.txt" 2>&1 ||
        status=$?
    cp -n "$target"/var/cache/apt/archives/*.deb "$archives/" 2>/dev/null || true
    [ "$status" -eq 0 ] || { cat "$work/apt.txt" >&2; return 1; }
}

# Some minimal roots tell dpkg to leave out manual pages: not this test's.
for file in "$target"/etc/dpkg/dpkg.cfg.d/*; do
    if [ -f "$file" ] && grep -q '^path-exclude=/usr/share/man' "$file"; then
        echo "note: $(basename "$file") in the minimal root excludes manual pages; removed" >&2
        sed -i '/^path-exclude=\/usr\/share\/man/d' "$file"
    fi
done

apt_in_root update || echo "note: apt-get update failed in the root; its lists are older" >&2
cp "$deb" "$target/tmp/"
apt_in_root install "./tmp/$(basename "$deb")" -o Dpkg::Progress-Fancy=0 ||
    fail "apt-get install ./$(basename "$deb") in the minimal Debian"
in_root dpkg-query -W -f='${Status}' qt6-translations-l10n | grep -q 'ok installed' ||
    fail "the recommended qt6-translations-l10n was not installed"
[ "$(in_root dortelgpx --version)" = "dortelgpx $version" ] || fail "installed --version"

# Splits in the root: the pieces hold every waypoint once, each begins with
# the header, each but the last is closed with an empty line and </gpx>.
make_gpx() {
    gpx_file "$1" 100 '  <name>WPT%d</name>\r\n'
}
check_pieces() {
    local name=$1 pieces count
    pieces=$(ls "$target/tmp/$name"[0-9][0-9][0-9].gpx 2>/dev/null || true)
    count=$(echo "$pieces" | wc -l)
    [ "$count" -ge 3 ] || fail "$name: $count pieces"
    # shellcheck disable=SC2086
    [ "$(cat $pieces | grep -c '<name>WPT')" -eq 100 ] || fail "$name: waypoints lost or doubled"
    local last
    last=$(echo "$pieces" | tail -n 1)
    for piece in $pieces; do
        head -n 1 "$piece" | grep -q '^<?xml' || fail "$piece does not begin with the header"
        if [ "$piece" != "$last" ]; then
            [ "$(tail -c 18 "$piece" | od -An -c | tr -d ' \n')" = '</wpt>\r\n\r\n</gpx>\r\n' ] ||
                fail "$piece is not closed with an empty line and </gpx>"
        fi
    done
}
mount -t proc proc "$target/proc"
mounted+=("$target/proc")
make_gpx "$target/tmp/console.gpx"
in_root QT_QPA_PLATFORM=offscreen dortelgpx /tmp/console.gpx 1 >"$work/out.txt" 2>&1 ||
    fail "console split: $(cat "$work/out.txt")"
grep -q '^Hotovo' "$work/out.txt" || fail "console split ended without Hotovo: $(cat "$work/out.txt")"
check_pieces console
make_gpx "$target/tmp/window.gpx"
in_root DISPLAY=:0 QT_QPA_PLATFORM=minimal timeout 120 dortelgpx /tmp/window.gpx 1 \
    >"$work/out.txt" 2>&1 || fail "window split: $(cat "$work/out.txt")"
check_pieces window

# man finds both pages where the package put them.
apt_in_root install --no-install-recommends man-db || fail "apt-get install man-db"
for case in "C /usr/share/man/man1/dortelgpx.1.gz" "cs /usr/share/man/cs/man1/dortelgpx.1.gz"; do
    found=$(in_root man -w -L "${case%% *}" dortelgpx 2>&1) || true
    echo "man -w -L ${case%% *} dortelgpx: $found"
    [ "$found" = "${case#* }" ] || fail "man -w -L ${case%% *} found ${found:-nothing}"
done

# The installed desktop entry and metadata, checked by their validators.
desktop-file-validate "$target/usr/share/applications/dortelgpx.desktop" >"$work/out.txt" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/out.txt")"
[ ! -s "$work/out.txt" ] || fail "desktop-file-validate: $(cat "$work/out.txt")"
appstreamcli validate --no-net "$target/usr/share/metainfo/cz.dortel.dortelgpx.metainfo.xml" \
    >"$work/out.txt" 2>&1 || fail "appstreamcli validate: $(cat "$work/out.txt")"
echo "PASS ($(($(date +%s) - started)) s)"
