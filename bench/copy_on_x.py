#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading the output area back through X, side by side with another build
of the program in one run: each lists the 664,579 primes to 10^7, driven by
real key presses on Xvfb, then Ctrl+A and Ctrl+C in the output area, and
xclip reads the whole 26 MB. Prints, for each build and run, the time until
xclip has the text, the program's CPU time for the copy, and its peak
resident memory after it. Passes or fails nothing.

  bench/copy_on_x.py --program build/bench/window/quandrelle \\
      --other <an earlier build's quandrelle> [--runs 3]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from x_session import XSession, fail  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_megabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def one_run(given, program):
    x = XSession(given.xvfb, given.xdotool, given.xclip)
    process = subprocess.Popen([program], env=dict(x.environment, QT_QPA_PLATFORM="xcb"),
                               stderr=subprocess.DEVNULL)
    try:
        x.find_window("Spezielle Quandrelle")
        x.run(given.xdotool, "windowfocus", "--sync", x.window)
        # From the report button: seven Tabs to the limit's scroll bar, up to
        # 10^7 (more Ups change nothing); k1's minus button, k2 = 1; back to the search button, Space.
        x.keys(*["Tab"] * 7, *["Up"] * 6, "Tab", "Tab", "Tab", "space", "Tab", "ctrl+a", "1",
               *["shift+Tab"] * 5, "space")
        time.sleep(5)  # the listing takes well under a second
        x.keys(*["shift+Tab"] * 4)
        subprocess.run([x.xclip, "-selection", "clipboard", "-i"], input="before", text=True,
                       env=x.environment, check=True)
        before = cpu_seconds(process.pid)
        start = time.monotonic()
        x.keys("ctrl+a", "ctrl+c")
        while True:
            copied = subprocess.run([x.xclip, "-selection", "clipboard", "-o"],
                                    env=x.environment, capture_output=True, text=True).stdout
            if copied != "before":
                break
            time.sleep(0.01)
        took = time.monotonic() - start
        lines = copied.count("Primfaktoren:")
        if lines != 664579:
            fail(f"{program}: {lines} hit lines copied")
        return took, cpu_seconds(process.pid) - before, peak_megabytes(process.pid)
    finally:
        process.kill()
        x.close()


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--program", required=True)
    arguments.add_argument("--other", required=True)
    arguments.add_argument("--runs", type=int, default=3)
    arguments.add_argument("--xvfb", default="Xvfb")
    arguments.add_argument("--xdotool", default="xdotool")
    arguments.add_argument("--xclip", default="xclip")
    given = arguments.parse_args()
    results = {given.program: [], given.other: []}
    for _ in range(given.runs):
        for program in (given.program, given.other):
            results[program].append(one_run(given, program))
    for program, runs in results.items():
        print(program)
        for took, cpu, peak in runs:
            print(f"   copy read by xclip after {took:.2f} s, the program's CPU time for it "
                  f"{cpu:.2f} s, its peak memory {peak:.0f} MB")
    mine = min(cpu for _, cpu, _ in results[given.program])
    other = min(cpu for _, cpu, _ in results[given.other])
    print(f"CPU time for the copy, best of each: {mine:.2f} s against {other:.2f} s "
          f"({mine / other:.2f}x)")


main()
