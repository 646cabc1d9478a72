#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what the test command does when one of its steps fails while the
# other Debian's build runs beside it: it must name the step, and end that
# build rather than wait for it, leaving no process in its chroot. Runs
# ./build.sh test with a dpkg-buildpackage that fails at once, which ends
# its first step after the other Debian's build has started.
#
# Run by hand, where ./build.sh test runs (as root, its packages and chroots
# there); it costs the test command's first steps, some seconds.
#
#   packaging/check_failing_step.sh
set -euo pipefail
cd "$(dirname "$0")/.."
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
printf '#!/bin/sh\necho "dpkg-buildpackage: failing on purpose" >&2\nexit 1\n' \
    >"$shim/dpkg-buildpackage"
chmod +x "$shim/dpkg-buildpackage"

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [ "$release" = 12 ]; then other=trixie; else other=bookworm; fi
rm -f "build/debian-$other.log"
status=0
PATH=$shim:$PATH ./build.sh test >"$shim/log" 2>&1 || status=$?

failed=0
fail() {
    echo "FAIL $*" >&2
    failed=1
}
if [ "$status" -eq 0 ]; then fail "./build.sh test passed with a failing dpkg-buildpackage"; fi
if grep -q "^failed in the step: Debian $release: the source and binary packages" "$shim/log"; then
    echo "ok   the test command names the step that failed"
else
    fail "the test command does not name the step that failed"
fi
if grep -q 'complete and lintian-clean' "build/debian-$other.log"; then
    fail "the test command waited for the other Debian's build to finish"
else
    echo "ok   the other Debian's build was ended, not waited for"
fi
left=()
for root in /proc/[0-9]*/root; do
    case "$(readlink "$root" 2>/dev/null)" in
    "${XDG_CACHE_HOME:-$HOME/.cache}"/quandrelle/debian-*) left+=("${root//[^0-9]/}") ;;
    esac
done
if [ ${#left[@]} -gt 0 ]; then
    fail "processes are left in a chroot: ${left[*]}"
else
    echo "ok   no process is left in a chroot"
fi
if [ "$failed" -ne 0 ]; then tail -20 "$shim/log" >&2; fi
exit "$failed"
