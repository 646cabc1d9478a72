#!/usr/bin/env bash
# Installs whatever Debian packages are missing, builds, and then
#   ./build.sh open   opens the window;
#   ./build.sh test   runs every test and check: the tests in an optimised
#                     build and under AddressSanitizer + UBSan, the formatting,
#                     clang-tidy, cppcheck, the fuzzers and the Debian package.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-open}
case "$mode" in
open | test) ;;
*)
    echo "usage: $0 open|test" >&2
    exit 2
    ;;
esac

packages=(cmake ninja-build g++ qt6-base-dev fonts-liberation fonts-dejavu-core)
if [ "$mode" = test ]; then
    packages+=(libgtest-dev clang clang-tidy clang-format cppcheck libclang-rt-14-dev
        desktop-file-utils appstream dpkg-dev file)
fi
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
step() { printf '\n==== %s\n' "$*"; }

if [ "$mode" = open ]; then
    cmake --preset release -DQUANDRELLE_TESTS=OFF -DQUANDRELLE_BENCH=OFF
    cmake --build --preset release --parallel "$jobs"
    exec build/release/window/quandrelle
fi

sources() {
    find arithmetic commands window packaging bench tests fuzz -name '*.cpp' -o -name '*.hpp' | sort
}

step "Formatting (clang-format)"
sources | xargs clang-format --dry-run --Werror

step "Optimised build and tests"
cmake --preset release -DQUANDRELLE_TESTS=ON -DQUANDRELLE_BENCH=ON
cmake --build --preset release --parallel "$jobs"
ctest --preset release --parallel "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan --parallel "$jobs"

step "clang-tidy"
find arithmetic commands window packaging bench -name '*.cpp' | sort |
    xargs -P "$jobs" -n 1 clang-tidy -p build/release --quiet \
        --extra-arg=-Wno-unknown-warning-option

step "cppcheck"
cppcheck --quiet --enable=warning,performance,portability,style --std=c++20 --language=c++ \
    --inline-suppr --error-exitcode=1 -I . --suppress=missingIncludeSystem -j "$jobs" \
    arithmetic commands window packaging bench

step "Fuzzing, ${QUANDRELLE_FUZZ_SECONDS:-30} s a target"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
for target in parse_leading_number format_round_trip single_number_report; do
    corpus=$(mktemp -d)
    if ! build/fuzz/fuzz/fuzz_"$target" -max_total_time="${QUANDRELLE_FUZZ_SECONDS:-30}" \
        -print_final_stats=1 "$corpus" fuzz/corpus/"$target" >"$corpus.log" 2>&1; then
        tail -40 "$corpus.log" >&2
        echo "fuzzing $target found a failure; the input is saved as crash-* here" >&2
        exit 1
    fi
    echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$corpus.log" | cut -d' ' -f2) inputs, no failure"
    rm -rf "$corpus" "$corpus.log"
done

step "Debian package"
(cd build/release && cpack -G DEB)
contents=$(dpkg-deb -c build/release/quandrelle_*.deb)
for file in usr/bin/quandrelle usr/share/applications/org.quandrelle.Quandrelle.desktop \
    usr/share/metainfo/org.quandrelle.Quandrelle.metainfo.xml \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/org.quandrelle.Quandrelle.png; do
    grep -q "\./$file\$" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
dpkg-deb -f build/release/quandrelle_*.deb Depends | grep -q libqt6widgets6
echo "package complete: $(basename build/release/quandrelle_*.deb)"

printf '\nAll checks passed.\n'
