#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Setup as an administrator or a package manager runs it, under Wine in
a Wine prefix in which nothing was installed, on an X server: a silent
install (/S) with a desktop shortcut puts the program, its licences and
uninstaller into %LOCALAPPDATA%\\Programs\\quandrelle, a Start-menu and a
desktop shortcut and an entry under Settings → Apps; installing again (an
upgrade) leaves one of each, the desktop shortcut included; while the
installed program runs, a silent Setup and the quiet uninstall end with a
non-zero status and change nothing; the installed program reports on 44
(read back through the clipboard); a link on the desktop that the user made
under the shortcut's name survives an upgrade and the uninstall, which
removes files, folder, shortcut and entry.

And where the Setup must stop before it changes anything: as a person runs
it, Enter on each page, at a message box whose Cancel ends it with status 2
(its text is not read back: Wine's message box copies none), and under /S
with status 2. There: the program (the build's exe) started while the pages
are open, before a first install; a search on the command line of the
installed program; an installed version whose uninstaller refuses (a
stand-in that ends with status 2). An upgrade into another folder removes
the installed version from where its entry says.

On the way through the pages, once where Windows speaks German
(LANG=de_DE.UTF-8) and once where it speaks English (en_US.UTF-8), with
locales of the test's own (localedef): the welcome page's title, read by
OCR, is in that language; the welcome page and the other pages' header show
the build's pictures; the component list has no horizontal scroll bar (its
style, as any Windows program sees it through child_windows.exe); each
component, under the mouse, has a description of its own.

    setup_test.py --setup <…-setup.exe> --exe <quandrelle.exe>
        --refusing-uninstaller <exe> --child-windows <child_windows.exe>
        --welcome-picture <bmp> --header-picture <bmp> --wine run_under_wine.sh
        --xvfb Xvfb --xdotool xdotool --xclip xclip --import import
        --tesseract tesseract --localedef localedef --version <version>
        [--screenshots <folder>]
"""

import argparse
import difflib
import hashlib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import screen_picture  # noqa: E402
from wine_prefix import copy_of_tests_prefix  # noqa: E402
from x_session import XSession, fail  # noqa: E402

TITLE = "Spezielle Quandrelle"
# The Setup's first page and its message boxes, in English or German.
SETUP_TITLE = f"({TITLE} Setup|Installation von {TITLE})"
# The welcome page's title in each language, as NSIS words it.
WELCOME_TITLES = {"de_DE.UTF-8": f"Willkommen zur Installation von {TITLE}",
                  "en_US.UTF-8": f"Welcome to {TITLE} Setup"}
WS_HSCROLL = 0x00100000
SS_TYPEMASK, SS_BITMAP = 0x1F, 0x0E
# The description beside the component list, in the dialogs of NSIS.
DESCRIPTION_ID = 1043
# How far a picture on the screen may lie from the bitmap, stretched as
# Wine stretches it: the mean difference of a colour channel, of 255. The
# build's pictures lay 1.5 (welcome) and 4.6 (header) from themselves under
# Wine, NSIS's own welcome picture and header 147 and 65 from the build's.
PICTURE_TOLERANCE = 12
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.quandrelle.Quandrelle"
REPORT_FOR_44 = ("\n n = 44\n Primzahlpotenzen 2 ' 2 ,  11 ' 1 , \n"
                 " S(n)=  40\n Differenz S(n)-n:  -4\n\n")


class Prefix(XSession):
    """A Wine prefix of its own, on an X server of its own."""

    def __init__(self, given, folder):
        super().__init__(given.xvfb, given.xdotool, given.xclip)
        self.wine = given.wine
        self.given = given
        self.environment["QUANDRELLE_WINEPREFIX"] = folder
        self.locales = None

    def make_locales(self, folder):
        """The locales of WELCOME_TITLES, compiled into `folder`, for the
        Wine of a program started in_locale(): a machine need not have them."""
        makers = [subprocess.Popen([self.given.localedef, "-i", locale.split(".")[0], "-f",
                                    "UTF-8", os.path.join(folder, locale)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                  for locale in WELCOME_TITLES]
        for maker in makers:
            if maker.wait(timeout=120) != 0:
                fail(f"localedef: {maker.stderr.read().decode()}")
        self.locales = folder

    def in_locale(self, locale):
        return dict(self.environment, LOCPATH=self.locales, LANG=locale, LC_ALL=locale)

    def page(self, wizard):
        """The Setup's window `wizard` and the visible windows in it, as
        child_windows.exe lists them, or None while it has no such caption."""
        caption = self.run(self.xdotool, "getwindowname", wizard).rstrip("\n")
        listing = subprocess.run([self.wine, self.given.child_windows, caption],
                                 env=self.environment, capture_output=True, timeout=60)
        if listing.returncode != 0:
            return None
        windows = []
        for line in listing.stdout.decode().splitlines():
            kind, number, style, rectangle, text, rows = line.split("\t")
            windows.append({"class": kind, "id": int(number), "style": int(style, 16),
                            "rect": tuple(int(side) for side in rectangle.split()),
                            "text": text, "rows": int(rows) if rows else 0})
        return windows

    def grab(self, window):
        """What the screen shows of the X window `window`."""
        return screen_picture.grab(self.given.importer, self.environment,
                                   *self.area(window))

    def windows(self, *command):
        return self.status(*command).stdout

    def status(self, *command):
        return subprocess.run([self.wine, *command], env=self.environment, capture_output=True,
                              text=True, timeout=120)

    def unix_path(self, windows_path):
        return self.windows("winepath", "-u", windows_path).strip()

    def variable(self, name):
        return self.windows("cmd", "/c", f"echo %{name}%").strip()

    def wait(self):
        """Until every program of the prefix has ended: NSIS's uninstaller
        hands over to a copy of itself and returns at once."""
        self.wineserver("--wait")

    def end_all(self):
        """Ends every program of the prefix, whatever a failed check left."""
        self.wineserver("--kill")

    def wineserver(self, option):
        subprocess.run(["wineserver", option], env=dict(
            self.environment, WINEPREFIX=self.environment["QUANDRELLE_WINEPREFIX"]), timeout=120)

    def end_program(self, program):
        """Ends the copies of quandrelle.exe that run, as the task manager
        does, and waits for `program`, the process that started one."""
        self.windows("taskkill", "/f", "/im", "quandrelle.exe")
        program.wait(timeout=60)

    def bring_forward(self, window):
        """Raises `window` and clicks into its lower left corner, where no
        control lies, as a person would to type into it: without a window
        manager, Wine gives the keyboard to the window last clicked."""
        left, _, _, bottom = self.area(window)
        self.run(self.xdotool, "windowraise", window)
        self.run(self.xdotool, "mousemove", str(left + 5), str(bottom - 5), "click", "1")

    def area(self, window):
        """Where the X window `window` lies on the screen: left, top, right,
        bottom. Without a window manager, a Wine window's client area."""
        geometry = {name: int(value) for name, value in (line.split("=") for line in self.run(
            self.xdotool, "getwindowgeometry", "--shell", window).split())}
        return (geometry["X"], geometry["Y"], geometry["X"] + geometry["WIDTH"],
                geometry["Y"] + geometry["HEIGHT"])

    def shown(self, title):
        """The visible windows of that caption."""
        found = subprocess.run([self.xdotool, "search", "--onlyvisible", "--name", f"^{title}$"],
                               env=self.environment, capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def entries(self):
        """The values of the program's Settings → Apps entry, or None."""
        listing = subprocess.run([self.wine, "reg", "query", KEY], env=self.environment,
                                 capture_output=True, text=True, timeout=60)
        if listing.returncode != 0:
            return None
        values = {}
        for line in listing.stdout.splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                values[fields[0]] = fields[2] if len(fields) > 2 else ""
        return values

    def uninstall_keys(self):
        found = self.windows("reg", "query",
                             r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall")
        return [line for line in found.splitlines() if "quandrelle" in line.lower()]


def is_picture(window):
    return window["class"] == "Static" and window["style"] & SS_TYPEMASK == SS_BITMAP


def page_kind(page):
    """Which of the Setup's pages `page` is, by what it holds."""
    classes = {window["class"] for window in page}
    if any(is_picture(window) and window["rect"][3] - window["rect"][1] > 100
           for window in page):
        return "welcome"
    if "SysTreeView32" in classes:
        return "components"
    if any(kind.startswith("RichEdit") for kind in classes):
        return "licence"
    if "Edit" in classes:
        return "folder"
    if "msctls_progress32" in classes:
        return "progress"
    return None  # between two pages


def until_shown(what, look):
    """Calls `look` until it returns None, for a page that Wine may still be
    drawing: at most 10 s, then fails with what `look` last found wrong."""
    deadline = time.monotonic() + 10
    while True:
        wrong = look()
        if wrong is None:
            return
        if time.monotonic() > deadline:
            fail(f"{what}: {wrong}")
        time.sleep(0.5)


class PageLook:
    """The Setup's pages as a person sees them where Windows speaks the
    language of `locale`, from screenshots: the build's pictures where the
    pages show theirs, the welcome page's title as OCR reads it, the
    component list and the description beside it."""

    def __init__(self, wine, wizard, locale, pictures):
        self.wine, self.wizard, self.locale, self.pictures = wine, wizard, locale, pictures
        self.shot = self.origin = None
        self.seen = []  # the kinds of page, in order
        self.off = {}  # how far each picture on the screen lies from the build's

    def take_shot(self):
        self.shot = self.wine.grab(self.wizard)
        self.origin = self.wine.area(self.wizard)[:2]

    def part(self, window):
        """What the screenshot shows of `window`."""
        left, top, right, bottom = window["rect"]
        return self.shot.crop(left - self.origin[0], top - self.origin[1],
                              right - self.origin[0], bottom - self.origin[1])

    def shows_picture(self, page, name):
        """None when the page's picture is the build's picture `name`."""
        self.take_shot()
        picture = next(window for window in page if is_picture(window))
        self.off[name] = screen_picture.difference(self.part(picture), self.pictures[name])
        if self.off[name] <= PICTURE_TOLERANCE:
            return None
        return f"it lies {self.off[name]:.0f} of 255 from the build's"

    def look_at(self, page):
        """Checks the welcome and the components page; keeps a screenshot of
        each page where the test was asked for them."""
        self.wine.run(self.wine.xdotool, "windowraise", self.wizard)
        kind = page_kind(page)
        self.seen.append(kind)
        folder = self.wine.given.screenshots
        if kind == "welcome":
            self.welcome(page)
        elif kind == "components":
            self.components(page)
        elif folder:
            self.take_shot()
        if folder:
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, f"{kind}-{self.locale.split('_')[0]}.png")
            with open(path, "wb") as file:
                file.write(self.shot.png())
            print(f"     screenshot {path}")

    def welcome(self, page):
        until_shown(f"in {self.locale}, the welcome page's picture",
                    lambda: self.shows_picture(page, "welcome"))
        picture = next(window for window in page if is_picture(window))
        # The title: the text at the top, beside the picture.
        title = min((window for window in page if window["class"] == "Static" and
                     window["text"] and window["rect"][0] >= picture["rect"][2]),
                    key=lambda window: window["rect"][1])
        read = ""

        def title_in_language():
            nonlocal read
            read = " ".join(screen_picture.read_text(
                self.wine.given.tesseract, self.part(title), "deu+eng").split())
            likeness = {locale: difflib.SequenceMatcher(None, read.casefold(),
                                                        words.casefold()).ratio()
                        for locale, words in WELCOME_TITLES.items()}
            if max(likeness, key=likeness.get) == self.locale and likeness[self.locale] >= 0.9:
                return None
            self.take_shot()
            return f"OCR reads {read!r}, not {WELCOME_TITLES[self.locale]!r}"

        until_shown(f"in {self.locale}, the welcome page's title", title_in_language)
        print(f"ok   {self.locale}: the welcome page's title reads {read!r} by OCR, beside the "
              f"build's picture ({self.off['welcome']:.1f} of 255 off)")

    def components(self, page):
        tree = next(window for window in page if window["class"] == "SysTreeView32")
        if tree["style"] & WS_HSCROLL:
            fail(f"in {self.locale}, the component list has a horizontal scroll bar: a name "
                 "is wider than the list")
        # Under the mouse, each component's own description, in place of
        # the words that ask for the mouse.
        descriptions = [next(window["text"] for window in page
                             if window["id"] == DESCRIPTION_ID)]
        left, top = tree["rect"][:2]
        # The program's description last, for the screenshot.
        for row in (1, 0):
            self.wine.run(self.wine.xdotool, "mousemove", str(left + 40),
                          str(top + 2 + row * tree["rows"] + tree["rows"] // 2))

            def described():
                shown = self.wine.page(self.wizard) or page
                text = next((window["text"] for window in shown
                             if window["id"] == DESCRIPTION_ID), "")
                if text and text not in descriptions:
                    descriptions.append(text)
                    return None
                return f"the description says {text!r}"

            until_shown(f"in {self.locale}, the component in row {row + 1} under the mouse",
                        described)
        until_shown(f"in {self.locale}, the header's picture",
                    lambda: self.shows_picture(page, "header"))
        print(f"ok   {self.locale}: the component list without a horizontal scroll bar, a "
              f"description for each component ({descriptions[1:]}), the build's header "
              f"picture ({self.off['header']:.1f} of 255 off)")


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--setup", "--exe", "--refusing-uninstaller", "--child-windows",
                   "--welcome-picture", "--header-picture", "--wine", "--xvfb", "--xdotool",
                   "--xclip", "--tesseract", "--localedef", "--version"):
        arguments.add_argument(option, required=True)
    arguments.add_argument("--import", dest="importer", required=True)
    arguments.add_argument("--screenshots")
    given = arguments.parse_args()
    pictures = {"welcome": screen_picture.read_bitmap(given.welcome_picture),
                "header": screen_picture.read_bitmap(given.header_picture)}
    folder = tempfile.mkdtemp(prefix="quandrelle-setup-")
    wine = Prefix(given, copy_of_tests_prefix(given.wine, os.path.join(folder, "prefix")))
    program = None
    try:
        wine.make_locales(folder)
        local_app_data = wine.variable("LOCALAPPDATA")
        default_dir = local_app_data + r"\Programs\quandrelle"
        install_dir = default_dir
        shortcut = wine.unix_path(wine.variable("APPDATA") +
                                  rf"\Microsoft\Windows\Start Menu\Programs\{TITLE}.lnk")
        desktop_link = wine.unix_path(wine.variable("USERPROFILE") + rf"\Desktop\{TITLE}.lnk")
        installed = wine.unix_path(install_dir)
        files = ("quandrelle.exe", "uninstall.exe", "LICENSE.txt", "README.txt",
                 f"quandrelle-{given.version}-source.zip", "licences/qt/LGPL-3.0-only.txt",
                 "licences/toolchain/gcc-runtime.txt")

        def check_installed(after, desktop):
            for name in files:
                if not os.path.isfile(os.path.join(installed, name)):
                    fail(f"after {after}, {name} is missing from {installed}")
            if not os.path.isfile(shortcut):
                fail(f"after {after}, the Start-menu shortcut is missing")
            if os.path.isfile(desktop_link) != desktop:
                fail(f"after {after}, the desktop shortcut is {'missing' if desktop else 'there'}")
            entry = wine.entries()
            expected = {"DisplayName": TITLE, "DisplayVersion": given.version,
                        "InstallLocation": install_dir,
                        "UninstallString": f'"{install_dir}\\uninstall.exe"',
                        "QuietUninstallString": f'"{install_dir}\\uninstall.exe" /S'}
            if entry is None or any(entry.get(k) != v for k, v in expected.items()):
                fail(f"after {after}, the Settings → Apps entry reads {entry}")
            for value in ("Publisher", "DisplayIcon", "EstimatedSize"):
                if not entry.get(value):
                    fail(f"after {after}, the entry has no {value}: {entry}")
            if len(wine.uninstall_keys()) != 1:
                fail(f"after {after}, entries: {wine.uninstall_keys()}")
            return entry

        def setup(*options):
            status = wine.status(given.setup, "/S", *options).returncode
            wine.wait()
            return status

        def state():
            """Everything the Setup makes, each file with its bytes and its
            time: the same before and after a Setup that changed nothing."""
            made = {}
            for top, _, names in os.walk(installed):
                for name in names:
                    path = os.path.join(top, name)
                    with open(path, "rb") as content:
                        made[path] = (os.stat(path).st_mtime_ns,
                                      hashlib.sha256(content.read()).hexdigest())
            for link in (shortcut, desktop_link):
                made[link] = os.stat(link).st_mtime_ns if os.path.exists(link) else None
            return made, wine.entries()

        def with_pages(locale, meanwhile=lambda: None):
            """The Setup as a person runs it where Windows speaks the language
            of `locale`: `meanwhile` once its first page shows, then Enter on
            each page, once it shows and has been looked at (PageLook), until
            a message box shows, then the box's Cancel. Returns the Setup's
            status."""
            run = subprocess.Popen([given.wine, given.setup], env=wine.in_locale(locale),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wizard = wine.run(wine.xdotool, "search", "--sync", "--onlyvisible", "--name",
                              f"^{SETUP_TITLE}$", timeout=60).split()[0]
            meanwhile()
            look = PageLook(wine, wizard, locale, pictures)
            for _ in range(20):
                # The next page, once its windows are there, or a message box.
                deadline = time.monotonic() + 20
                while True:
                    boxes = [window for window in wine.shown(SETUP_TITLE) if window != wizard]
                    if boxes or run.poll() is not None:
                        break
                    page = wine.page(wizard)
                    if page and page_kind(page) not in (None, *look.seen[-1:]):
                        break
                    if time.monotonic() > deadline:
                        fail(f"the Setup stayed on its page after Enter: {look.seen}")
                    time.sleep(0.3)
                if boxes:
                    break
                if run.poll() is not None:
                    fail(f"the Setup with its pages ended with status {run.returncode} "
                         "and no message box")
                look.look_at(page)
                wine.bring_forward(wizard)
                wine.keys("Return")
            else:
                fail("the Setup with its pages showed no message box")
            if look.seen[:3] != ["welcome", "licence", "components"]:
                fail(f"in {locale}, the Setup showed the pages {look.seen}")
            wine.bring_forward(boxes[0])
            wine.keys("Escape")
            return run.wait(timeout=60)

        # The program started while the pages are open, before a first
        # install (the exe from the zip, say): the Setup looks again right
        # before it changes anything, and installs nothing.
        def start_program():
            nonlocal program
            program = subprocess.Popen([given.wine, given.exe], env=wine.environment,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wine.find_window(TITLE)

        status = with_pages("de_DE.UTF-8", start_program)
        made = [path for path in (installed, shortcut) if os.path.exists(path)]
        if status != 2 or made or wine.entries() is not None:
            fail(f"the Setup with the program started while its pages were open ended with "
                 f"status {status}, having made {made} and the entry {wine.entries()}")
        wine.end_program(program)
        program = None
        print("ok   the program started while the pages are open: the Setup stops at a "
              "message box, ends with status 2 and installs nothing")

        for attempt, options in (("the install with a desktop shortcut", ["/DESKTOP=1"]),
                                 ("an upgrade over it", [])):
            if setup(*options) != 0:
                fail(f"{attempt} failed")
            entry = check_installed(attempt, desktop=True)
            print(f"ok   {attempt}: files, both shortcuts and one entry "
                  f"({entry['EstimatedSize']} KiB)")

        # A search on the command line, which may run for hours, holds the
        # same mark as the window, from its start. This one lists the primes
        # to 10^9, far more lines than a pipe holds: once it has said that it
        # started, it waits, unread, for as long as the test needs.
        before = state()
        program = subprocess.Popen([given.wine, os.path.join(installed, "quandrelle.exe"),
                                    "--search", "0", "1", "--to", "1000000000"],
                                   env=wine.environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        if program.stdout.read(len(b"\nSuche gestartet\n")) != b"\nSuche gestartet\n":
            fail("the search on the command line did not start")
        status = wine.status(given.setup, "/S").returncode
        if status != 2 or state() != before:
            fail(f"a silent Setup during a search on the command line ended with status "
                 f"{status}, the installation {'the same' if state() == before else 'changed'}")
        wine.end_program(program)
        program.stdout.close()
        program = None
        print("ok   during a search on the command line, a silent Setup ends with status 2 "
              "and changes nothing")

        # An installed version whose uninstaller refuses: the Setup stops and
        # changes nothing, silent or with its pages.
        uninstaller = os.path.join(installed, "uninstall.exe")
        with open(uninstaller, "rb") as made:
            own_uninstaller = made.read()
        shutil.copyfile(given.refusing_uninstaller, uninstaller)
        before = state()
        for way, run in (("a silent Setup", lambda: wine.status(given.setup, "/S").returncode),
                         ("the Setup with its pages", lambda: with_pages("en_US.UTF-8"))):
            status = run()
            if status != 2 or state() != before:
                fail(f"{way} over an uninstaller that refuses ended with status {status}, "
                     f"the installation {'the same' if state() == before else 'changed'}")
        with open(uninstaller, "wb") as made:
            made.write(own_uninstaller)
        print("ok   when the installed version's uninstaller refuses, a silent Setup and "
              "the Setup with its pages end with status 2 and change nothing")

        # The installed program, as the shortcut starts it: while it runs,
        # neither a Setup nor the uninstaller changes anything.
        program = subprocess.Popen([given.wine, os.path.join(installed, "quandrelle.exe")],
                                   env=wine.environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wine.find_window(TITLE)
        status = wine.status(given.setup, "/S").returncode
        if status == 0:
            fail("a silent Setup over the running program ended with status 0")
        check_installed("a silent Setup while the program runs", desktop=True)
        quiet_uninstall = [part.strip('"') for part in
                           shlex.split(wine.entries()["QuietUninstallString"], posix=False)]
        # NSIS's uninstaller hands over to a copy of itself and returns at
        # once; told where it lies (_?=), it runs itself and returns its status.
        status = wine.status(*quiet_uninstall, f"_?={install_dir}").returncode
        if status == 0:
            fail("the quiet uninstall of the running program ended with status 0")
        check_installed("the quiet uninstall while the program runs", desktop=True)
        print(f"ok   while the program runs, a silent Setup and the quiet uninstall end "
              f"with status {status} and change nothing")
        wine.click(94, 40)  # the light bulb, for the 44 in its box
        shown = ""
        for _ in range(30):
            shown = wine.copy_after(lambda: (wine.click(350, 300),
                                                     wine.keys("ctrl+a", "ctrl+c")))
            if shown == REPORT_FOR_44:
                break
        if shown != REPORT_FOR_44:
            fail(f"the installed program reported {shown!r}")
        print("ok   the installed program starts and reports on 44")
        wine.keys("ctrl+q")
        program.wait(timeout=30)
        program = None
        wine.wait()

        # Without the desktop shortcut; then a link of the same name that the
        # user made is theirs, through an upgrade and the uninstall.
        if setup("/DESKTOP=0") != 0:
            fail("the install without a desktop shortcut failed")
        check_installed("the install without a desktop shortcut", desktop=False)
        with open(desktop_link, "wb") as link:
            link.write(b"the user's own link")
        if setup() != 0:
            fail("the upgrade with the user's link failed")
        check_installed("an upgrade with the user's link on the desktop", desktop=True)

        # An upgrade into another folder: the installed version leaves from
        # where its entry says, so that no uninstaller of it is left behind.
        install_dir = local_app_data + r"\Quandrelle-anderswo"
        installed = wine.unix_path(install_dir)
        if setup(f"/D={install_dir}") != 0:
            fail("the upgrade into another folder failed")
        check_installed("an upgrade into another folder", desktop=True)
        if os.path.exists(wine.unix_path(default_dir)):
            fail(f"after an upgrade into another folder, {default_dir} is left: "
                 f"{sorted(os.listdir(wine.unix_path(default_dir)))}")
        print("ok   an upgrade into another folder removes the installed version first")

        quiet_uninstall = [part.strip('"') for part in
                           shlex.split(wine.entries()["QuietUninstallString"], posix=False)]
        status = wine.status(*quiet_uninstall).returncode
        wine.wait()
        if os.path.exists(installed):
            left = [os.path.join(top, name) for top, _, names in os.walk(installed)
                    for name in names]
            fail(f"the uninstaller (status {status}) left {installed}: {left}")
        if os.path.exists(shortcut):
            fail("the uninstaller left the Start-menu shortcut")
        if wine.entries() is not None:
            fail("the uninstaller left the Settings → Apps entry")
        with open(desktop_link, "rb") as link:
            if link.read() != b"the user's own link":
                fail("the Setup replaced the link the user made")
        print("ok   the quiet uninstall removes files, folder, shortcut and entry, and "
              "leaves the user's own link on the desktop")
    finally:
        if program is not None:
            program.kill()
        wine.end_all()
        wine.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("PASS")


main()
