# SPDX-License-Identifier: GPL-3.0-or-later
"""A Wine prefix of a test's own: a copy of the tests' shared prefix, in
which nothing is ever installed. A copy costs a second where a new prefix
costs Wine's whole setup."""

import os
import subprocess


def copy_of_tests_prefix(wine, destination):
    """Copies the prefix of the Wine wrapper `wine` (which makes it where it
    is missing and says where it lies) to `destination`; returns that path."""
    drive_c = subprocess.run([wine, "winepath", "-u", "C:\\"],
                             env=dict(os.environ, DISPLAY=""), capture_output=True, text=True,
                             check=True, timeout=300).stdout.strip()
    # C: is a link in the prefix's dosdevices to its drive_c.
    shared = os.path.dirname(os.path.realpath(drive_c.rstrip("/")))
    # Nothing of that prefix, started without a display, may linger for the
    # tests that show windows in it.
    subprocess.run(["wineserver", "--wait"], env=dict(os.environ, WINEPREFIX=shared), timeout=60)
    subprocess.run(["cp", "-a", shared, destination], check=True)
    return destination
