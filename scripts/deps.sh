# Sourced by the other scripts: installs the Debian packages that are missing.
# usage: need_packages PACKAGE...

need_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them (sudo apt-get install ${missing[*]}) or run this script as root." >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >&2 || return 1
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# What building the program needs.
BUILD_PACKAGES=(g++ make cmake qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
    fonts-dejavu-core scdoc gettext zlib1g-dev)
# What the tests need on top.
TEST_PACKAGES=(libgtest-dev xvfb xauth x11-utils xdotool imagemagick libxml2-utils libxml2-dev
    gpsbabel qt6-translations-l10n locales strace man-db python3 zip)
# What the fuzz target needs on top (scripts/fuzz.sh).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What building the Debian package and testing it need on top
# (scripts/package.sh, tests/e2e/package.sh).
PACKAGE_PACKAGES=(dpkg-dev lintian man-db debootstrap desktop-file-utils appstream)
# What building the Windows programs on Debian and testing them under Wine
# needs (scripts/windows.sh, scripts/test-windows.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix cmake make gettext librsvg2-bin icoutils wine wine64 nsis zip
    unzip xvfb xauth x11-utils xdotool imagemagick libgtest-dev libxml2-utils procps gcc libx11-dev
    libz-mingw-w64-dev)
# What building the web page and testing it need (scripts/web.sh,
# tests/web/): emscripten and the catalogues' tools to build it, node to run
# its module, Chromium and a DevTools client for the page.
WEB_PACKAGES=(emscripten nodejs cmake make gettext chromium python3 python3-websocket)

# The commands each step calls that a minimal Debian 12 may lack, beside the
# lists above: need_commands checks that the step's lists bring each of them.
BUILD_COMMANDS=(g++ make cmake scdoc xgettext msgmerge msgattrib msgfmt)
TEST_COMMANDS=(xvfb-run xauth xwininfo xdotool import convert xmllint gpsbabel strace man
    localedef readelf python3 zip)
PACKAGE_COMMANDS=(dpkg-buildflags dpkg-architecture dpkg-shlibdeps cpack lintian man debootstrap
    desktop-file-validate appstreamcli)
WEB_COMMANDS=(emcmake em++ node cmake make xgettext msgmerge msgattrib msgfmt chromium python3)
WINDOWS_COMMANDS=(x86_64-w64-mingw32-g++-posix cmake make xgettext msgmerge msgattrib msgfmt rsvg-convert icotool makensis zip unzip
    wine wineserver xvfb-run xauth xwininfo xdotool import convert xmllint pkill perl cc)

# The installed packages that the named lists bring, with everything they
# depend on, and those of a minimal Debian (priority required, essential):
# one name a line.
packages_brought() {
    local list roots=()
    for list in "$@"; do
        local -n names=$list
        roots+=("${names[@]}")
        unset -n names
    done
    dpkg-query -W -f='${Package}\t${db:Status-Abbrev}\t${Priority}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
        awk -F '\t' -v roots="${roots[*]}" '
        # A name of a relation without its version and architecture.
        function bare(name) {
            sub(/\(.*/, "", name); sub(/:.*/, "", name); gsub(/[ \t]/, "", name)
            return name
        }
        function bring(name, i, n, providers) {
            if (name in installed) {
                if (!(name in brought)) { brought[name] = 1; queue[++last] = name }
            } else if (name in provided) {
                n = split(provided[name], providers, " ")
                for (i = 1; i <= n; i++) bring(providers[i])
            }
        }
        substr($2, 2, 1) == "i" {
            installed[$1] = 1; depends[$1] = $6
            if ($3 == "required" || $4 == "yes") required[$1] = 1
            n = split($5, virtual, ",")
            for (i = 1; i <= n; i++) provided[bare(virtual[i])] = provided[bare(virtual[i])] " " $1
        }
        END {
            n = split(roots, names, " ")
            for (i = 1; i <= n; i++) bring(names[i])
            for (name in required) bring(name)
            # Of the alternatives of a relation, the first one there, as apt picks.
            for (first = 1; first <= last; first++) {
                n = split(depends[queue[first]], relations, ",")
                for (i = 1; i <= n; i++) {
                    k = split(relations[i], alternatives, "|")
                    for (j = 1; j <= k; j++) {
                        name = bare(alternatives[j])
                        if (name in installed || name in provided) { bring(name); break }
                    }
                }
            }
            for (name in brought) print name
        }'
}

# The packages that hold the file at path, one a line (a usr-merged path is
# registered under either name); for a diverted file, the one that diverted it.
owners_of() {
    local found
    found=$(LC_ALL=C dpkg-query -S "$1" 2>/dev/null ||
        LC_ALL=C dpkg-query -S "${1#/usr}" 2>/dev/null) || return 0
    awk '
        /^diversion by / { sub(/^diversion by /, ""); sub(/ (from|to): .*/, ""); diverter = $0; next }
        /^local diversion/ { next }
        { sub(/: \/.*/, ""); list = list ", " $0 }
        END {
            if (diverter != "") { print diverter; exit }
            n = split(substr(list, 3), owners, ", ")
            for (i = 1; i <= n; i++) { sub(/:.*/, "", owners[i]); print owners[i] }
        }' <<<"$found"
}

# Where commands are looked for: the system's own folders, as a fresh
# machine has them (/usr/local may hold a stand-in of this machine's).
system_path=/usr/sbin:/usr/bin:/sbin:/bin

# The packages the command at path comes from: the owners of the path
# itself, else of where its links lead (an alternative's), one link at a time.
command_owners() {
    local path=$1 owners link _
    for _ in 1 2 3 4 5 6 7 8; do
        owners=$(owners_of "$path")
        if [ -n "$owners" ] || [ ! -L "$path" ]; then
            break
        fi
        link=$(readlink "$path")
        case $link in
        /*) path=$link ;;
        *) path=$(dirname "$path")/$link ;;
        esac
    done
    echo "$owners"
}

# need_commands "LIST..." COMMAND...: fails, naming the command and its
# package, when a command is not installed or comes from a package that
# none of the lists brings (a step that works here only because the machine
# had that package already).
need_commands() {
    local lists=$1 brought command path owners failed=0
    shift
    # shellcheck disable=SC2086
    brought=$(packages_brought $lists)
    for command in "$@"; do
        if ! path=$(PATH=$system_path type -P "$command"); then
            echo "The command $command is not installed: add its package to one of: $lists" >&2
            failed=1
            continue
        fi
        owners=$(command_owners "$path")
        if [ -z "$owners" ]; then
            echo "The command $command comes from no Debian package" >&2
            failed=1
        elif ! grep -qxFf <(echo "$owners") <<<"$brought"; then
            echo "The command $command comes from the package $(echo $owners), which none of $lists brings: add it there" >&2
            failed=1
        fi
    done
    return "$failed"
}
