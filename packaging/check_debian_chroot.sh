#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks packaging/debian_chroot.sh where a mistake costs most, in a mount
# namespace of this check's own whose mounts are shared, as systemd makes a
# machine's: that none of the mounts of `run` is seen outside it, whether /
# is a mount point or not (the script itself in a plain chroot); that
# `remove` deletes nothing through a mount; and that ending `run` ends every
# process it started. Works in copies of the chroot FOLDER, which it removes.
#
#   packaging/check_debian_chroot.sh FOLDER    (a chroot of debian_chroot.sh make; as root)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --inside ]; then
    if [ $# -ne 1 ] || [ ! -x "${1:-}/bin/sh" ] || [ "$(readlink -f "$1")" = / ]; then
        echo "usage: $0 FOLDER   (a chroot of packaging/debian_chroot.sh make)" >&2
        exit 2
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/quandrelle-chroot-check.XXXXXX")
    status=0
    unshare --mount --propagation private -- "$0" --inside "$(readlink -f "$1")" "$work" ||
        status=$?
    # The namespace and its mounts are gone.
    packaging/debian_chroot.sh remove "$work"
    exit "$status"
fi
base=$2 work=$3
mount --make-rshared /

# Every check runs, whatever the one before found.
failed=0
fail() {
    echo "FAIL $*" >&2
    failed=1
}

# The mount points at or below folder $1, as this namespace sees them.
mounts_below() { awk -v folder="$1" '$5 == folder || index($5, folder "/") == 1 { print $5 }' \
    /proc/self/mountinfo; }

# A machine to run the script in, whose / is a plain folder: a copy of the
# chroot with this tree at /src, its own /proc and the machine's /dev. In it,
# the chroot the script runs a command in: the machine's files, linked.
machine=$work/machine
mkdir "$machine"
cp -a "$base/." "$machine/"
mkdir -p "$machine/src"
mount --bind "$PWD" "$machine/src"
mount -t proc proc "$machine/proc"
mount --rbind /dev "$machine/dev"
inner=$machine/inner
mkdir -p "$inner"/{dev,proc,sys,tmp}
cp -al "$machine/usr" "$inner/usr"
cp -a "$machine"/{bin,lib,lib64,sbin} "$inner/"

# The chroot's mounts stay inside, from a machine whose / is a mount point
# (this namespace) and from one whose / is not (the copy).
packaging/debian_chroot.sh run "$inner" . /bin/true
seen=$(mounts_below "$inner")
chroot "$machine" /bin/bash /src/packaging/debian_chroot.sh run /inner /src /bin/true
seen_from_chroot=$(mounts_below "$inner")
if [ -n "$seen" ]; then
    fail "with / a mount point, the chroot's mounts are seen outside: $seen"
elif [ -n "$seen_from_chroot" ]; then
    fail "with / no mount point, the chroot's mounts are seen outside: $seen_from_chroot"
else
    echo "ok   the chroot's mounts are not seen outside it, whether / is a mount point or not"
fi

# Ending the script ends what runs in the chroot: no process is left whose
# root is the chroot's folder.
packaging/debian_chroot.sh run "$inner" . /bin/sh -c 'sleep 300 & touch /started; exec sleep 300' &
script=$!
for _ in $(seq 100); do
    if [ -e "$inner/started" ]; then break; fi
    sleep 0.1
done
if [ ! -e "$inner/started" ]; then fail "the command in the chroot did not start"; fi
kill -TERM "$script"
wait "$script" || true
left=()
for root in /proc/[0-9]*/root; do
    if [ "$(readlink "$root" 2>/dev/null)" = "$inner" ]; then left+=("${root//[^0-9]/}"); fi
done
if [ ${#left[@]} -gt 0 ]; then
    kill -KILL "${left[@]}" 2>/dev/null || true
    fail "after SIGTERM to the script, processes in the chroot were left: ${left[*]}"
else
    echo "ok   ending the script ends every process in the chroot"
fi

# A folder with a mount below it is not removed, and what is mounted there
# stays; without it, the folder goes.
mkdir -p "$work/kept" "$work/doomed/below"
touch "$work/kept/precious"
mount --bind "$work/kept" "$work/doomed/below"
if packaging/debian_chroot.sh remove "$work/doomed" 2>/dev/null; then
    fail "remove removed a folder with a mount below it"
elif [ ! -e "$work/kept/precious" ]; then
    fail "remove deleted through a mount"
else
    umount "$work/doomed/below"
    if ! packaging/debian_chroot.sh remove "$work/doomed" || [ -e "$work/doomed" ]; then
        fail "remove left a folder with nothing mounted below it"
    else
        echo "ok   remove deletes nothing through a mount, and removes the folder without one"
    fi
fi
exit "$failed"
