#!/usr/bin/env bash
# Builds the Debian package build-package/dortelgpx_VERSION_amd64.deb (a
# Release build for /usr with Debian's hardening flags, CPack's DEB
# generator) and checks it with lintian: any error or warning fails.
# tests/e2e/package.sh installs and tries the package in a minimal Debian.
# usage: scripts/package.sh     (prints the package's path last)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
need_commands "BUILD_PACKAGES PACKAGE_PACKAGES" "${BUILD_COMMANDS[@]}" "${PACKAGE_COMMANDS[@]}"
build="$root/build-package"

# The flags a package built by Debian's own tools gets: fortified functions,
# stack protector, read-only relocations bound at start.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The manual pages carry the date of the last commit, not of the build.
if stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$stamp
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

version=$("$build/dortelgpx" --version | awk '{ print $2 }')
if ! head -n 1 "$root/packaging/changelog" | grep -qF "dortelgpx ($version) "; then
    echo "packaging/changelog has no entry for version $version at its top: add one." >&2
    exit 1
fi
rm -f "$build"/dortelgpx_*.deb
if ! (cd "$build" && cpack -G DEB >cpack.log 2>&1); then
    cat "$build/cpack.log" >&2
    exit 1
fi
deb="$build/dortelgpx_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "CPack made no $deb" >&2; exit 1; }

# Every tag down to the pedantic ones is shown; errors and warnings fail.
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$build/lintian.txt" 2>&1 ||
    status=$?
cat "$build/lintian.txt" >&2
if grep -Eq '^[EW]: ' "$build/lintian.txt"; then
    echo "lintian reports errors or warnings on $deb" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "lintian failed (status $status)" >&2
    exit 1
fi
echo "$deb"
