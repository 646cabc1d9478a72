#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine, in a Wine prefix of the build's own that
# is made the first time (about 15 s), and returns its exit status. Wine's
# own messages and its offers to install Mono and Gecko stay out.
#
#   run_under_wine.sh <program.exe> [<argument>…]
set -euo pipefail
export WINEPREFIX=${QUANDRELLE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quandrelle/wine}
# Wine writes no menu entries of the Linux desktop for what a program installs.
# QUANDRELLE_WINEDLLOVERRIDES adds a test's own overrides.
export WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d${QUANDRELLE_WINEDLLOVERRIDES:+;$QUANDRELLE_WINEDLLOVERRIDES}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wineboot --init >/dev/null 2>&1
            wineserver --wait
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
