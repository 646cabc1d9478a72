#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs whatever Debian packages are missing, builds, and then
#   ./build.sh open      opens the window;
#   ./build.sh test      runs every test and check: the Debian packages built
#                        with their tests (the window on an X server and as
#                        a screen reader reads it among them) and lintian,
#                        on this Debian and in a clean chroot of the other
#                        (Debian 12 and 13); a
#                        build under AddressSanitizer + UBSan with
#                        assertions, one under ThreadSanitizer of the
#                        arithmetic and the commands, formatting,
#                        clang-tidy, cppcheck, the fuzzers, and the Windows
#                        program under Wine;
#   ./build.sh package   builds the Debian source and binary packages with
#                        dpkg-buildpackage and prints the .deb's path;
#   ./build.sh windows   builds quandrelle.exe for Windows, its zip, its Setup
#                        and Qt's source beside them, and prints their paths
#                        (the first time also Qt for Windows, about an hour
#                        of CPU time, kept for later builds).
# What it packs carries the time of the last commit (SOURCE_DATE_EPOCH), and
# a SHA256SUMS lies beside it: the same commit gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-open}
case "$mode" in
open | test | package | windows) ;;
*)
    echo "usage: $0 open|test|package|windows" >&2
    exit 2
    ;;
esac

# The Debian this runs on, and the other one that the test command builds and
# tests in a clean chroot: Debian 13 on Debian 12 (as CI runs), Debian 12 on
# Debian 13. The Windows release is built on Debian 12 only.
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [ "$release" = 12 ]; then
    this="Debian 12" other="Debian 13" other_suite=trixie
else
    this="Debian ${release:-13}" other="Debian 12" other_suite=bookworm
fi

# What building and running the program needs (gettext: msgfmt compiles the
# messages' English, also for the Windows program).
packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
    libxkbcommon-dev libprimesieve-dev fonts-liberation fonts-dejavu-core gettext)
# What building the Debian packages needs beside debian/control's
# Build-Depends, which come from debian/control itself (apt-get build-dep),
# so that no list here can drift from them: dpkg-dev, which reads them, git,
# which lists the tree's files, and xz-utils, which packs them.
package_packages=(dpkg-dev git xz-utils)
# What the Linux tests need beside the Build-Depends (which bring the
# validators and PARI/GP, which checks the arithmetic), on Debian 12 and in
# the Debian 13 chroot alike: lintian, an X server, input and clipboard
# tools, and AT-SPI with a screen reader's Python bindings.
linux_test_packages=(lintian xvfb x11-utils x11-xserver-utils xdotool xclip dbus-daemon
    at-spi2-core python3-pyatspi)
# What the Windows program needs: the cross compiler, Qt's tools of the
# machine's own Qt (also the source of Qt for Windows, fetched by apt), and
# Wine to run what was built; for the Setup's pages, screenshots, OCR with
# German and the locales' sources.
windows_packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools dpkg-dev googletest git
    nsis zip wine wine64 xvfb xdotool xclip x11-utils unzip imagemagick tesseract-ocr
    tesseract-ocr-deu locales)
case "$mode" in
package) packages=("${package_packages[@]}") ;;
windows) packages+=("${windows_packages[@]}") ;;
test)
    packages+=("${package_packages[@]}" "${linux_test_packages[@]}" clang clang-tidy clang-format
        cppcheck libclang-rt-dev mmdebstrap)
    if [ "$release" = 12 ]; then packages+=("${windows_packages[@]}"); fi
    ;;
esac
# What needs root (installing, chroots) asks for it where this is not root.
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi

# Runs apt-get -y with the arguments given, after apt-get update the first
# time; its messages show only when it fails.
apt_get() {
    local log
    log=$(mktemp)
    if ! { if [ -z "${apt_updated:-}" ]; then $sudo apt-get update -q; fi &&
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; } >"$log" 2>&1; then
        tail -40 "$log" >&2
        exit 1
    fi
    apt_updated=yes
    rm -f "$log"
}

# Installs whatever of the packages given is missing, and for the Debian
# packages (package, test) debian/control's Build-Depends unless they are
# all there.
install_missing() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        apt_get install "${missing[@]}"
    fi
    if { [ "$mode" = package ] || [ "$mode" = test ]; } && ! dpkg-checkbuilddeps >/dev/null 2>&1; then
        echo "Installing debian/control's Build-Depends"
        apt_get build-dep ./
    fi
}
install_missing "${packages[@]}"

jobs=$(nproc)

# The time every packed file carries: the last commit's, unless given; in a
# tree without its history (an unpacked source archive), its changelog's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if git rev-parse --git-dir >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    elif command -v dpkg-parsechangelog >/dev/null; then
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
    fi
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        export SOURCE_DATE_EPOCH
    fi
fi

# The user and system CPU time of this script and of everything it ran and
# waited for, in seconds: fields 14 to 17 of the shell's /proc/<pid>/stat.
cpu_seconds() {
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%.0f", ($14 + $15 + $16 + $17) / tick }' \
        "/proc/$$/stat"
}

step() {
    current_step=$*
    printf '\n==== %s (at %d s, %d s of CPU time)\n' "$*" "$SECONDS" "$(cpu_seconds)"
}

# Runs a command with its output kept in a log; only a failure shows it.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        tail -80 "$log" >&2
        echo "failed: $*" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}

# Runs the tests of a build folder; prints the summary, and what failed.
run_tests() {
    local log
    log=$(mktemp)
    if ! ctest --test-dir "$1" --parallel "$jobs" --output-on-failure "${@:2}" >"$log" 2>&1; then
        grep -v -E '^ *(Start|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' "$log" | tail -150 >&2
        rm -f "$log"
        exit 1
    fi
    grep -E 'tests passed|Total Test time' "$log"
    sed -n '/The following tests did not run/,/^$/p' "$log"
    rm -f "$log"
}

# The upstream tarball of the tree, from which every Debian build starts.
orig_tarball() { packaging/debian_package.sh orig build/source; }

# Builds quandrelle.exe and its release files in build/windows, with the
# static Qt and primesieve for Windows (built once, then kept in
# ~/.cache/quandrelle) and the picture renderer $1 of a native build.
windows_build() {
    local qt primesieve
    qt=$(packaging/windows/qt_for_windows.sh)
    primesieve=$(packaging/windows/primesieve_for_windows.sh)
    quietly cmake --preset windows -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -Dprimesieve_DIR="$primesieve/lib/cmake/primesieve" \
        -DQUANDRELLE_PICTURE_EXPORT="$(readlink -f "$1")" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tests/windows/run_under_wine.sh"
    quietly cmake --build --preset windows --parallel "$jobs"
}

# The release files' paths, one a line.
windows_release() {
    for file in build/windows/quandrelle-*-windows-x86_64{.zip,-setup.exe,-qt-source.tar} \
        build/windows/SHA256SUMS; do
        echo "$PWD/$file"
    done
}

case "$mode" in
open)
    quietly cmake --preset release
    quietly cmake --build --preset release --parallel "$jobs"
    exec build/release/window/quandrelle
    ;;
package)
    packaging/debian_package.sh build build/debian "$(orig_tarball)"
    exit 0
    ;;
windows)
    quietly cmake --preset release
    quietly cmake --build --preset release --parallel "$jobs" --target picture_export
    windows_build build/release/packaging/picture_export
    windows_release
    exit 0
    ;;
esac

# The tests start many programs; each wants a private runtime folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi

sources() {
    find arithmetic commands command_line cluster window packaging bench tests fuzz -name '*.cpp' -o -name '*.hpp' | sort
}

# When a step fails, the test command says which, and ends the other
# Debian's build running beside it (its process group: the chroot script
# then ends everything in the chroot) rather than wait for it.
other_job=""
on_exit() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        printf '\nfailed in the step: %s\n' "${current_step:-before the first}" >&2
        if [ -n "$other_job" ]; then kill -TERM -- "-$other_job" 2>/dev/null || true; fi
    fi
    if [ -n "$other_job" ]; then wait "$other_job" 2>/dev/null || true; fi
}
trap on_exit EXIT

step "Formatting (clang-format) and licence lines"
sources | xargs clang-format --dry-run --Werror
# Every source says its licence: the program's, or CC0 for the metainfo.
unlicensed=$(git ls-files '*.cpp' '*.hpp' '*.py' '*.cmake' '*.svg' '*.sh' '*.hpp.in' '*.rc.in' \
    '*.desktop.in' '*.manifest.in' '*.xml.in' '*.1' 'CMakeLists.txt' '*/CMakeLists.txt' \
    build.sh .ci/run | while read -r file; do
    head -3 "$file" | grep -q -E 'SPDX-License-Identifier: (GPL-3.0-or-later|CC0-1.0)' || echo "$file"
done)
if [ -n "$unlicensed" ]; then
    echo "without an SPDX-License-Identifier line at the top: $unlicensed" >&2
    exit 1
fi

step "$this: the source and binary packages, built with every test, and the tests"
# One build serves the package and the tests: the package's own build runs
# the tests that need no display (dh_auto_test), the same build folder then
# those that start an X server; the package is checked and lintian-clean.
orig=$(orig_tarball)
# The other Debian runs, alongside the steps here (it prints when they are
# done), the README's ./build.sh package as a new user would: in the
# unpacked source package of the same upstream tarball, on a fresh machine
# (a chroot of what every Debian has), where it installs what it needs
# itself. That chroot, as ./build.sh package left it, is kept while what it
# installs stays the same (install_inputs), so that the machine is made and
# the packages installed only then; its build here is the test command's,
# with only what ./build.sh package installed. The tests that need a
# display and lintian then run in the same build folder, in that chroot with
# the test packages added (kept too). The chroots live in ~/.cache/quandrelle
# and are checked before use; the chroot script's own mounts are checked
# first. Its CPU time is its own process's: fields 14 to 17 of its
# /proc/<pid>/stat once it is done.
install_inputs() {
    declare -f install_missing apt_get
    printf '%s\n' "${package_packages[@]}"
    cat debian/control
}
mkdir -p build
other_log=build/debian-$other_suite.log
# In a process group of its own (set -m), which on_exit can end as a whole.
set -m
(
    {
        tree=$($sudo packaging/debian_package.sh unpack "build/debian-$other_suite" "$orig")
        machine=$($sudo packaging/debian_chroot.sh make "$other_suite")
        $sudo packaging/check_debian_chroot.sh "$machine"
        packaged=$($sudo packaging/debian_chroot.sh extend "$machine" "$(install_inputs)" "$tree" \
            env DEB_BUILD_OPTIONS="parallel=$jobs" ./build.sh package)
        $sudo packaging/debian_chroot.sh run "$packaged" "$tree" \
            packaging/debian_package.sh test-build ./build.sh package
        tested=$($sudo packaging/debian_chroot.sh extend "$packaged" "" "$tree" sh -c \
            'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"' \
            sh "${linux_test_packages[@]}")
        $sudo packaging/debian_chroot.sh run "$tested" "$tree" \
            packaging/debian_package.sh check build/debian
    } >"$other_log" 2>&1
    status=$?
    awk -v tick="$(getconf CLK_TCK)" '{ printf "%.0f", ($14 + $15 + $16 + $17) / tick }' \
        "/proc/$BASHPID/stat" >"build/debian-$other_suite.cpu"
    exit $status
) &
other_job=$!
set +m
packaging/debian_package.sh build build/debian "$orig" --tests
# What ships checks no assertion: assert() would import glibc's __assert_fail.
if nm -D --undefined-only build/debian/quandrelle-*/obj-*/window/quandrelle | grep -q __assert_fail; then
    echo "the shipped program contains assertions" >&2
    exit 1
fi

step "AddressSanitizer + UndefinedBehaviorSanitizer build with assertions, and its tests"
quietly cmake --preset asan
quietly cmake --build --preset asan --parallel "$jobs"
LSAN_OPTIONS=suppressions=$PWD/tests/leak_suppressions.txt run_tests build/asan

step "ThreadSanitizer build of the arithmetic and the commands, and their tests"
quietly cmake --preset tsan
quietly cmake --build --preset tsan --parallel "$jobs"
TSAN_OPTIONS=halt_on_error=1 run_tests build/tsan

step "clang-tidy"
# clang-tidy reads the compile commands of the release build, configured
# without GCC's precompiled headers, which clang cannot read. It counts the
# warnings it hides in system headers; only real findings are worth a line.
# Each file's findings go to a log of its own: parallel runs writing to one
# pipe would mix their lines.
quietly cmake --preset release-tests -B build/tidy -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
rm -rf build/tidy/logs
mkdir -p build/tidy/logs
find arithmetic commands command_line cluster window packaging -name '*.cpp' | sort |
    grep -v -e _windows -e drawing_prerendered |
    xargs -P "$jobs" -I{} sh -c 'clang-tidy -p build/tidy --quiet \
        --extra-arg=-Wno-unknown-warning-option "$1" >"build/tidy/logs/$(echo "$1" | tr / _).log" 2>&1' _ {}
cat build/tidy/logs/*.log | { grep -v -E '^[0-9]+ warnings? generated\.$' || true; } |
    tee build/clang-tidy.log
if [ -s build/clang-tidy.log ]; then
    exit 1
fi

step "cppcheck"
cppcheck --quiet --enable=warning,performance,portability,style --std=c++20 --language=c++ \
    --inline-suppr --error-exitcode=1 -I . --suppress=missingIncludeSystem \
    --suppress=normalCheckLevelMaxBranches -j "$jobs" \
    arithmetic commands command_line cluster window packaging bench

step "Fuzzing: the stored corpus, then ${QUANDRELLE_FUZZ_SECONDS:-3} s a target"
quietly cmake --preset fuzz
quietly cmake --build --preset fuzz --parallel "$jobs"
crashes=build/fuzz/crashes
mkdir -p "$crashes"
for target in parse_leading_number format_round_trip single_number_report; do
    corpus=$(mktemp -d)
    if ! build/fuzz/fuzz/fuzz_"$target" -max_total_time="${QUANDRELLE_FUZZ_SECONDS:-3}" \
        -print_final_stats=1 -artifact_prefix="$crashes/$target-" "$corpus" \
        fuzz/corpus/"$target" >"$corpus.log" 2>&1; then
        tail -40 "$corpus.log" >&2
        echo "fuzzing $target found a failure; the input is saved in $crashes" >&2
        exit 1
    fi
    echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$corpus.log" | cut -d' ' -f2) inputs, no failure"
    rm -rf "$corpus" "$corpus.log"
done

step "A plain configure of the upstream tarball, without debian/"
# A plain configure needs no test package: Qt Test must not be looked for.
# It configures the upstream tarball as another distribution unpacks it,
# without debian/, which the tarball leaves out.
rm -rf build/plain build/upstream
mkdir -p build/upstream
tar -xf "$orig" --strip-components=1 -C build/upstream
quietly cmake -S build/upstream --preset release -B build/plain
if grep -q '^Qt6Test_DIR:PATH=/' build/plain/CMakeCache.txt; then
    echo "a plain configure looked for Qt Test" >&2
    exit 1
fi

step "$other on a fresh machine (a chroot): ./build.sh package, the packages' tests and lintian"
other_status=0
wait "$other_job" || other_status=$?
other_job=""
if [ "$other_status" -ne 0 ]; then
    tail -150 "$other_log" >&2
    echo "failed: $other" >&2
    exit 1
fi
cat "$other_log"
# The package says the same to lintian whichever Debian built it.
overrides() { dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/lintian/overrides/quandrelle; }
if ! diff <(overrides build/debian/quandrelle_*.deb) \
    <(overrides "build/debian-$other_suite"/quandrelle-*/build/debian/quandrelle_*.deb) >&2; then
    echo "the packages of $this and $other carry different lintian overrides" >&2
    exit 1
fi
other_cpu=$(cat "build/debian-$other_suite.cpu")
this_cpu=$(($(cpu_seconds) - other_cpu))

if [ "$release" = 12 ]; then
    step "quandrelle.exe for Windows, its zip and Setup, and their tests under Wine"
    windows_build build/debian/quandrelle-*/obj-*/packaging/picture_export
    run_tests build/windows
    windows_release
else
    printf '\nThe Windows program is built and tested on Debian 12 only, where its bytes are\nreproducible: ./build.sh test there.\n'
fi

printf '\nAll checks passed in %d s, %d s of CPU time (%s %d s, %s %d s, Windows %d s).\n' \
    "$SECONDS" "$(cpu_seconds)" "$this" "$this_cpu" "$other" "$other_cpu" \
    "$(($(cpu_seconds) - this_cpu - other_cpu))"
