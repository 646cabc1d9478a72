#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How soon the real window answers after hostile pastes, on a real X server
(Xvfb) with real key presses (xdotool): a megabyte of 100-character lines
joined by U+2028, and 64 pastes of a 4,000-character line onto one line, as a
held Ctrl+V gives; then each of ten keys typed after it. The window has
answered when it serves the X selection that the keys after the paste make
it take (Ctrl+A, or Shift+Left over the key just typed): it can only once it
has handled every event before them. Prints figures; passes or fails
nothing.

  bench/pastes_on_x.py --program build/bench/window/quandrelle
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from x_session import XSession, fail  # noqa: E402

OUTPUT = (350, 300)


def primary(x, target=None):
    command = [x.xclip, "-selection", "primary", "-o"] + (["-t", target] if target else [])
    return subprocess.run(command, env=x.environment, capture_output=True, text=True,
                          timeout=60).stdout


def set_primary(x, text):
    subprocess.run([x.xclip, "-selection", "primary", "-i"], input=text, text=True,
                   env=x.environment, check=True)


def until(condition, timeout=120):
    start = time.monotonic()
    while not condition():
        if time.monotonic() - start > timeout:
            fail("the window never answered")
        time.sleep(0.002)
    return time.monotonic() - start


def measure(x, what, text, times):
    subprocess.run([x.xclip, "-selection", "clipboard", "-i"], input=text, text=True,
                   env=x.environment, check=True)
    set_primary(x, "not yet")
    start = time.monotonic()
    x.run(x.xdotool, "key", "--clearmodifiers", "--repeat", str(times), "--delay", "0",
          "ctrl+v")
    x.run(x.xdotool, "key", "--clearmodifiers", "ctrl+a")
    until(lambda: primary(x, "TARGETS") != "" and primary(x)[:7] != "not yet")
    answered = time.monotonic() - start
    x.run(x.xdotool, "key", "--clearmodifiers", "ctrl+End")
    slowest = 0.0
    for key in "abcdefghij":
        set_primary(x, "not yet")
        start = time.monotonic()
        x.run(x.xdotool, "key", "--clearmodifiers", key, "shift+Left")
        until(lambda: primary(x) == key)
        slowest = max(slowest, time.monotonic() - start)
        x.run(x.xdotool, "key", "--clearmodifiers", "Right")
    print(f"{what}: answered {answered:.3f} s after the paste began; "
          f"the slowest of ten keys after it {slowest:.3f} s")


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--program", required=True)
    arguments.add_argument("--xvfb", default="Xvfb")
    arguments.add_argument("--xdotool", default="xdotool")
    arguments.add_argument("--xclip", default="xclip")
    given = arguments.parse_args()
    cases = [
        ("a megabyte of 100-character lines joined by U+2028",
         ("l" * 100 + "\u2028") * 10_000, 1),
        ("64 pastes of 4,000 characters onto one line", "a" * 4000, 64),
        ("a megabyte without a blank", "9" * (1 << 20), 1),
    ]
    for what, text, times in cases:
        x = XSession(given.xvfb, given.xdotool, given.xclip)
        program = subprocess.Popen([given.program],
                                   env=dict(x.environment, QT_QPA_PLATFORM="xcb"))
        try:
            x.find_window("Spezielle Quandrelle")
            x.run(given.xdotool, "windowfocus", "--sync", x.window)
            x.click(*OUTPUT)
            measure(x, what, text, times)
        finally:
            program.kill()
            x.close()


main()
