# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server (Xvfb) for the tests that drive a real window with real
X input events (xdotool) and read texts back through the clipboard (xclip),
as a person would: the Linux window's keyboard test and the Windows program
under Wine."""

import os
import subprocess
import sys
import time


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


class XSession:
    def __init__(self, xvfb, xdotool=None, xclip=None, screen="1600x1200x24"):
        self.xdotool = xdotool
        self.xclip = xclip
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number
        self.environment = dict(os.environ, DISPLAY=self.display)
        self.origin = (0, 0)

    def run(self, *command, timeout=30):
        return subprocess.run(command, env=self.environment, capture_output=True, text=True,
                              check=True, timeout=timeout).stdout

    def find_window(self, title):
        """Waits for the window with this caption; its client area becomes
        the origin of click positions. Returns its size."""
        # xdotool gives up at once (status 1) where a window it looks at goes
        # away meanwhile, as happens while a busy machine starts the program:
        # it looks again until the minute is over.
        deadline = time.monotonic() + 60
        found = []
        while not found and time.monotonic() < deadline:
            try:
                found = self.run(self.xdotool, "search", "--sync", "--onlyvisible", "--name",
                                 f"^{title}$", timeout=max(1, deadline - time.monotonic())).split()
            except subprocess.CalledProcessError:
                time.sleep(0.2)
        if not found:
            fail(f"no window {title!r} appeared")
        self.window = found[0]
        geometry = dict(line.split("=") for line in self.run(
            self.xdotool, "getwindowgeometry", "--shell", self.window).split())
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        return int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def click(self, x, y):
        self.run(self.xdotool, "mousemove", str(self.origin[0] + x), str(self.origin[1] + y),
                 "click", "1")

    def keys(self, *keys):
        self.run(self.xdotool, "key", "--clearmodifiers", *keys)

    def hold(self, key, seconds):
        self.run(self.xdotool, "keydown", key)
        time.sleep(seconds)
        self.run(self.xdotool, "keyup", key)

    def type(self, text):
        self.run(self.xdotool, "type", "--delay", "30", text)

    def copy_after(self, action):
        """What lands on the clipboard after `action` (say, Ctrl+A and Ctrl+C
        in a box), with LF line breaks."""
        sentinel = f"(nothing copied {time.monotonic()})"
        subprocess.run([self.xclip, "-selection", "clipboard", "-i"], input=sentinel, text=True,
                       env=self.environment, check=True)
        action()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            copied = subprocess.run([self.xclip, "-selection", "clipboard", "-o"],
                                    env=self.environment, capture_output=True, text=True).stdout
            if copied != sentinel:
                return copied.replace("\r\n", "\n")
            time.sleep(0.2)
        fail("nothing came through the clipboard")

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)
