#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs whatever Debian packages are missing, builds, and then
#   ./build.sh open      opens the window;
#   ./build.sh test      runs every test and check: the tests in an optimised
#                        build with assertions and under AddressSanitizer +
#                        UBSan (the window also on an X server, read by a
#                        screen reader's interface), the formatting,
#                        clang-tidy, cppcheck, the fuzzers and the Debian
#                        package;
#   ./build.sh package   builds the Debian package and prints its path.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-open}
case "$mode" in
open | test | package) ;;
*)
    echo "usage: $0 open|test|package" >&2
    exit 2
    ;;
esac

# What building and running the program needs; Debian's own python3 runs the
# screen-reader test, because pyatspi is a Debian package.
packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
    fonts-liberation fonts-dejavu-core)
case "$mode" in
package) packages+=(dpkg-dev file) ;;
test)
    packages+=(libgtest-dev clang clang-tidy clang-format cppcheck libclang-rt-dev
        desktop-file-utils appstream dpkg-dev file
        xvfb x11-utils dbus-daemon at-spi2-core python3 python3-pyatspi)
    ;;
esac
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

jobs=$(nproc)
step() { printf '\n==== %s (at %d s)\n' "$*" "$SECONDS"; }

# Builds the Debian package in a configured build folder; prints its path.
debian_package() {
    (cd "$1" && cpack -G DEB >/dev/null)
    ls "$PWD/$1"/quandrelle_*.deb
}

if [ "$mode" != test ]; then
    cmake --preset release
    cmake --build --preset release --parallel "$jobs"
    if [ "$mode" = open ]; then
        exec build/release/window/quandrelle
    fi
    debian_package build/release
    exit 0
fi

sources() {
    find arithmetic commands window packaging bench tests fuzz -name '*.cpp' -o -name '*.hpp' | sort
}

step "Formatting (clang-format) and licence lines"
sources | xargs clang-format --dry-run --Werror
unlicensed=$(git ls-files '*.cpp' '*.hpp' '*.py' '*.cmake' '*.svg' '*.sh' 'CMakeLists.txt' '*/CMakeLists.txt' \
    build.sh .ci/run | while read -r file; do
    head -3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"
done)
if [ -n "$unlicensed" ]; then
    echo "without an SPDX-License-Identifier line at the top: $unlicensed" >&2
    exit 1
fi

step "Optimised build with assertions, and tests"
cmake --preset dev
cmake --build --preset dev --parallel "$jobs"
ctest --preset dev --parallel "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan --parallel "$jobs"

step "clang-tidy"
find arithmetic commands window packaging bench -name '*.cpp' | sort |
    xargs -P "$jobs" -n 1 clang-tidy -p build/dev --quiet \
        --extra-arg=-Wno-unknown-warning-option

step "cppcheck"
cppcheck --quiet --enable=warning,performance,portability,style --std=c++20 --language=c++ \
    --inline-suppr --error-exitcode=1 -I . --suppress=missingIncludeSystem -j "$jobs" \
    arithmetic commands window packaging bench

step "Fuzzing, ${QUANDRELLE_FUZZ_SECONDS:-30} s a target"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
crashes=build/fuzz/crashes
mkdir -p "$crashes"
for target in parse_leading_number format_round_trip single_number_report; do
    corpus=$(mktemp -d)
    if ! build/fuzz/fuzz/fuzz_"$target" -max_total_time="${QUANDRELLE_FUZZ_SECONDS:-30}" \
        -print_final_stats=1 -artifact_prefix="$crashes/$target-" "$corpus" \
        fuzz/corpus/"$target" >"$corpus.log" 2>&1; then
        tail -40 "$corpus.log" >&2
        echo "fuzzing $target found a failure; the input is saved in $crashes" >&2
        exit 1
    fi
    echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$corpus.log" | cut -d' ' -f2) inputs, no failure"
    rm -rf "$corpus" "$corpus.log"
done

step "A plain configure, and the Debian package"
# A plain configure needs no test package: GoogleTest is ruled out here, and
# Qt Test must not have been looked for.
cmake --preset release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
if grep -q '^Qt6Test_DIR:PATH=/' build/release/CMakeCache.txt; then
    echo "a plain configure looked for Qt Test" >&2
    exit 1
fi
# The package from the tested build: it installs the same files as the one
# ./build.sh package makes from the release build.
deb=$(debian_package build/dev)
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/quandrelle usr/share/applications/org.quandrelle.Quandrelle.desktop \
    usr/share/metainfo/org.quandrelle.Quandrelle.metainfo.xml \
    usr/share/doc/quandrelle/copyright \
    usr/share/icons/hicolor/scalable/apps/org.quandrelle.Quandrelle.svg \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/org.quandrelle.Quandrelle.png; do
    grep -q "\./$file\$" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libqt6svg6 qt6-translations-l10n fonts-liberation; do
    grep -q "$dependency" <<<"$depends" || { echo "the package does not depend on $dependency" >&2; exit 1; }
done
# The licence in Debian's machine-readable copyright format.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quandrelle/copyright)
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$copyright"
grep -qx 'License: GPL-3.0-or-later' <<<"$copyright"
echo "package complete: $(basename "$deb")"

printf '\nAll checks passed in %d s.\n' "$SECONDS"
