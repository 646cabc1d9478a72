#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release files twice from the same commit, in two temporary
# clones in folders of different names, one after the other, the second with
# a cache folder of its own (XDG_CACHE_HOME) into which Qt for Windows is
# copied from the first's, and names every file that differs, with
# diffoscope's first findings (where diffoscope is installed): the Windows
# zip, Setup and Qt source archive, and the Debian source and binary
# packages. Exits 0 when all are byte for byte the same.
#
#   packaging/check_reproducible.sh [<commit>]     (default: HEAD)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source" rev-parse "${1:-HEAD}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=("$work/first/quandrelle" "$work/a-second-folder/quandrelle")
cache=${XDG_CACHE_HOME:-$HOME/.cache}
other_cache=$work/another-cache
for tree in "${builds[@]}"; do
    git clone -q --no-checkout "$source" "$tree"
    git -C "$tree" checkout -q "$commit"
    echo "Building $commit in $tree with the cache in $cache" >&2
    (cd "$tree" && XDG_CACHE_HOME=$cache ./build.sh windows >/dev/null &&
        ./build.sh package >/dev/null)
    if [ "$cache" != "$other_cache" ]; then
        mkdir -p "$other_cache/quandrelle"
        cp -a "$cache"/quandrelle/qt-*-windows-* "$other_cache/quandrelle/"
        cache=$other_cache
    fi
done
different=0
files=$(cd "${builds[0]}" && ls build/windows/quandrelle-*-windows-x86_64.zip \
    build/windows/quandrelle-*-setup.exe build/windows/quandrelle-*-qt-source.tar \
    build/windows/SHA256SUMS build/debian/quandrelle_*.deb build/debian/quandrelle_*.dsc \
    build/debian/quandrelle_*.tar.xz build/debian/SHA256SUMS)
for file in $files; do
    if cmp -s "${builds[0]}/$file" "${builds[1]}/$file"; then
        echo "same:    $file"
        continue
    fi
    different=1
    echo "DIFFERS: $file"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "${builds[0]}/$file" "${builds[1]}/$file" 2>/dev/null | head -40 || true
    fi
done
exit $different
