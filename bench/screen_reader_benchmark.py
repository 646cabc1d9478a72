#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader costs the program during a long listing, measured
side by side in one run: the real program on an X server lists the 664,579
primes to 10^7, once with no screen reader and once with Orca running (speech
to speech-dispatcher's dummy module, its debug log kept). Prints the
program's CPU time for each listing (from the click until the program and
Orca are idle again), their ratio, how many events from the program Orca
received, and what Orca said once the listing ended, after a report and
after an abort. It passes or fails nothing.

Run inside a private D-Bus session:
    dbus-run-session -- bench/screen_reader_benchmark.py [--program <quandrelle>]…
Every --program is measured (say, this build and an older one).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from x_session import XSession, fail  # noqa: E402

TITLE = "Spezielle Quandrelle"
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def wait_until_idle(pids, quiet=1.0, timeout=120):
    """Waits until none of the processes has used CPU for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    last = [cpu_seconds(pid) for pid in pids]
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.2)
        now = [cpu_seconds(pid) for pid in pids]
        if any(b - a > 0.02 for a, b in zip(last, now)):
            still_since = time.monotonic()
        elif time.monotonic() - still_since >= quiet:
            return
        last = now
    fail("the program never became idle")


def bus_launcher():
    for folder in ("/usr/libexec", "/usr/lib/at-spi2-core", "/usr/lib/at-spi2"):
        path = os.path.join(folder, "at-spi-bus-launcher")
        if os.access(path, os.X_OK):
            return path
    fail("at-spi-bus-launcher is not installed")


def start_orca(environment, folder):
    """Orca with speech to speech-dispatcher's dummy module."""
    config = os.path.join(folder, "speech-dispatcher")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n')
    environment = dict(environment, XDG_CONFIG_HOME=folder, HOME=folder)
    log = os.path.join(folder, "orca.out")
    orca = subprocess.Popen(["orca", "--replace", f"--debug-file={log}"], env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if os.path.exists(log) and "SPEECH OUTPUT: 'Screen reader on.'" in open(log).read():
            return orca, log
        time.sleep(0.2)
    fail("Orca did not start")


def speech_since(orca_log, mark):
    """What Orca said since the log had `mark` bytes."""
    with open(orca_log, errors="replace") as log:
        log.seek(mark)
        return [line.split("SPEECH OUTPUT:", 1)[1].strip()[:160]
                for line in log if "SPEECH OUTPUT:" in line]


def listing(x, program, environment, orca_log):
    """One listing of the primes to 10^7; returns the program's CPU seconds
    and, with Orca, the events it received and what it said."""
    window = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        x.find_window(TITLE)
        x.run(x.xdotool, "windowfocus", "--sync", x.window)
        # k1 "-", k2 "+" twice, the limit up six times: the primes to 10^7.
        for at in ((445, 48), (688, 32), (688, 32)) + ((366, 79),) * 6:
            x.click(*at)
        pids = [window.pid] + ([int(p) for p in subprocess.run(
            ["pgrep", "-f", "orca"], capture_output=True, text=True).stdout.split()]
            if orca_log else [])
        wait_until_idle(pids)
        mark = os.path.getsize(orca_log) if orca_log else 0
        before = cpu_seconds(window.pid)
        started = time.monotonic()
        x.click(308, 40)  # the binoculars
        wait_until_idle(pids)
        seconds = cpu_seconds(window.pid) - before
        elapsed = time.monotonic() - started
        events, spoken = {}, []
        if orca_log:
            listing_end = os.path.getsize(orca_log)
            said = {"the listing": speech_since(orca_log, mark)}
            # What Orca says after a report and after an abort.
            for what, clicks in (("a report", ((94, 40),)),
                                 ("an abort", ((308, 40), (220, 40)))):
                at = os.path.getsize(orca_log)
                for click in clicks:
                    x.click(*click)
                wait_until_idle(pids)
                said[what] = speech_since(orca_log, at)
            spoken = said
            with open(orca_log, errors="replace") as log:
                log.seek(mark)
                for line in log.read(listing_end - mark).splitlines():
                    # "EVENT MANAGER: object:text-changed:insert for [text | Ausgabe] in
                    # [application | quandrelle]": one event Orca received.
                    received = re.search(
                        r"EVENT MANAGER: ([a-z-]+:[a-z:-]*) for .*\[application \| quandrelle\]",
                        line)
                    if received:
                        events[received.group(1)] = events.get(received.group(1), 0) + 1
                    if "due to deluge" in line:
                        events["(dropped by Orca as a deluge)"] = \
                            events.get("(dropped by Orca as a deluge)", 0) + 1
        return seconds, elapsed, events, spoken
    finally:
        window.kill()
        window.wait()


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--program", action="append")
    given = arguments.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    programs = given.program or [os.path.join(here, "..", "build", "release", "window",
                                              "quandrelle")]
    for tool in ("Xvfb", "xdotool", "xclip", "orca", "pgrep"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed")
    x = XSession(shutil.which("Xvfb"), shutil.which("xdotool"), shutil.which("xclip"),
                 screen="1024x768x24")
    folder = tempfile.mkdtemp()
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    environment = dict(x.environment, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
    bus = subprocess.Popen([bus_launcher(), "--launch-immediately"], env=environment)
    orca = None
    try:
        time.sleep(1)
        results = {}
        for program in programs:
            results[program] = [listing(x, program, environment, None)]
        orca, orca_log = start_orca(environment, folder)
        reading = dict(environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for program in programs:
            results[program].append(listing(x, program, reading, orca_log))
        for program, ((alone, alone_s, _, _), (read, read_s, events, spoken)) in results.items():
            print(f"{program}")
            print(f"  the primes to 10^7, no screen reader: {alone:.2f} s of CPU ({alone_s:.1f} s)")
            print(f"  the same with Orca reading:           {read:.2f} s of CPU ({read_s:.1f} s),"
                  f" {read / alone:.2f}× the time alone")
            total = sum(n for kind, n in events.items() if not kind.startswith("("))
            print(f"  events from the program that Orca received during the listing: {total}")
            for kind, n in sorted(events.items(), key=lambda item: -item[1]):
                print(f"    {n:6}  {kind}")
            for what, said in spoken.items():
                print(f"  Orca said after {what}: {said[-3:] if said else 'nothing'}")
    finally:
        if orca is not None:
            orca.terminate()
        bus.terminate()
        x.close()
        shutil.rmtree(folder, ignore_errors=True)


main()
