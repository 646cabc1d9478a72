#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader meets: the real program on an X server (Xvfb), its
accessibility tree read over AT-SPI with pyatspi, as Orca reads it; the
summary it announces when a report, a search and an abort end, received by
an event listener as Orca receives it; and the window's WM_CLASS, which docks
match against the launcher's StartupWMClass.

Run inside a private D-Bus session:
    dbus-run-session -- screen_reader_test.py --program <quandrelle> --desktop-entry <file>
        --xvfb <Xvfb> --xprop <xprop> --bus-launcher <at-spi-bus-launcher>
        --qt-version <the Qt the program was built with>
"""

import argparse
import configparser
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from x_session import XSession, fail  # noqa: E402

CAPTION = "Spezielle Quandrelle"

# Every control of the window by role and the name a screen reader says. The
# roles are AT-SPI's, compared as roles: what a library calls one in words
# changes with its version (PUSH_BUTTON, "button").
PUSH_BUTTON = pyatspi.ROLE_PUSH_BUTTON
TEXT = pyatspi.ROLE_TEXT
SCROLL_BAR = pyatspi.ROLE_SCROLL_BAR
CONTROLS = {
    (PUSH_BUTTON, "Einzelne Zahl untersuchen"),
    (PUSH_BUTTON, "Abbruch des Suchvorgangs"),
    (PUSH_BUTTON, "Liste aller Treffer bis n =100 erstellen"),
    (PUSH_BUTTON, "Bildschirm löschen"),
    (PUSH_BUTTON, "Programm beenden"),
    (PUSH_BUTTON, "k1 erhöhen"),
    (PUSH_BUTTON, "k1 verringern"),
    (PUSH_BUTTON, "k2 erhöhen"),
    (PUSH_BUTTON, "k2 verringern"),
    (TEXT, "Zahl n"),
    (TEXT, "Ausgabe"),
    (TEXT, "Hilfezeile"),
    (TEXT, "Suchgrenze"),
    (TEXT, "Koeffizient k1"),
    (TEXT, "Koeffizient k2"),
    (SCROLL_BAR, "Exponent der Suchgrenze"),
    (pyatspi.ROLE_LABEL, "S(n)="),
    (pyatspi.ROLE_LABEL, "n"),
    (pyatspi.ROLE_LABEL, "+"),
}
# The controls without a help text have no description.
UNDESCRIBED = {"k2 erhöhen", "k2 verringern", "Hilfezeile", "Exponent der Suchgrenze", "n", "+"}


def find_frame(deadline):
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "quandrelle":
                for child in application:
                    if child is not None and child.name == CAPTION:
                        return child
        time.sleep(0.1)
    fail("no window of quandrelle on the accessibility bus")


def check_tree(frame):
    if frame.getRole() != pyatspi.ROLE_FRAME:
        fail(f"the window's role is {frame.getRoleName()}, not frame")
    controls = [child for child in frame if child is not None]
    found = [(control.getRole(), control.name) for control in controls]
    names = [name for _, name in found]
    if len(set(names)) != len(names):
        fail(f"names said twice: {sorted(n for n in set(names) if names.count(n) > 1)}")
    if set(found) != CONTROLS:
        fail(f"missing {sorted(CONTROLS - set(found))}, unexpected {sorted(set(found) - CONTROLS)}")
    for control in controls:
        if (control.name in UNDESCRIBED) != (control.description == ""):
            fail(f"{control.name}: description {control.description!r}")
        if control.name == "Ausgabe":
            bars = [bar for bar in pyatspi.findAllDescendants(
                control, lambda a: a.getRole() == SCROLL_BAR)
                    if bar.getState().contains(pyatspi.STATE_SHOWING)]
            if not bars or any(bar.name == "" for bar in bars):
                fail("the output's scroll bar has no name")
    for control in sorted(controls, key=lambda c: (c.getRoleName(), c.name)):
        print(f"{control.getRoleName():12} {control.name:42} {control.description}")


def find_control(frame, role, name):
    for control in frame:
        if control is not None and control.getRole() == role and control.name == name:
            return control
    fail(f"no {role.value_name} named {name!r}")


def check_limit_value(frame):
    """The limit's scroll bar tells the exponent it shows, 1 (10) to 7 (10^7),
    up = more, and setting it sets the limit."""
    bar = find_control(frame, SCROLL_BAR, "Exponent der Suchgrenze")
    limit = find_control(frame, TEXT, "Suchgrenze").queryText()
    value = bar.queryValue()
    shown = (value.currentValue, value.minimumValue, value.maximumValue, value.minimumIncrement)
    if shown != (1, 1, 7, 1):
        fail(f"the limit's exponent reads (value, min, max, step) = {shown}, not (1, 1, 7, 1)")
    for exponent in (7, 3):
        value.currentValue = exponent
        deadline = time.monotonic() + 10
        while limit.getText(0, -1) != str(10 ** exponent) and time.monotonic() < deadline:
            time.sleep(0.05)
        if value.currentValue != exponent or limit.getText(0, -1) != str(10 ** exponent):
            fail(f"set to {exponent}, the exponent reads {value.currentValue} and the limit "
                 f"{limit.getText(0, -1)!r}")
    print("scroll bar   Exponent der Suchgrenze: 1 of 1 … 7, set to 7 and 3: limit 10000000, 1000")


def check_announcements(frame, qt_version):
    """After a report, a search and an abort the window announces the
    summary: with Qt 6.8 and later as an AT-SPI announcement, before as a
    notification that is shown, named by the summary. Orca speaks both."""
    heard = []
    announcements = qt_version >= (6, 8)

    def on_announcement(event):
        heard.append(event.any_data)

    def on_showing(event):
        if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            heard.append(event.source.name)

    listener, kind = ((on_announcement, "object:announcement") if announcements
                      else (on_showing, "object:state-changed:showing"))
    pyatspi.Registry.registerEventListener(listener, kind)

    def press(name):
        button = find_control(frame, PUSH_BUTTON, name).queryAction()
        button.doAction(0)

    def expect(pattern, what, patience=30):
        deadline = time.monotonic() + patience
        while not heard and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.01)
        if not heard or not re.fullmatch(pattern, heard[0]):
            fail(f"after {what} a screen reader heard {heard}, not {pattern!r}")
        print(f"announced    after {what}: {heard.pop(0)!r} ({kind})")

    press("Einzelne Zahl untersuchen")
    expect(r"S\(n\)=  40, Differenz S\(n\)-n:  -4", "the report for 44")
    press("Liste aller Treffer bis n =1000 erstellen")  # the powers of two to 1000
    expect(r"Suche beendet, 9 Treffer", "a search")
    # The primes to 10^7, a listing of a quarter of a second or more: the
    # abort comes long before it could end.
    find_control(frame, SCROLL_BAR, "Exponent der Suchgrenze").queryValue().currentValue = 7
    press("k1 verringern")
    find_control(frame, TEXT, "Koeffizient k2").queryEditableText().setTextContents(" 1")
    press("Liste aller Treffer bis n =10000000 erstellen")
    press("Abbruch des Suchvorgangs")
    expect(r"Suche abgebrochen bei [0-9]+, [0-9]+ Treffer", "an abort")
    # The whole listing, 25.8 million characters: a request for all of the
    # text gets its first four million, and the program stays on the bus.
    press("Liste aller Treffer bis n =10000000 erstellen")
    # Under AddressSanitizer, beside the test command's other builds, the
    # listing alone has taken over 30 s.
    expect(r"Suche beendet, 664579 Treffer", "the primes to 10^7", patience=180)
    whole = find_control(frame, TEXT, "Ausgabe").queryText()
    # Four million characters take a while to answer under AddressSanitizer
    # on a busy machine: longer than AT-SPI's usual 25 s of patience.
    Atspi.set_timeout(180_000, -1)
    answered = whole.getText(0, -1)
    if len(answered) != 1 << 22 or whole.characterCount < 25_000_000:
        fail(f"a request for the whole text got {len(answered)} of {whole.characterCount}")
    find_control(frame, PUSH_BUTTON, "Einzelne Zahl untersuchen")
    print(f"whole text   asked for: {len(answered)} of {whole.characterCount} characters")
    pyatspi.Registry.deregisterEventListener(listener, kind)


def check_window_class(xprop, display, desktop_file):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop_file, encoding="utf-8")
    startup_class = entry["Desktop Entry"].get("StartupWMClass")
    if not startup_class:
        fail("the desktop entry has no StartupWMClass")
    shown = subprocess.run([xprop, "-display", display, "-name", CAPTION, "WM_CLASS"],
                           capture_output=True, text=True, check=True).stdout
    # WM_CLASS(STRING) = "instance", "class"
    window_class = shown.split("=", 1)[1].split(",")[1].strip().strip('"')
    if window_class != startup_class:
        fail(f"WM_CLASS {window_class!r}, the launcher's StartupWMClass {startup_class!r}")
    print(f"WM_CLASS class {window_class!r} = StartupWMClass")


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--program", "--desktop-entry", "--xvfb", "--xprop", "--bus-launcher",
                   "--qt-version"):
        arguments.add_argument(option, required=True)
    given = arguments.parse_args()
    x = XSession(given.xvfb, screen="1024x768x24")
    bus = subprocess.Popen([given.bus_launcher, "--launch-immediately"])
    environment = dict(x.environment, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    window = subprocess.Popen([given.program], env=environment)
    try:
        frame = find_frame(time.monotonic() + 30)
        check_tree(frame)
        check_limit_value(frame)
        check_announcements(frame, tuple(int(part) for part in given.qt_version.split(".")[:2]))
        check_window_class(given.xprop, x.display, given.desktop_entry)
    finally:
        for process in (window, bus):
            process.terminate()
            process.wait(timeout=10)
        x.close()
    print("PASS")


main()
