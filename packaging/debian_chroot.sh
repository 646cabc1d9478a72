#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A clean Debian of another release, for building and testing in it.
#
#   packaging/debian_chroot.sh make SUITE [PACKAGE…]
#       prints the folder of a chroot of SUITE (bookworm, trixie, …) with the
#       packages given and what they need, made with mmdebstrap from the
#       Debian archive the machine already uses, and kept in
#       ~/.cache/quandrelle/ under a key of the suite, the packages and this
#       script. A kept chroot is checked before each use: it must be complete
#       (its stamp is written last) and every file of its packages must still
#       match dpkg's checksums; otherwise it is made anew.
#   packaging/debian_chroot.sh run FOLDER SOURCE COMMAND…
#       runs COMMAND as root in the chroot FOLDER, in a mount namespace of its
#       own, with SOURCE mounted at /src (also its working folder), a fresh
#       /tmp and the machine's /dev, /proc and /sys; nothing is mounted
#       outside the namespace, and nothing is left mounted when it ends.
#
# Both need root (mmdebstrap's root mode, chroot, mounts).
set -euo pipefail
script=$(readlink -f "${BASH_SOURCE[0]}")

# The machine's own mirror, so that the chroot comes from where the machine's
# packages come from.
mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources \
        2>/dev/null | grep -v security | head -1)
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

make_chroot() {
    local suite=$1
    shift
    local key cache folder
    key=$(printf '%s\n' "$suite" "$@" | sort | cat - "$script" | sha256sum | cut -c1-16)
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle
    folder=$cache/debian-$suite-$key
    mkdir -p "$cache"
    exec 9>"$cache/lock-debian-$suite"
    flock 9
    if [ -f "$folder/quandrelle-complete" ] && [ -z "$(chroot "$folder" dpkg --verify 2>&1)" ]; then
        echo "$folder"
        return
    fi
    rm -rf "$folder"
    echo "Making a Debian $suite chroot in $folder" >&2
    local log include
    log=$(mktemp)
    include=$(
        IFS=,
        echo "$*"
    )
    # The updates suite brings what the release has mended since, as apt
    # would on a machine that runs it.
    if ! mmdebstrap --mode=root --variant=apt --format=directory \
        ${include:+--include="$include"} \
        --components=main "$suite" "$folder" \
        "deb $(mirror) $suite main" "deb $(mirror) $suite-updates main" >"$log" 2>&1; then
        tail -40 "$log" >&2
        rm -f "$log"
        rm -rf "$folder"
        exit 1
    fi
    rm -f "$log"
    # Nothing the chroot's packages did not install: apt's lists and the
    # downloaded packages go.
    find "$folder"/var/lib/apt/lists "$folder"/var/cache/apt/archives -maxdepth 1 -type f -delete
    touch "$folder/quandrelle-complete"
    echo "$folder"
}

run_in_chroot() {
    local folder=$1 source=$2
    shift 2
    # Mounts stay in the namespace; where / is no mount point of its own
    # (this script itself run in a chroot), it keeps the propagation it has.
    local propagation=private
    if ! mountpoint -q /; then propagation=unchanged; fi
    unshare --mount --propagation "$propagation" -- /bin/sh -euc '
        folder=$1 source=$2
        shift 2
        mkdir -p "$folder/src"
        mount --rbind /dev "$folder/dev"
        mount -t proc proc "$folder/proc"
        mount --rbind /sys "$folder/sys"
        mount -t tmpfs tmpfs "$folder/tmp"
        mount --bind "$source" "$folder/src"
        exec chroot "$folder" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LANG=C.UTF-8 ${CI:+CI=$CI} \
            ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} \
            /bin/sh -c "cd /src && exec \"\$@\"" sh "$@"
    ' sh "$folder" "$(readlink -f "$source")" "$@"
}

case "${1:-}" in
make)
    shift
    make_chroot "$@"
    ;;
run)
    shift
    run_in_chroot "$@"
    ;;
*)
    echo "usage: $0 make SUITE [PACKAGE…] | run FOLDER SOURCE COMMAND…" >&2
    exit 2
    ;;
esac
