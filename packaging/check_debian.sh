#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian source package as Debian's archive would take it, in a
# clean chroot of each release given (default: bookworm and trixie), with
# the DEB_BUILD_OPTIONS of the environment (noopt, for one):
#   - the source package builds with only build-essential and its
#     Build-Depends (apt-get build-dep), tests included (dh_auto_test);
#   - what ships is complete and compiled with the optimisation that
#     DEB_BUILD_OPTIONS asks for, and lintian -EvIL +pedantic on the source
#     and the binary package shows no error and no warning (overridden tags
#     are shown, with their reasons in debian/*lintian-overrides;
#     check_debian_package.cmake);
#   - the autopkgtests pass against the installed packages.
# Needs root, mmdebstrap and the network to Debian's archive; a run costs a
# few minutes for each release. The chroots of build-essential are kept in
# ~/.cache/quandrelle/ (packaging/debian_chroot.sh); each check works in a
# copy, which it removes.
#
#   [DEB_BUILD_OPTIONS=…] packaging/check_debian.sh [SUITE…]
set -euo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then suites=(bookworm trixie); fi

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
orig=$(packaging/debian_package.sh orig build/check-source)
version=$(dpkg-parsechangelog -SVersion)
upstream=${version%-*}
# The DEB_BUILD_OPTIONS given, for the chroot's commands.
options=""
if [ -n "${DEB_BUILD_OPTIONS:-}" ]; then options="DEB_BUILD_OPTIONS='$DEB_BUILD_OPTIONS'"; fi

# Commands for the chroot, run in /src (this tree) as root.
inside() { packaging/debian_chroot.sh run "$copy" . /bin/sh -euc "$@"; }

for suite in "${suites[@]}"; do
    echo "==== Debian $suite${options:+, $options}"
    base=$(packaging/debian_chroot.sh make "$suite" build-essential)
    copy=$(packaging/debian_chroot.sh copy "$base")
    trap 'packaging/debian_chroot.sh remove "$copy"' EXIT
    folder=build/check-$suite
    tree=$folder/quandrelle-$upstream
    packaging/debian_package.sh unpack "$folder" "$orig" >/dev/null

    log=$folder/log
    echo "build-dep and build (log: $log)"
    if ! inside "
        export DEBIAN_FRONTEND=noninteractive $options
        apt-get update -q
        apt-get build-dep -y -q ./$tree
        cd $tree
        dpkg-buildpackage -us -uc
    " >"$log" 2>&1; then
        tail -60 "$log"
        echo "FAIL: the source package does not build on Debian $suite" >&2
        exit 1
    fi
    grep -E 'tests passed, ' "$log" | sed 's/^/dh_auto_test: /' || true

    echo "what ships, and lintian -EvIL +pedantic"
    build=/src/$(echo "$tree"/obj-*)
    entry=$(basename "$tree"/obj-*/packaging/*.desktop .desktop)
    if ! inside "
        export DEBIAN_FRONTEND=noninteractive $options
        apt-get install -y -q lintian autopkgtest >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }
        cmake -D DEB=/src/$folder/quandrelle_${version}_amd64.deb -D APP_ID=$entry \
            -D VERSION=$upstream -D BUILD=$build -D LINTIAN=/usr/bin/lintian -D SHOW_ALL=ON \
            -P packaging/check_debian_package.cmake
    " >"$folder/lintian" 2>&1; then
        grep -v '^N:' "$folder/lintian"
        echo "FAIL: what ships or lintian on Debian $suite" >&2
        exit 1
    fi
    grep -v '^N:' "$folder/lintian"

    echo "autopkgtest"
    if ! inside "autopkgtest --output-dir=/tmp/autopkgtest $folder/quandrelle_${version}_amd64.deb \
            $folder/quandrelle-mpi_${version}_amd64.deb $tree -- null" >"$folder/autopkgtest" 2>&1; then
        tail -40 "$folder/autopkgtest"
        echo "FAIL: the autopkgtest fails on Debian $suite" >&2
        exit 1
    fi
    grep -E '^[a-z-]+ +(PASS|FAIL|SKIP)' "$folder/autopkgtest" || tail -5 "$folder/autopkgtest"
    packaging/debian_chroot.sh remove "$copy"
    trap - EXIT
done
echo "Debian ${suites[*]}${options:+, $options}: built with only the Build-Depends," \
    "what ships complete and lintian without error or warning, autopkgtest passed"
