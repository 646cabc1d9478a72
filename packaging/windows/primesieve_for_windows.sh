#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the prefix of a static primesieve for 64-bit Windows, built from
# Debian 13's primesieve source package with Debian's mingw-w64, and kept in a
# cache outside the clone; its CMake package is lib/cmake/primesieve there.
# A machine builds it once, in seconds.
#
# The cache is keyed on the source version, the compiler version and the
# content of this script and of the toolchain file, so that any change to how
# primesieve is built builds it anew; a cached tree is used only when every
# file still matches the checksums written when it was built. Beside the
# installation the tree keeps the licence and where the library came from,
# for the notices of a program linked with it.
#
# The source comes from the Debian archive through a private source list and
# list directory, so the machine's own apt configuration stays as it is: a
# source entry for Debian 13 "trixie" on deb.debian.org, whose Release file
# the machine's Debian archive keyring verifies (Debian 12's keyring holds the
# key that signs Debian 13's archive too). The build maps its folders' paths,
# so that the same source, compiler and script give the same library on any
# machine, wherever its cache lies.
set -euo pipefail
script=$(readlink -f "${BASH_SOURCE[0]}")
toolchain=$(dirname "$script")/mingw-w64.cmake

version=12.7+ds-1
suite=trixie
archive=http://deb.debian.org/debian
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
# The library alone: no program, no documentation, no tests.
cmake_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_STATIC_LIBS=ON -DBUILD_SHARED_LIBS=OFF -DBUILD_PRIMESIEVE=OFF
    -DBUILD_DOC=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTS=OFF
)

key=$(printf '%s\n' "$version" "$compiler" | cat - "$script" "$toolchain" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle
tree=$cache/primesieve-$version-windows-$key
prefix=$tree/usr
mkdir -p "$cache"

# One build at a time: a second one waits here, then finds the tree that the
# first one built, instead of removing it while the first is still writing.
exec 9>"$cache/lock-primesieve"
flock 9

# A complete tree has its checksum list, written last; a tree whose files no
# longer match it is built anew.
if [ -f "$prefix/quandrelle-checksums" ] &&
    (cd "$prefix" && sha256sum --quiet --strict -c quandrelle-checksums) >/dev/null 2>&1; then
    echo "$prefix"
    exit 0
fi
rm -rf "$tree"

work=$cache/primesieve-build
rm -rf "$work"
mkdir "$work"
trap 'rm -rf "$work"' EXIT
log=$work/log

apt_dir=$work/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src $archive $suite main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=true"
    -o "APT::Sandbox::User=root")

echo "Fetching the source of primesieve $version from Debian $suite" >&2
apt-get "${apt_options[@]}" -q update >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
(cd "$work" && apt-get "${apt_options[@]}" -q source --download-only "primesieve=$version") >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
# apt-get has checked every downloaded file against the hashes of the
# archive's Sources index, which the archive's signed Release file vouches
# for; --no-check only spares dpkg-source the uploader's signature on the
# .dsc, whose keyring this machine does not need to have.
(cd "$work" && dpkg-source --no-check -x primesieve_*.dsc source) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/source/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
prefix_maps="-ffile-prefix-map=$work/source=/usr/src/primesieve -ffile-prefix-map=$work/build=/usr/src/primesieve-build"

echo "Building primesieve $version for Windows (static, mingw-w64 $compiler)" >&2
start=$SECONDS
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX=/usr "${cmake_options[@]}" -DCMAKE_C_FLAGS="$prefix_maps" \
    -DCMAKE_CXX_FLAGS="$prefix_maps" >"$log" 2>&1 || { tail -60 "$log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$log" 2>&1 || { grep -B5 -A20 'FAILED\|error' "$log" | head -80 >&2; exit 1; }
DESTDIR=$tree cmake --install "$work/build" >"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
# What a program linked with it must ship beside it: the licence, and where
# the library came from.
mkdir -p "$prefix/attributions"
cp "$work/source/COPYING" "$prefix/attributions/COPYING"
printf 'Debian source package primesieve %s (Debian %s), built with CMake and:\n%s\n' \
    "$version" "$suite" "${cmake_options[*]}" >"$prefix/attributions/origin.txt"
(cd "$prefix" && find . -type f ! -name quandrelle-checksums -print0 | sort -z |
    xargs -0 sha256sum >quandrelle-checksums)
echo "primesieve for Windows built in $((SECONDS - start)) s, cached in $prefix" >&2
echo "$prefix"
