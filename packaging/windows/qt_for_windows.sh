#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the prefix of a static Qt for 64-bit Windows, built from Debian's own
# qt6-base source package (the version of the machine's Qt, whose tools serve
# as the host tools) with Debian's mingw-w64, and kept in a cache outside the
# clone. A machine builds it once: about an hour of CPU time.
#
# The cache is keyed on the Qt source version, the compiler version and the
# content of this script and of the toolchain file, so that any change to how
# Qt is built builds it anew; a cached tree is used only when every file still
# matches the checksums written when it was built. Beside Qt's installation
# the tree keeps what it was built from (source/: the source package's files
# as the archive served them, this script, the toolchain file and the
# configure command), so that a program linked with it can ship Qt's
# Corresponding Source without fetching anything.
#
# Everything comes from the Debian archive the machine already uses: the
# source is fetched with a private source list and list directory, so the
# machine's own apt configuration stays as it is. Qt is built in a folder of
# fixed name with its paths mapped and its time stamps taken from the source
# package's changelog. Its prefix is a fixed folder, not the cache: Qt writes
# its prefix into QtCore, and so into every program linked with it. It is
# installed into the cache with DESTDIR, so that the same source, compiler and
# script give the same libraries on any machine, wherever its cache lies.
set -euo pipefail
script=$(readlink -f "${BASH_SOURCE[0]}")
toolchain=$(dirname "$script")/mingw-w64.cmake

# The version of the source package: a binary-only upload (+b1) has no
# source of its own version.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
# The machine's own Qt, whose tools serve as the host tools.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# Widgets and the Windows platform plugin; nothing that the window does not use.
# Debian's source has no wintab, which tablet events need; Direct2D stays on
# because the DirectWrite font database needs it.
configure_options=(
    -release -static -static-runtime
    -opensource -confirm-license
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-vulkan
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-xml
    -no-feature-testlib -no-feature-concurrent -no-feature-tabletevent
    -no-feature-jpeg -no-feature-gif
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -no-freetype -qt-doubleconversion
)

key=$(printf '%s\n' "$version" "$compiler" | cat - "$script" "$toolchain" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle
fixed_prefix=/opt/quandrelle-qt-windows
tree=$cache/qt-$version-windows-$key
prefix=$tree$fixed_prefix
mkdir -p "$cache"

# One build at a time: a second one waits here, then finds the tree that the
# first one built, instead of removing it while the first is still writing.
exec 9>"$cache/lock"
flock 9

# A complete tree has its checksum list, written last; a tree whose files no
# longer match it is built anew.
if [ -f "$prefix/quandrelle-checksums" ] &&
    (cd "$prefix" && sha256sum --quiet --strict -c quandrelle-checksums) >/dev/null 2>&1; then
    echo "$prefix"
    exit 0
fi
rm -rf "$tree"

work=$cache/qt-build
rm -rf "$work"
mkdir "$work"
trap 'rm -rf "$work"' EXIT
log=$work/log

# The machine's own archive entries, as source entries, in a private list.
apt_dir=$work/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
touch "$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
fi
for source in /etc/apt/sources.list.d/*.sources; do
    [ -f "$source" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$source" >"$apt_dir/parts/$(basename "$source")"
done
for list in /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >"$apt_dir/parts/$(basename "$list")"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=true"
    -o "APT::Sandbox::User=root")

echo "Fetching the source of qt6-base $version from the Debian archive" >&2
apt-get "${apt_options[@]}" -q update >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
(cd "$work" && apt-get "${apt_options[@]}" -q source --download-only "qt6-base=$version") >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
# apt-get has checked every downloaded file against the hashes of the
# archive's Sources index, which the archive's signed Release file vouches
# for; --no-check only spares dpkg-source the uploader's signature on the
# .dsc, whose keyring this machine does not need to have.
(cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc source) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/source/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
prefix_maps="-ffile-prefix-map=$work/source=/usr/src/qt6-base -ffile-prefix-map=$work/build=/usr/src/qt6-base-build"

echo "Building Qt $version for Windows (static, mingw-w64 $compiler): about an hour of CPU time" >&2
start=$SECONDS
mkdir -p "$work/build"
(cd "$work/build" && "$work/source/configure" -prefix "$fixed_prefix" -xplatform win32-g++ \
    -qt-host-path /usr "${configure_options[@]}" -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_C_FLAGS="$prefix_maps" \
    -DCMAKE_CXX_FLAGS="$prefix_maps" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake") >"$log" 2>&1 ||
    { tail -60 "$log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$log" 2>&1 || { grep -B5 -A20 'FAILED\|error' "$log" | head -80 >&2; exit 1; }
DESTDIR=$tree cmake --install "$work/build" >"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
# What a program linked with this Qt must ship beside it: Qt's licences, and
# the attributions of the third-party code inside the static libraries with
# the licence files they name.
mkdir -p "$prefix/attributions"
cp "$work/source/LICENSES"/*.txt "$prefix/attributions/"
(cd "$work/source" && find src -name qt_attribution.json -printf '%h\n' | while read -r folder; do
    find "$folder" -maxdepth 1 \( -name qt_attribution.json -o -iname '*licen[cs]e*' \
        -o -iname 'copying*' \) -type f -exec cp --parents -t "$prefix/attributions" {} +
done)
# Where this Qt came from, for the notices of a program that ships it.
printf 'Debian source package qt6-base %s, configured with:\n%s\n' "$version" \
    "${configure_options[*]}" >"$prefix/attributions/origin.txt"
# What it was built from, for the program's Corresponding Source.
mkdir -p "$prefix/source"
cp "$work"/qt6-base_* "$script" "$toolchain" "$prefix/source/"
# The commands name the folders of this build as SOURCE and BUILD: the
# notices of a release carry no path of the machine that built it.
generic_maps="-ffile-prefix-map=SOURCE=/usr/src/qt6-base -ffile-prefix-map=BUILD=/usr/src/qt6-base-build"
printf '%s\n' "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH" \
    "In BUILD, an empty folder beside the unpacked source package SOURCE:" \
    "SOURCE/configure -prefix $fixed_prefix -xplatform win32-g++ -qt-host-path /usr ${configure_options[*]} -- -G Ninja -DCMAKE_TOOLCHAIN_FILE=mingw-w64.cmake -DCMAKE_C_FLAGS=\"$generic_maps\" -DCMAKE_CXX_FLAGS=\"$generic_maps\" -DQT_HOST_PATH_CMAKE_DIR=$host_cmake" \
    "cmake --build . && DESTDIR=<any folder> cmake --install ." "compiler: x86_64-w64-mingw32-g++-posix $compiler" >"$prefix/source/build-commands.txt"
(cd "$prefix" && find . -type f ! -name quandrelle-checksums -print0 | sort -z |
    xargs -0 sha256sum >quandrelle-checksums)
echo "Qt for Windows built in $((SECONDS - start)) s, cached in $prefix" >&2
echo "$prefix"
