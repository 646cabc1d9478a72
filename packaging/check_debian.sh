#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian source package as Debian's archive would take it, in a
# clean chroot of each release given (default: bookworm and trixie):
#   - the source package builds with only build-essential and its
#     Build-Depends (apt-get build-dep), tests included (dh_auto_test);
#   - lintian -EvIL +pedantic on the source and the binary package shows no
#     error and no warning (overridden tags are shown, with their reasons in
#     debian/*lintian-overrides);
#   - the autopkgtest passes against the installed package.
# Needs root, mmdebstrap and the network to Debian's archive; a run costs a
# few minutes for each release. The chroots of build-essential are kept in
# ~/.cache/quandrelle/ (packaging/debian_chroot.sh); each check works in a
# copy, which it removes.
#
#   packaging/check_debian.sh [SUITE…]
set -euo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then suites=(bookworm trixie); fi

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
orig=$(packaging/debian_package.sh orig build/check-source)
version=$(dpkg-parsechangelog -SVersion)
upstream=${version%-*}

# Commands for the chroot, run in /src (this tree) as root.
inside() { packaging/debian_chroot.sh run "$copy" . /bin/sh -euc "$@"; }

for suite in "${suites[@]}"; do
    echo "==== Debian $suite"
    base=$(packaging/debian_chroot.sh make "$suite" build-essential)
    copy=$(mktemp -d "${TMPDIR:-/tmp}/quandrelle-check-$suite.XXXXXX")
    trap 'rm -rf "$copy"' EXIT
    cp -a "$base/." "$copy/"
    cp /etc/resolv.conf "$copy/etc/resolv.conf"
    folder=build/check-$suite
    packaging/debian_package.sh unpack "$folder" "$orig" >/dev/null

    log=$folder/log
    echo "build-dep and build (log: $log)"
    if ! inside "
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get build-dep -y -q ./$folder/quandrelle-$upstream
        cd $folder/quandrelle-$upstream
        dpkg-buildpackage -us -uc
    " >"$log" 2>&1; then
        tail -60 "$log"
        echo "FAIL: the source package does not build on Debian $suite" >&2
        exit 1
    fi
    grep -E 'tests passed, ' "$log" | sed 's/^/dh_auto_test: /' || true

    echo "lintian -EvIL +pedantic"
    inside "
        export DEBIAN_FRONTEND=noninteractive
        apt-get install -y -q lintian autopkgtest >/dev/null
        lintian -EvIL +pedantic --show-overrides $folder/quandrelle_${version}_amd64.changes
    " 2>&1 | grep -v -e '^N:' -e 'running with root privileges' | tee "$folder/lintian" || true
    if grep -q -E '^[EW]: ' "$folder/lintian"; then
        echo "FAIL: lintian finds errors or warnings on Debian $suite" >&2
        exit 1
    fi

    echo "autopkgtest"
    if ! inside "autopkgtest --output-dir=/tmp/autopkgtest $folder/quandrelle_${version}_amd64.deb \
            $folder/quandrelle-$upstream -- null" >"$folder/autopkgtest" 2>&1; then
        tail -40 "$folder/autopkgtest"
        echo "FAIL: the autopkgtest fails on Debian $suite" >&2
        exit 1
    fi
    grep -E '^report-in-the-window +(PASS|FAIL|SKIP)' "$folder/autopkgtest" || tail -5 "$folder/autopkgtest"
    rm -rf "$copy"
    trap - EXIT
done
echo "Debian ${suites[*]}: built with only the Build-Depends, lintian without error or warning, autopkgtest passed"
