#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what the test command does when one of its steps fails while the
# other Debian's build runs beside it: it must name the step, and end that
# build rather than wait for it, leaving no process in its chroot. Runs
# ./build.sh test with a dpkg-buildpackage that fails as soon as
# dpkg-buildpackage runs in one of the chroots: its first step ends while the
# other Debian's build runs.
#
# Run by hand, where ./build.sh test runs (as root, its packages and chroots
# there); it costs the test command's first steps, some seconds.
#
#   packaging/check_failing_step.sh
set -euo pipefail
cd "$(dirname "$0")/.."
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
chroots=${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle/debian-
cat >"$shim/dpkg-buildpackage" <<SHIM
#!/bin/bash
for _ in \$(seq 1200); do
    for process in /proc/[0-9]*; do
        case "\$(readlink "\$process/root" 2>/dev/null) \$(cat "\$process/comm" 2>/dev/null)" in
        "$chroots"*" dpkg-buildpack"*)
            echo "dpkg-buildpackage: failing on purpose while the other Debian's build runs" >&2
            exit 1
            ;;
        esac
    done
    sleep 0.5
done
exit 1
SHIM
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
if ! grep -q 'failing on purpose while' "$shim/log"; then
    fail "the other Debian's build did not start"
fi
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
    "$chroots"*) left+=("${root//[^0-9]/}") ;;
    esac
done
if [ ${#left[@]} -gt 0 ]; then
    fail "processes are left in a chroot: ${left[*]}"
else
    echo "ok   no process is left in a chroot"
fi
if [ "$failed" -ne 0 ]; then tail -20 "$shim/log" >&2; fi
exit "$failed"
