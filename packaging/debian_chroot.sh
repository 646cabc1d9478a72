#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A clean Debian of another release, for building and testing in it.
#
#   packaging/debian_chroot.sh make SUITE [PACKAGE…]
#       prints the folder of a chroot of SUITE (bookworm, trixie, …): what
#       every Debian machine has (the packages of priority required,
#       mmdebstrap's minbase) and the packages given with what they need,
#       from the Debian archive the machine already uses. Kept in
#       ~/.cache/quandrelle/ under a key of the suite, the packages and this
#       script. A kept chroot is checked before each use: it must be complete
#       (its stamp is written last) and every file of its packages must still
#       match dpkg's checksums; otherwise it is made anew.
#   packaging/debian_chroot.sh extend FOLDER KEY SOURCE COMMAND…
#       prints the folder of a chroot that a copy of the chroot FOLDER
#       became when COMMAND ran in it (as `run` runs it, with the machine's
#       resolv.conf, so that it can install from the archive); COMMAND's
#       output goes to standard error. Kept and checked as `make` keeps its
#       own, under a key of FOLDER, KEY (what decides what COMMAND installs),
#       COMMAND and this script.
#   packaging/debian_chroot.sh copy FOLDER
#       prints the folder of a fresh copy of the chroot FOLDER, with the
#       machine's resolv.conf, for changes that are to go with it (`remove`).
#   packaging/debian_chroot.sh run FOLDER SOURCE COMMAND…
#       runs COMMAND as root in the chroot FOLDER, with SOURCE mounted at /src
#       (also its working folder), a fresh /tmp, the machine's /dev and /sys
#       and a /proc of its own. Its mounts are private to a mount namespace
#       of its own: none is seen outside it, and none is left when it ends.
#       Its processes are in a PID namespace of its own: when this script
#       ends, or is ended (SIGTERM, SIGINT, SIGHUP), every one of them ends.
#   packaging/debian_chroot.sh remove FOLDER
#       removes FOLDER (a copy, or a chroot no longer wanted) if nothing is
#       mounted at or below it, and stays on its file system while it
#       removes (rm --one-file-system): nothing outside it is deleted
#       through a mount.
#
# All need root (mmdebstrap's root mode, chroot, mounts).
set -euo pipefail
script=$(readlink -f "${BASH_SOURCE[0]}")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle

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

# The mount points at or below folder $1, one a line, as this namespace sees
# them (/proc/self/mountinfo writes a blank, tab, line break or backslash in
# a path in octal).
mounts_below() {
    awk -v folder="$1" '
        function decoded(path,    out, i) {
            out = ""
            for (i = 1; i <= length(path); i++) {
                if (substr(path, i, 1) == "\\") {
                    out = out sprintf("%c", substr(path, i + 1, 1) * 64 + substr(path, i + 2, 1) * 8 \
                        + substr(path, i + 3, 1))
                    i += 3
                } else {
                    out = out substr(path, i, 1)
                }
            }
            return out
        }
        { path = decoded($5) }
        path == folder || index(path, folder "/") == 1 { print path }
    ' /proc/self/mountinfo
}

remove_folder() {
    local folder mounted
    folder=$(readlink -f "$1")
    if [ ! -e "$folder" ]; then return 0; fi
    mounted=$(mounts_below "$folder")
    if [ -n "$mounted" ]; then
        printf 'not removing %s: mounted at or below it:\n%s\n' "$folder" "$mounted" >&2
        exit 1
    fi
    rm -rf --one-file-system -- "$folder"
}

# Whether the kept chroot $1 is there and whole: its stamp is written last,
# and no file of its packages has changed.
intact() {
    [ -f "$1/quandrelle-complete" ] && [ -z "$(chroot "$1" dpkg --verify 2>&1)" ]
}

# What a kept chroot leaves out: apt's lists and the packages it downloaded,
# which the chroot's packages do not need. Then its stamp.
keep() {
    find "$1"/var/lib/apt/lists "$1"/var/cache/apt/archives -maxdepth 1 -type f -delete
    touch "$1/quandrelle-complete"
}

make_chroot() {
    local suite=$1
    shift
    local key folder
    key=$(printf '%s\n' "$suite" "$@" | sort | cat - "$script" | sha256sum | cut -c1-16)
    folder=$cache/debian-$suite-$key
    mkdir -p "$cache"
    exec 9>"$cache/lock-debian-$suite"
    flock 9
    if intact "$folder"; then
        echo "$folder"
        return
    fi
    remove_folder "$folder"
    echo "Making a Debian $suite chroot in $folder" >&2
    local log include
    log=$(mktemp)
    include=$(
        IFS=,
        echo "$*"
    )
    # The updates suite brings what the release has mended since, as apt
    # would on a machine that runs it.
    if ! mmdebstrap --mode=root --variant=minbase --format=directory \
        ${include:+--include="$include"} \
        --components=main "$suite" "$folder" \
        "deb $(mirror) $suite main" "deb $(mirror) $suite-updates main" >"$log" 2>&1; then
        tail -40 "$log" >&2
        rm -f "$log"
        remove_folder "$folder"
        exit 1
    fi
    rm -f "$log"
    keep "$folder"
    echo "$folder"
}

# A fresh copy of chroot $1 in folder $2, which must not exist, with the
# machine's resolv.conf and without the stamp of the kept chroot it copies.
copy_into() {
    mkdir "$2"
    cp -a "$1/." "$2/"
    rm -f "$2/quandrelle-complete"
    cp /etc/resolv.conf "$2/etc/resolv.conf"
}

extend_chroot() {
    local base source key folder
    base=$(readlink -f "$1")
    source=$3
    key=$(printf '%s\n' "$base" "$2" "${@:4}" | cat - "$script" | sha256sum | cut -c1-16)
    folder=$base-$key
    exec 9>"$folder.lock"
    flock 9
    if intact "$folder"; then
        echo "$folder"
        return
    fi
    remove_folder "$folder"
    echo "Making $folder: $base with what \"${*:4}\" installs" >&2
    copy_into "$base" "$folder"
    if ! run_in_chroot "$folder" "$source" "${@:4}" >&2; then
        remove_folder "$folder"
        exit 1
    fi
    keep "$folder"
    echo "$folder"
}

run_in_chroot() {
    local folder source
    folder=$(readlink -f "$1")
    source=$(readlink -f "$2")
    shift 2
    # Every mount below is private to the new mount namespace: unshare makes
    # the namespace's mounts private from / down. Where / is no mount point
    # (this script run in a chroot of its own), it cannot, and a mount made
    # under a shared one would be seen outside, and stay there: the folder
    # then becomes a private mount point of its own first, under which all
    # the others are made, and is unmounted at the end.
    local propagation=private own_mount=""
    if ! mountpoint -q /; then
        propagation=unchanged
        mount --bind "$folder" "$folder"
        mount --make-private "$folder"
        own_mount=$folder
    fi
    # The command's first process is the PID namespace's first: when it ends,
    # or unshare does (--kill-child), every process in it ends.
    unshare --mount --propagation "$propagation" --pid --fork --kill-child -- /bin/sh -euc '
        folder=$1 source=$2
        shift 2
        mkdir -p "$folder/src"
        # The folder a mount point, so that / in the chroot is one, as on a
        # machine of its own: a command there can then make the mounts of a
        # namespace of its own private.
        if ! mountpoint -q "$folder"; then mount --bind "$folder" "$folder"; fi
        mount --rbind /dev "$folder/dev"
        mount -t proc proc "$folder/proc"
        mount --rbind /sys "$folder/sys"
        mount -t tmpfs tmpfs "$folder/tmp"
        mount --bind "$source" "$folder/src"
        exec chroot "$folder" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
            HOME=/root LANG=C.UTF-8 ${CI:+CI=$CI} \
            ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} \
            /bin/sh -c "cd /src && exec \"\$@\"" sh "$@"
    ' sh "$folder" "$source" "$@" &
    local child=$! status=0
    # unshare ignores SIGTERM and SIGINT while it waits; SIGKILL ends it, and
    # with it (--kill-child) the namespace's first process and every other.
    trap 'kill -KILL "$child" 2>/dev/null || true' TERM INT HUP
    # A signal caught ends wait early; the command's status comes when
    # unshare has ended.
    while :; do
        status=0
        wait "$child" 2>/dev/null || status=$?
        if ! kill -0 "$child" 2>/dev/null; then break; fi
    done
    trap - TERM INT HUP
    if [ -n "$own_mount" ]; then umount "$own_mount"; fi
    return "$status"
}

case "${1:-}" in
make)
    shift
    make_chroot "$@"
    ;;
extend)
    shift
    extend_chroot "$@"
    ;;
copy)
    copy=$(mktemp -u "${TMPDIR:-/tmp}/quandrelle-chroot.XXXXXX")
    copy_into "$(readlink -f "$2")" "$copy"
    echo "$copy"
    ;;
run)
    shift
    run_in_chroot "$@"
    ;;
remove)
    remove_folder "$2"
    ;;
*)
    echo "usage: $0 make SUITE [PACKAGE…] | extend FOLDER KEY SOURCE COMMAND… | copy FOLDER" \
        "| run FOLDER SOURCE COMMAND… | remove FOLDER" >&2
    exit 2
    ;;
esac
