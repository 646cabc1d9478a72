#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release files twice from the same commit, in two temporary
# clones in folders of different names, one after the other, and names every
# file that differs, with diffoscope's first findings (where diffoscope is
# installed): the Windows zip, Setup and Qt source archive, and the Debian
# package. Exits 0 when all are byte for byte the same.
#
#   packaging/check_reproducible.sh [<commit>]     (default: HEAD)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source" rev-parse "${1:-HEAD}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=("$work/first/quandrelle" "$work/a-second-folder/quandrelle")
for tree in "${builds[@]}"; do
    git clone -q --no-checkout "$source" "$tree"
    git -C "$tree" checkout -q "$commit"
    echo "Building $commit in $tree" >&2
    (cd "$tree" && ./build.sh windows >/dev/null && ./build.sh package >/dev/null)
done
different=0
for file in build/windows/quandrelle-*-windows-x86_64.zip build/windows/quandrelle-*-setup.exe \
    build/windows/quandrelle-*-qt-source.tar build/windows/SHA256SUMS \
    build/release/quandrelle_*.deb build/release/SHA256SUMS; do
    first=$(cd "${builds[0]}" && ls $file)
    if cmp -s "${builds[0]}/$first" "${builds[1]}/$first"; then
        echo "same:    $first"
        continue
    fi
    different=1
    echo "DIFFERS: $first"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "${builds[0]}/$first" "${builds[1]}/$first" 2>/dev/null | head -40 || true
    fi
done
exit $different
