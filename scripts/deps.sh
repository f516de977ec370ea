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
    fonts-dejavu-core scdoc)
# What the tests need on top.
TEST_PACKAGES=(libgtest-dev xvfb xauth x11-utils xdotool imagemagick libxml2-utils libxml2-dev
    gpsbabel qt6-translations-l10n locales clang strace man-db
    libclang-rt-14-dev)
# What building the Debian package and testing it need on top
# (scripts/package.sh, tests/e2e/package.sh).
PACKAGE_PACKAGES=(dpkg-dev lintian man-db debootstrap desktop-file-utils appstream)
# What building the Windows programs on Debian and testing them under Wine
# needs (scripts/windows.sh, scripts/test-windows.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix cmake make librsvg2-bin icoutils wine wine64 nsis zip
    unzip xvfb xauth x11-utils xdotool imagemagick libgtest-dev libxml2-utils procps)
