#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quandrelle.exe under Wine on an X server (Xvfb), driven by X input events
(xdotool) as a person would drive it, its output read back through the
clipboard (Ctrl+A, Ctrl+C; Wine hands the clipboard to X) and compared with
an oracle of this file's own: trial division for the reports, a sieve for
the primes.

From a console, --version. At 100 %: the report for 44 and for a nine-digit number, the default search,
k1 and k2 stepped, the limit raised to 10^7, the primes listed and aborted
with STOP, and the exit button (exit status 0). At 150 %: the window at one
and a half times its size, and Ctrl+Q (exit status 0).

    wine_window_test.py --exe quandrelle.exe --wine run_under_wine.sh
        --xvfb Xvfb --xdotool xdotool --xclip xclip [--screenshots <folder>]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from x_session import XSession, fail  # noqa: E402

TITLE = "Spezielle Quandrelle"

# The designed rectangles (left, top, width, height) in twips, 15 to a pixel
# at 100 %.
DESIGN = {
    "Command1": (120, 120, 2595, 975),
    "Command6": (3000, 120, 615, 975),
    "Command3": (3660, 120, 1935, 975),
    "Command4_0": (6480, 360, 375, 255),
    "Command4_1": (6480, 600, 375, 255),
    "txtK1": (6840, 360, 495, 495),
    "txtK2": (7920, 360, 2235, 495),
    "Command5_0": (10140, 360, 375, 255),
    "Command5_1": (10140, 600, 375, 255),
    "Text1": (120, 1140, 2595, 495),
    "txtGrenze": (3000, 1140, 2415, 495),
    "VScroll1": (5400, 1140, 195, 495),
    "Command2": (5760, 1140, 555, 495),
    "Command7": (9960, 1140, 555, 495),
    "txtAusgabe": (120, 1800, 10395, 5535),
}


# The oracle.

def prime_powers(n):
    powers = []
    p = 2
    while p * p <= n:
        k = 0
        while n % p == 0:
            n //= p
            k += 1
        if k:
            powers.append((p, k))
        p += 1
    if n > 1:
        powers.append((n, 1))
    return powers


def signed(x):
    return f" {x}" if x >= 0 else f"{x}"


def power_list(n):
    return "".join(f" {p} ' {k} , " for p, k in prime_powers(n))


def sigma(n):
    total = 1
    for p, k in prime_powers(n):
        total *= (p ** (k + 1) - 1) // (p - 1)
    return total


def report(n):
    s = sigma(n) - n
    return (f"\n n ={signed(n)}\n Primzahlpotenzen{power_list(n)}\n S(n)= {signed(s)}\n"
            f" Differenz S(n)-n:  {signed(s - n)}\n\n")


def hit(n):
    return f"{signed(n)}  Primfaktoren:{power_list(n)}\n"


def primes_below(limit):
    composite = bytearray(limit)
    found = []
    for n in range(2, limit):
        if not composite[n]:
            found.append(n)
            composite[n * n::n] = b"\x01" * len(range(n * n, limit, n))
    return found


# The window.

class WineWindow(XSession):
    """quandrelle.exe under Wine at a scale of the Windows desktop, on an X
    server of its own."""

    def __init__(self, given, scale):
        super().__init__(given.xvfb, given.xdotool, given.xclip)
        self.given = given
        self.scale = scale
        self.wine_registry(round(96 * scale))
        self.program = subprocess.Popen([given.wine, given.exe], env=self.environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.size = self.find_window(TITLE)

    def wine_registry(self, logical_dpi):
        subprocess.run([self.given.wine, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                        "LogPixels", "/t", "REG_DWORD", "/d", str(logical_dpi), "/f"],
                       env=self.environment, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def click_on(self, control, x=0.5, y=0.5):
        left, top, width, height = DESIGN[control]
        pixels = self.scale / 15
        self.click(round((left + x * width) * pixels), round((top + y * height) * pixels))

    def copy_of(self, control):
        """The whole text of a box, as Ctrl+A, Ctrl+C in it give it."""
        def select_and_copy():
            self.click_on(control, 0.5, 0.2)
            self.keys("ctrl+a", "ctrl+c")
        return self.copy_after(select_and_copy)

    def expect(self, control, expected, what):
        deadline = time.monotonic() + 30
        while True:
            text = self.copy_of(control)
            if text == expected:
                print(f"ok   {what}")
                return text
            if time.monotonic() > deadline:
                fail(f"{what}: {control} holds {text[-400:]!r}, expected {expected[-400:]!r}")
            time.sleep(0.5)

    def screenshot(self, name):
        if self.given.screenshots:
            os.makedirs(self.given.screenshots, exist_ok=True)
            path = os.path.join(self.given.screenshots, name)
            subprocess.run(["import", "-window", self.window, path], env=self.environment,
                           check=True)
            print(f"     screenshot {path}")

    def ended(self, how):
        try:
            status = self.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail(f"{how} did not end the program")
        if status != 0:
            fail(f"{how} ended the program with status {status}")
        print(f"ok   {how} ends the program with status 0")

    def close(self):
        if self.program.poll() is None:
            self.program.kill()
        self.wine_registry(96)
        super().close()


def at_100_percent(given):
    window = WineWindow(given, 1.0)
    try:
        if window.size != (717, 541):
            fail(f"the window's client area is {window.size}, not 717 × 541")
        window.click_on("Command1")
        output = window.expect("txtAusgabe", report(44), "the report for 44")
        window.click_on("Text1")
        window.keys("ctrl+a")
        window.type("735134400")
        window.click_on("Command1")
        window.expect("txtAusgabe", output + report(735134400), "the report for 735134400")
        window.screenshot("reports-100.png")

        window.click_on("Command2")
        window.click_on("Command3")
        window.expect("txtAusgabe",
                      "\nSuche gestartet\n" + "".join(hit(2 ** k) for k in range(1, 7)) +
                      "\nSuche beendet\n", "the default search: the powers of two to 100")

        window.click_on("Command4_1")
        window.click_on("Command5_0")
        window.click_on("Command5_0")
        window.expect("txtK1", " 0", "k1 stepped down to 0")
        window.expect("txtK2", " 1", "k2 stepped up to 1")
        for _ in range(6):
            window.click_on("VScroll1", 0.5, 0.1)
        window.expect("txtGrenze", "10000000", "the limit raised to 10^7")

        window.click_on("Command2")
        window.click_on("Command3")
        window.click_on("Command6")
        deadline = time.monotonic() + 60
        while True:
            text = window.copy_of("txtAusgabe")
            marker = "\nSuche abgebrochen bei "
            if marker in text or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        if marker not in text:
            fail(f"STOP did not abort the listing: {text[-300:]!r}")
        at = int(text[text.rindex(marker) + len(marker):])
        expected = ("\nSuche gestartet\n" + "".join(hit(p) for p in primes_below(at)) +
                    marker + f"{at}\n")
        if text != expected:
            differs = next(i for i, (a, b) in enumerate(zip(text + "\0", expected + "\0")) if a != b)
            fail(f"the aborted listing of the primes is not the primes below {at}: at "
                 f"{differs} it reads {text[max(0, differs - 80):differs + 80]!r}, expected "
                 f"{expected[max(0, differs - 80):differs + 80]!r}")
        print(f"ok   the primes to 10^7, aborted by STOP at {at}: every prime below it listed")
        window.screenshot("aborted-100.png")

        window.click_on("Command7")
        window.ended("the exit button")
    finally:
        window.close()


def at_150_percent(given):
    window = WineWindow(given, 1.5)
    try:
        expected = (round(717 * 1.5), round(541 * 1.5))
        if any(abs(a - b) > 2 for a, b in zip(window.size, expected)):
            fail(f"at 150 % the window's client area is {window.size}, not about {expected}")
        print(f"ok   at 150 % the window is {window.size[0]} × {window.size[1]}")
        window.click_on("Command1")
        window.expect("txtAusgabe", report(44), "the report for 44 at 150 %")
        window.screenshot("report-150.png")
        window.keys("ctrl+q")
        window.ended("Ctrl+Q")
    finally:
        window.close()


def search_into_a_file(given):
    """--output on Windows as on Linux: the file holds the search's lines, a
    run stopped part-way goes on to the same file, a finished one is left
    alone, another search refused."""
    search = ["--search", "0", "1", "--from", "1000000", "--to", "9000000"]
    expected = subprocess.run([given.wine, given.exe, *search], capture_output=True,
                              timeout=120).stdout
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "primes.txt")

        def into_file(words):
            return subprocess.run([given.wine, given.exe, *words, "--output", "primes.txt"],
                                  capture_output=True, timeout=120, cwd=folder)

        def contents(suffix=""):
            with open(path + suffix, "rb") as data:
                return data.read()

        first = into_file(search)
        if first.returncode != 0 or contents() != expected:
            fail(f"--output: status {first.returncode}, the file differs from the pipe's lines")
        journal = contents(".journal").split(b"\n")
        if len(journal) < 5 or not journal[2].startswith(b"part 1000000 "):
            fail(f"--output: the journal begins {journal[:3]}")
        # As a run stopped after its first part leaves them: the journal up
        # to that part, the file with more behind it.
        with open(path + ".journal", "wb") as cut:
            cut.write(b"\n".join(journal[:3]) + b"\n")
        with open(path, "ab") as more:
            more.write(b" 123  Primfaktoren: halb")
        again = into_file(search)
        if again.returncode != 0 or contents() != expected:
            fail(f"--output going on: status {again.returncode}, the file differs")
        finished = into_file(search)
        other = into_file(["--search", "0", "2", "--from", "1000000", "--to", "9000000"])
        if finished.returncode != 0 or b"ganze Suche schon" not in finished.stderr or \
                other.returncode != 2 or contents() != expected:
            fail(f"--output finished {finished.returncode}, another search {other.returncode}")
    print("ok   --output: the search's lines in a file, gone on with after a stop, a finished "
          "one left alone, another refused with 2")


def main():
    arguments = argparse.ArgumentParser()
    for option in ("--exe", "--wine", "--xvfb", "--xdotool", "--xclip"):
        arguments.add_argument(option, required=True)
    arguments.add_argument("--screenshots")
    given = arguments.parse_args()
    if given.screenshots and not shutil.which("import"):
        fail("screenshots need ImageMagick's import")
    # From a console the program answers --version there, with no window.
    version = subprocess.run([given.wine, given.exe, "--version"], capture_output=True,
                             text=True, timeout=60)
    if version.returncode != 0 or not version.stdout.startswith("quandrelle "):
        fail(f"--version said {version.stdout!r} with status {version.returncode}")
    print(f"ok   --version in a console: {version.stdout.splitlines()[0]!r}")
    # The report and the search into a pipe, with LF line ends as on Linux;
    # a wrong value gets status 2.
    answers = [
        (["--report", "18446744073709551615"],
         "\n n = 18446744073709551615\n Primzahlpotenzen 3 ' 1 ,  5 ' 1 ,  17 ' 1 ,  257 ' 1 , "
         " 641 ' 1 ,  65537 ' 1 ,  6700417 ' 1 , \n S(n)=  12975236915480337153\n"
         " Differenz S(n)-n:  -5471507158229214462\n\n", 0),
        (["--search", "3", "0", "--from", "30000", "--to", "40000"],
         "\nSuche gestartet\n 30240  Primfaktoren: 2 ' 5 ,  3 ' 3 ,  5 ' 1 ,  7 ' 1 , \n"
         " 32760  Primfaktoren: 2 ' 3 ,  3 ' 2 ,  5 ' 1 ,  7 ' 1 ,  13 ' 1 , \n"
         "\nSuche beendet\n", 0),
        (["--search", "-1", "0", "--to", "5"], "", 2),
        # Ranges, "*" as it is (no wildcard of the C runtime's), and counts.
        (["--search", "*", "0", "--to", "1e5", "--format", "tsv"],
         "n\tk1\tk2\tsigma\tfactors\n6\t1\t0\t12\t2*3\n28\t1\t0\t56\t2^2*7\n"
         "120\t2\t0\t360\t2^3*3*5\n496\t1\t0\t992\t2^4*31\n672\t2\t0\t2016\t2^5*3*7\n"
         "8128\t1\t0\t16256\t2^6*127\n30240\t3\t0\t120960\t2^5*3^3*5*7\n"
         "32760\t3\t0\t131040\t2^3*3^2*5*7*13\n", 0),
        (["--search", "1..5", "0", "--to", "1e5", "--count"], "1\t0\t4\n2\t0\t2\n3\t0\t2\n8\n", 0),
        (["--search", "1", "-1..1", "--to", "10", "--format", "numbers"], "2\n4\n6\n8\n", 0),
    ]
    for words, expected, status in answers:
        answer = subprocess.run([given.wine, given.exe, *words], capture_output=True, timeout=60)
        if answer.returncode != status or answer.stdout.decode() != expected:
            fail(f"{' '.join(words)}: status {answer.returncode}, {answer.stdout!r}")
    print("ok   --report and --search into a pipe, also with ranges and '*', a wrong value "
          "refused with 2")
    # Help and refusals in English where the environment's locale asks for
    # English, as on Linux; German without one.
    unset = {name: value for name, value in os.environ.items()
             if name not in ("LC_ALL", "LC_MESSAGES", "LANG")}
    for environment, help_starts, refusal in [
            ({**unset, "LANG": "en_US.UTF-8"}, "Usage: quandrelle [",
             "quandrelle: K1 must be a whole number from 0 to "),
            (unset, "Aufruf: quandrelle [", "quandrelle: K1 muss eine ganze Zahl von 0 bis ")]:
        helped = subprocess.run([given.wine, given.exe, "--help"], capture_output=True,
                                env=environment, timeout=60)
        refused = subprocess.run([given.wine, given.exe, "--search", "-1", "0", "--to", "5"],
                                 capture_output=True, env=environment, timeout=60)
        if (helped.returncode != 0 or not helped.stdout.decode().startswith(help_starts) or
                refused.returncode != 2 or refusal not in refused.stderr.decode()):
            fail(f"LANG={environment.get('LANG')}: --help {helped.returncode} "
                 f"{helped.stdout[:40]!r}, a refusal {refused.returncode} {refused.stderr!r}")
    print("ok   --help and a refusal in English with LANG=en_US.UTF-8, in German without")
    search_into_a_file(given)
    at_100_percent(given)
    at_150_percent(given)
    print("PASS")


main()
