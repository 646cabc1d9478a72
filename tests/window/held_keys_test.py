#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on an X server, driven by real key presses (xdotool),
with the X server repeating a held key as every desktop does: a held key
types its character again and again into a box, while Enter or Space held
on the focused search button starts one search, not one for each repeat. Tab brings
the focused control's help into the help line, and Ctrl+Q ends the program.

    held_keys_test.py --program <quandrelle> --xvfb <Xvfb> --xdotool <xdotool>
        --xclip <xclip> --xset <xset>
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from x_session import XSession, fail  # noqa: E402

TITLE = "Spezielle Quandrelle"
# Centres of controls in the window at 100 %, in pixels.
OUTPUT = (350, 300)
HELP_LINE = (350, 514)


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--program", "--xvfb", "--xdotool", "--xclip", "--xset"):
        arguments.add_argument(option, required=True)
    given = arguments.parse_args()
    x = XSession(given.xvfb, given.xdotool, given.xclip)
    program = None
    try:
        # Xvfb repeats a held key after 660 ms, 25 times a second.
        x.run(given.xset, "r", "on")
        program = subprocess.Popen([given.program], env=dict(x.environment, QT_QPA_PLATFORM="xcb"))
        x.find_window(TITLE)
        x.run(given.xdotool, "windowfocus", "--sync", x.window)

        def copy_of_focused():
            return x.copy_after(lambda: x.keys("ctrl+a", "ctrl+c"))

        # From the first button to the number box; a held 7 repeats there.
        x.keys("Tab", "ctrl+a")
        x.hold("7", 1.5)
        typed = copy_of_focused()
        if len(typed) < 8 or set(typed) != {"7"}:
            fail(f"a held 7 typed {typed!r}: the X server does not repeat held keys")
        print(f"ok   a 7 held for 1.5 s types {len(typed)} sevens")

        # On to the search button: its help shows, and a held Enter searches once.
        x.keys("Tab", "Tab", "Tab", "Tab", "Tab")
        help_line = x.copy_after(lambda: (x.click(*HELP_LINE), x.keys("ctrl+a", "ctrl+c")))
        if help_line != "Liste aller Treffer bis n =100 erstellen":
            fail(f"after Tab to the search button the help line reads {help_line!r}")
        print(f"ok   Tab to the search button shows {help_line!r}")
        x.keys("Tab", "Tab")  # from the help line, which the copy clicked, back to the button
        for key, searches_before in (("Return", 0), ("space", 1)):
            x.hold(key, 1.5)
            output = x.copy_after(lambda: (x.click(*OUTPUT), x.keys("ctrl+a", "ctrl+c")))
            searches = output.count("Suche gestartet") - searches_before
            if searches != 1 or output.count("Suche beendet") != searches_before + 1:
                fail(f"{key} held on the search button started {searches} searches:\n{output}")
            print(f"ok   {key} held for 1.5 s on the search button starts one search")
            x.keys("Tab", "Tab", "Tab", "Tab")  # from the output on to the search button

        x.keys("ctrl+q")
        status = program.wait(timeout=30)
        if status != 0:
            fail(f"Ctrl+Q ended the program with status {status}")
        print("ok   Ctrl+Q ends the program with status 0")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
        x.close()
    print("PASS")


main()
