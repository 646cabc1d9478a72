#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian source package and the binary packages, built the way Debian
# builds them: dpkg-buildpackage in an unpacked source package.
#
#   packaging/debian_package.sh orig FOLDER
#       writes the upstream tarball quandrelle_<version>.orig.tar.xz into
#       FOLDER and prints its path: the tree's files (tree_files.cmake: so
#       that a new file is not left out), without debian/, with the time of
#       SOURCE_DATE_EPOCH, no owner and in a fixed order, so that the same
#       tree gives the same bytes. In a clean clone it is the commit's tree.
#   packaging/debian_package.sh unpack FOLDER ORIG
#       unpacks ORIG in FOLDER, emptied first, adds debian/, and prints the
#       folder of the source package.
#   packaging/debian_package.sh build FOLDER ORIG [--tests]
#       unpacks ORIG in FOLDER, adds debian/, and builds the source and the
#       binary packages there (dh_auto_test runs the tests that need no
#       display). Prints the path of the .deb. With --tests the build is the
#       test command's (test-build), and is then checked (check).
#   packaging/debian_package.sh test-build COMMAND…
#       runs COMMAND (this script's build, or ./build.sh package) so that the
#       package build it makes is the test command's: warnings as errors, a
#       unity build without debug information (the same program, for two
#       thirds of the CPU time), no debug symbols package, every core.
#   packaging/debian_package.sh check FOLDER
#       checks the packages that build left in FOLDER: configures their
#       build folder again with every test's program, which a build with
#       only the Build-Depends does not have and which must now be there
#       (QUANDRELLE_EVERY_TEST), runs the tests that start an X server of
#       their own in it, and checks what ships (check_debian_package.cmake:
#       the files, the optimisation, lintian).
set -euo pipefail
cd "$(dirname "$0")/.."

# The version, once dpkg-dev is there: test-build runs before ./build.sh
# package has installed it.
version() { dpkg-parsechangelog -SVersion; }
upstream() {
    local version
    version=$(version)
    echo "${version%-*}"
}

make_orig() {
    local folder=$1 list upstream
    upstream=$(upstream)
    mkdir -p "$folder"
    list=$(mktemp)
    cmake -D SOURCE="$PWD" -P packaging/tree_files.cmake | grep -v -e '^debian/' -e '^$' >"$list"
    local orig=$folder/quandrelle_$upstream.orig.tar.xz
    tar --create --no-recursion --sort=name --format=gnu --mtime="@${SOURCE_DATE_EPOCH:?}" \
        --owner=0 --group=0 --numeric-owner --mode='u+rw,go=rX' \
        --transform="s,^,quandrelle-$upstream/," --verbatim-files-from --files-from="$list" |
        xz -6 -T1 >"$orig"
    rm -f "$list"
    echo "$PWD/$orig"
}

# Unpacks ORIG in FOLDER, which it empties first, and adds debian/; prints the
# source package's folder.
unpack() {
    local folder=$1 orig=$2 upstream
    upstream=$(upstream)
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$orig" "$folder/"
    tar -xf "$orig" -C "$folder"
    cp -r debian "$folder/quandrelle-$upstream/"
    echo "$folder/quandrelle-$upstream"
}

# The lines of a ctest or build log worth showing when it failed: not the
# tests that passed.
failures() {
    grep -v -E '^ *(Start|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' "$1" | tail -150 >&2
}

# The environment of the test command's package build.
test_build() {
    local cores
    cores=$(nproc)
    export QUANDRELLE_CONFIGURE_OPTIONS="-DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_UNITY_BUILD=ON"
    export DEB_CXXFLAGS_STRIP=-g
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym parallel=$cores"
    "$@"
}

build_packages() {
    local folder=$1 orig=$2 tests=${3:-} tree
    if [ "$tests" = --tests ]; then
        test_build build_packages "$folder" "$orig"
        check_packages "$folder"
        return
    fi
    tree=$(unpack "$folder" "$orig")
    # The build's own tests (dh_auto_test) say how they went.
    local log
    log=$(mktemp)
    if ! (cd "$tree" && dpkg-buildpackage -us -uc) >"$log" 2>&1; then
        failures "$log"
        echo "failed: dpkg-buildpackage in $tree" >&2
        exit 1
    fi
    grep -E 'tests passed, ' "$log" | sed 's/^/the tests that need no display (dh_auto_test): /' >&2 || true
    rm -f "$log"
    (cd "$folder" && sha256sum ./*.deb ./*.dsc ./*.tar.xz >SHA256SUMS)
    ls "$PWD/$folder/quandrelle_$(version)_"*.deb
}

check_packages() {
    local folder=$1 tree build deb log
    tree=$folder/quandrelle-$(upstream)
    build=$(echo "$PWD/$tree"/obj-*)
    deb=$(ls "$PWD/$folder/quandrelle_$(version)_"*.deb)
    log=$(mktemp)
    if ! cmake -D QUANDRELLE_EVERY_TEST=ON "$build" >"$log" 2>&1 ||
        ! ctest --test-dir "$build" --parallel "$(nproc)" --output-on-failure \
            --label-regex display >"$log" 2>&1; then
        failures "$log"
        exit 1
    fi
    grep -E 'tests passed' "$log" | sed 's/^/the tests that need a display: /' >&2
    rm -f "$log"
    # What ships, checked as it ships: with the application id that the
    # build gave the desktop entry.
    local entry
    entry=$(basename "$build"/packaging/*.desktop .desktop)
    cmake -D DEB="$deb" -D APP_ID="$entry" -D VERSION="$(upstream)" -D BUILD="$build" \
        -D LINTIAN="$(command -v lintian)" \
        -P packaging/check_debian_package.cmake >&2
}

case "${1:-}" in
orig) make_orig "$2" ;;
unpack) unpack "$2" "$3" ;;
build) build_packages "$2" "$3" "${4:-}" ;;
test-build)
    shift
    test_build "$@"
    ;;
check) check_packages "$2" ;;
*)
    echo "usage: $0 orig FOLDER | unpack FOLDER ORIG | build FOLDER ORIG [--tests]" \
        "| test-build COMMAND… | check FOLDER" >&2
    exit 2
    ;;
esac
