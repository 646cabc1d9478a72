#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a Windows screen reader hears when a report, a search and an abort
end: quandrelle.exe under Wine, with a stand-in for uiautomationcore.dll in
its system folder that says a client listens and records the text of every
UI Automation notification (Wine 8's own has none). A client asks the
window for its UI Automation root (WM_GETOBJECT with UiaRootObjectId), as
Narrator and NVDA do; then X input clicks the report, a search and STOP, and
the three summaries must arrive in that order. This tests Qt's bridge and
the program against the stand-in, not against Windows.

    uia_test.py --exe <quandrelle.exe> --wine run_under_wine.sh
        --stand-in <uiautomationcore.dll> --client <uia_client.exe>
        --xvfb Xvfb --xdotool xdotool --xclip xclip
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from wine_prefix import copy_of_tests_prefix  # noqa: E402
from x_session import XSession, fail  # noqa: E402

TITLE = "Spezielle Quandrelle"
# Centres of the controls at 100 %, in pixels of the client area.
REPORT, STOP, SEARCH = (94, 40), (220, 40), (308, 40)
K1_DOWN, K2_UP, LIMIT_UP = (444, 48), (688, 32), (366, 79)


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--exe", "--wine", "--stand-in", "--client", "--xvfb", "--xdotool",
                   "--xclip"):
        arguments.add_argument(option, required=True)
    given = arguments.parse_args()
    folder = tempfile.mkdtemp(prefix="quandrelle-uia-")
    # A prefix of this test's own, so that the stand-in goes into a system
    # folder of its own; Qt loads the library from there only.
    prefix = copy_of_tests_prefix(given.wine, os.path.join(folder, "prefix"))
    shutil.copyfile(given.stand_in,
                    os.path.join(prefix, "drive_c", "windows", "system32", "uiautomationcore.dll"))
    log = os.path.join(folder, "notifications.txt")
    x = XSession(given.xvfb, given.xdotool, given.xclip)
    x.environment.update(QUANDRELLE_WINEPREFIX=prefix, QUANDRELLE_UIA_LOG=log,
                         QUANDRELLE_WINEDLLOVERRIDES="uiautomationcore=n")
    program = None
    try:
        program = subprocess.Popen([given.wine, given.exe], env=x.environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x.find_window(TITLE)
        asked = subprocess.run([given.wine, given.client, TITLE], env=x.environment,
                               capture_output=True, timeout=60)
        if asked.returncode != 0:
            fail(f"the client found no window {TITLE!r} ({asked.returncode})")

        def heard():
            if not os.path.exists(log):
                return []
            with open(log, encoding="utf-8") as notes:
                return notes.read().splitlines()

        def expect(count, pattern, what):
            deadline = time.monotonic() + 60
            while len(heard()) < count and time.monotonic() < deadline:
                time.sleep(0.2)
            notes = heard()
            if len(notes) != count or not re.fullmatch(pattern, notes[-1]):
                fail(f"after {what} the notifications are {notes}, the last not {pattern!r}")
            print(f"ok   after {what}: {notes[-1]!r}")

        x.click(*REPORT)  # the 44 in its box
        expect(1, r"S\(n\)=  40, Differenz S\(n\)-n:  -4", "the report for 44")
        x.click(*SEARCH)  # the powers of two to 100
        expect(2, r"Suche beendet, 6 Treffer", "a search")
        # The primes to 10^7, which cannot end before STOP.
        x.click(*K1_DOWN)
        x.click(*K2_UP)
        x.click(*K2_UP)
        for _ in range(6):
            x.click(*LIMIT_UP)
        time.sleep(1)
        x.click(*SEARCH)
        x.click(*STOP)
        expect(3, r"Suche abgebrochen bei [0-9]+, [0-9]+ Treffer", "an abort")
        x.keys("ctrl+q")
        program.wait(timeout=30)
        program = None
    finally:
        if program is not None:
            program.kill()
        subprocess.run(["wineserver", "--kill"], env=dict(os.environ, WINEPREFIX=prefix))
        x.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("PASS")


main()
