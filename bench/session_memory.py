#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's memory once its window is up, on X11 (Xvfb) and on Wayland
(Weston's headless compositor), measured side by side in one run; on Wayland
also with Qt's client buffer integration left out (shared-memory buffers
only), which keeps EGL, Mesa and LLVM out of the process but costs the
window its title bar wherever the compositor leaves decorations to the
client (Weston, GNOME): Qt 6.4 draws them only when such an integration is
loaded. Prints the resident memory and whether EGL or LLVM were loaded. It
passes or fails nothing.

    bench/session_memory.py [--program <quandrelle>]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from x_session import XSession, fail  # noqa: E402


def settled_memory(process):
    """Resident memory in MB once it has stopped growing, and the graphics
    libraries mapped."""
    last = -1
    for _ in range(50):
        time.sleep(0.2)
        with open(f"/proc/{process.pid}/status") as status:
            resident = next(int(line.split()[1]) for line in status if line.startswith("VmRSS"))
        if resident == last:
            break
        last = resident
    with open(f"/proc/{process.pid}/maps") as maps:
        libraries = {os.path.basename(line.split()[-1]) for line in maps
                     if any(name in line for name in ("libEGL", "libLLVM", "_dri.so"))}
    return resident / 1024, sorted(libraries)


def main():
    arguments = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    arguments.add_argument("--program",
                           default=os.path.join(here, "..", "build", "release", "window",
                                                "quandrelle"))
    given = arguments.parse_args()
    for tool in ("Xvfb", "xdotool", "xclip", "weston"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed")
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--socket=quandrelle-bench", "--idle-time=0"],
        env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    x = XSession(shutil.which("Xvfb"), shutil.which("xdotool"), shutil.which("xclip"))
    try:
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(runtime, "quandrelle-bench")):
            if time.monotonic() > deadline:
                fail("Weston did not start")
            time.sleep(0.1)
        wayland = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="quandrelle-bench",
                       QT_QPA_PLATFORM="wayland")
        wayland.pop("DISPLAY", None)
        sessions = [
            ("X11 (xcb)", dict(x.environment, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")),
            ("Wayland, as Qt starts it", wayland),
            ("Wayland, shared memory only (no title bar on Weston)",
             dict(wayland, QT_WAYLAND_CLIENT_BUFFER_INTEGRATION="none")),
        ]
        for name, environment in sessions:
            program = subprocess.Popen([given.program], env=environment,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                megabytes, libraries = settled_memory(program)
            finally:
                program.kill()
                program.wait()
            print(f"{name:55} {megabytes:6.1f} MB resident   "
                  f"{', '.join(libraries) if libraries else 'no EGL, no LLVM'}")
    finally:
        x.close()
        weston.terminate()
        weston.wait(timeout=10)
        shutil.rmtree(runtime, ignore_errors=True)


main()
