#!/usr/bin/env bash
# Installs whatever Debian packages are missing, builds, and then
#   ./build.sh open   opens the window,
#   ./build.sh test   runs every test and check.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-open}

packages=(cmake ninja-build g++ qt6-base-dev fonts-liberation fonts-dejavu-core)
if [ "$mode" = test ]; then
    packages+=(libgtest-dev)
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
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUANDRELLE_TESTS="$([ "$mode" = test ] && echo ON || echo OFF)"
cmake --build build/release --parallel "$jobs"

case "$mode" in
open)
    exec build/release/window/quandrelle
    ;;
test)
    QT_QPA_PLATFORM=offscreen ctest --test-dir build/release --output-on-failure \
        --parallel "$jobs"
    ;;
*)
    echo "usage: $0 open|test" >&2
    exit 2
    ;;
esac
