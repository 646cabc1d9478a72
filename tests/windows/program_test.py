#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quandrelle.exe is a Windows program as Windows sees one: the graphical
subsystem (no console window), nothing imported but Windows's own
libraries (no compiler runtime, no Qt DLL beside it), and as resources the
icon at 16, 32, 48 and 256 pixels, a manifest asking for per-monitor DPI
awareness, and a version with product name, version and licence.

    program_test.py --exe quandrelle.exe --objdump x86_64-w64-mingw32-objdump --version 1.4.0
"""

import argparse
import re
import struct
import subprocess
import sys

PNG = b"\x89PNG\r\n\x1a\n"


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def system_library(name):
    name = name.lower()
    return name.startswith("api-ms-win-") or name in {
        "advapi32.dll", "authz.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll",
        "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
        "netapi32.dll", "ole32.dll", "oleaut32.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
        "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll",
        "wtsapi32.dll", "comctl32.dll", "setupapi.dll", "d2d1.dll"}


def utf16(text):
    return text.encode("utf-16-le")


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--exe", "--objdump", "--version"):
        arguments.add_argument(option, required=True)
    given = arguments.parse_args()

    headers = subprocess.run([given.objdump, "-p", given.exe], capture_output=True, text=True,
                             check=True).stdout
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)$", headers, re.MULTILINE):
        fail("not a program of the graphical subsystem")
    libraries = re.findall(r"DLL Name: (\S+)", headers)
    foreign = [name for name in libraries if not system_library(name)]
    if not libraries or foreign:
        fail(f"imports libraries that are not Windows's own: {foreign}")
    print(f"ok   Windows GUI program importing only Windows's libraries ({len(libraries)})")

    sections = subprocess.run([given.objdump, "-h", given.exe], capture_output=True, text=True,
                              check=True).stdout
    found = re.search(r"\.rsrc\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)", sections)
    if not found:
        fail("no resources")
    size, offset = int(found.group(1), 16), int(found.group(2), 16)
    with open(given.exe, "rb") as program:
        program.seek(offset)
        resources = program.read(size)

    sides = []
    at = resources.find(PNG)
    while at >= 0:
        width, height = struct.unpack(">II", resources[at + 16:at + 24])
        sides.append((width, height))
        at = resources.find(PNG, at + 1)
    if sorted(sides) != [(16, 16), (32, 32), (48, 48), (256, 256)]:
        fail(f"the icon's pictures are {sorted(sides)}")
    print("ok   the icon at 16, 32, 48 and 256 pixels")

    if b"<dpiAwareness" not in resources or b"PerMonitorV2" not in resources:
        fail("no manifest asking for per-monitor DPI awareness")
    print("ok   a manifest asking for per-monitor DPI awareness (PerMonitorV2)")

    for key, value in (("ProductName", "Spezielle Quandrelle"),
                       ("ProductVersion", given.version), ("FileVersion", given.version),
                       ("LegalCopyright", "GPL-3.0-or-later")):
        entry = resources.find(utf16(key))
        if entry < 0 or resources.find(utf16(value), entry, entry + 200) < 0:
            fail(f"the version resource has no {key} {value!r}")
    print(f"ok   a version resource: Spezielle Quandrelle {given.version}, GPL-3.0-or-later")
    print("PASS")


main()
