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
#       display). With --tests the build also asks for warnings as errors and
#       for every test's program, is a unity build without debug information,
#       then runs the tests that start an X server of their own in the same
#       build folder, and checks the package with lintian. Prints the path
#       of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -SVersion)
upstream=${version%-*}

make_orig() {
    local folder=$1 list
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
    local folder=$1 orig=$2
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

build_packages() {
    local folder=$1 orig=$2 tests=${3:-} tree
    tree=$(unpack "$folder" "$orig")
    local options=()
    if [ "$tests" = --tests ]; then
        # A unity build without debug information: the same program, for
        # two thirds of the CPU time (the release build keeps both).
        export QUANDRELLE_CONFIGURE_OPTIONS="-DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUANDRELLE_EVERY_TEST=ON -DCMAKE_UNITY_BUILD=ON"
        export DEB_CXXFLAGS_STRIP=-g DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }noautodbgsym"
        options+=(--jobs="$(nproc)")
    fi
    # The build's own tests (dh_auto_test) say how they went.
    local log
    log=$(mktemp)
    if ! (cd "$tree" && dpkg-buildpackage -us -uc "${options[@]}") >"$log" 2>&1; then
        failures "$log"
        echo "failed: dpkg-buildpackage in $tree" >&2
        exit 1
    fi
    grep -E 'tests passed, ' "$log" | sed 's/^/the tests that need no display (dh_auto_test): /' >&2 || true
    rm -f "$log"
    local deb
    deb=$(ls "$PWD/$folder"/quandrelle_"$version"_*.deb)
    if [ "$tests" = --tests ]; then
        log=$(mktemp)
        if ! ctest --test-dir "$tree"/obj-* --parallel "$(nproc)" --output-on-failure \
            --label-regex display >"$log" 2>&1; then
            failures "$log"
            exit 1
        fi
        grep -E 'tests passed' "$log" | sed 's/^/the tests that need a display: /' >&2
        rm -f "$log"
        # What ships, checked as it ships: with the application id that the
        # build gave the desktop entry.
        local entry
        entry=$(basename "$tree"/obj-*/packaging/*.desktop .desktop)
        cmake -D DEB="$deb" -D APP_ID="$entry" -D VERSION="$upstream" \
            -D LINTIAN="$(command -v lintian)" -P packaging/check_debian_package.cmake >&2
    fi
    (cd "$folder" && sha256sum ./*.deb ./*.dsc ./*.tar.xz >SHA256SUMS)
    echo "$deb"
}

case "${1:-}" in
orig) make_orig "$2" ;;
unpack) unpack "$2" "$3" ;;
build) build_packages "$2" "$3" "${4:-}" ;;
*)
    echo "usage: $0 orig FOLDER | unpack FOLDER ORIG | build FOLDER ORIG [--tests]" >&2
    exit 2
    ;;
esac
