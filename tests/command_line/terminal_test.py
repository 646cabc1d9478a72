#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line as a shell runs it, where it can go wrong: on a terminal
that is standard output and standard error at once, read back as the
terminal shows it; under Ctrl+C, SIGTERM and SIGHUP; into a pipe whose reader
goes away or stops reading; onto a full disk and a closed standard output.

  terminal_test.py --program quandrelle
"""

import argparse
import errno
import itertools
import fcntl
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "", "LC_ALL": "C"}
# What the program's German messages call the errors that these tests cause.
GERMAN_ERRORS = {errno.ENOSPC: "Kein Platz mehr auf dem Gerät",
                 errno.EBADF: "Ungültiger Dateideskriptor"}

# σ(n) = 3n + 3·523776 holds for n = 523776·p, p a prime that does not
# divide 523776 (a 3-perfect number): a hit every few million numbers.
SPARSE = ["2", str(3 * 523776)]
FIRST = 10**12


def fail(message):
    sys.exit(message)


def render(data):
    """The screen a terminal shows after `data`: rows of text. It knows
    carriage return, line feed and erase to the end of the line; anything
    else that moves the cursor fails the test."""
    rows = [[]]
    row = column = 0
    text = data.decode()
    i = 0
    while i < len(text):
        char = text[i]
        if char == "\r":
            column = 0
        elif char == "\n":
            row += 1
            if row == len(rows):
                rows.append([])
        elif char == "\x1b":
            erase = re.match(r"\x1b\[0?K", text[i:])
            if not erase:
                fail(f"an escape sequence the test does not know: {text[i:i + 10]!r}")
            del rows[row][column:]
            i += len(erase.group(0))
            continue
        elif ord(char) < 32:
            fail(f"a control character on the terminal: {char!r}")
        else:
            line = rows[row]
            line.extend(" " * (column - len(line)))
            if column < len(line):
                line[column] = char
            else:
                line.append(char)
            column += 1
        i += 1
    return "\n".join("".join(row) for row in rows)


def on_terminal(program, arguments, interrupt_when=None, one_core=True):
    """Runs the program with a new terminal as its standard output and error;
    returns everything the terminal received, and the exit status. Where
    interrupt_when(received) says so, it types Ctrl+C."""
    pid, main = pty.fork()
    if pid == 0:
        if one_core:
            os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
        os.execve(program, [program, *arguments], ENVIRONMENT)
    received = b""
    interrupted = False
    deadline = time.monotonic() + 200
    while time.monotonic() < deadline:
        if select.select([main], [], [], 0.1)[0]:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the program ended and the terminal closed
                break
            if not chunk:
                break
            received += chunk
        if interrupt_when and not interrupted and interrupt_when(received):
            os.write(main, b"\x03")
            interrupted = True
    else:
        os.kill(pid, signal.SIGKILL)
        fail(f"{' '.join(arguments)} on a terminal did not end: {received[-300:]!r}")
    _, status = os.waitpid(pid, 0)
    os.close(main)
    return received, os.waitstatus_to_exitcode(status)


def piped(program, arguments):
    done = subprocess.run([program, *arguments], capture_output=True, env=ENVIRONMENT,
                          check=False)
    if done.returncode != 0 or done.stderr:
        fail(f"{' '.join(arguments)}: {done.returncode} {done.stderr!r}")
    return done.stdout.decode()


def progress_then_hit(received):
    """Whether a hit reached the terminal after a progress line."""
    shown = received.find(b"%")
    return shown >= 0 and b"Primfaktoren" in received[shown:]


def check_screen_of_a_search(program):
    arguments = ["--search", *SPARSE, "--from", str(FIRST), "--to", str(FIRST + 3 * 10**8)]
    received, status = on_terminal(program, arguments)
    if status != 0:
        fail(f"on a terminal: status {status}")
    if not progress_then_hit(received):
        fail(f"no hit came after the progress line: {received[:400]!r}")
    # The time left comes only once the speed means something.
    first = re.search(rb"\r(?:\x1b\[K)?([^\r\n\x1b]*%[^\r\n\x1b]*)", received).group(1).decode()
    if "noch" in first:
        fail(f"the first progress line already tells the time left: {first!r}")
    expected = piped(program, arguments)
    screen = render(received)
    if screen != expected:
        fail(f"the terminal shows\n{screen!r}\nnot the lines alone:\n{expected!r}")
    hits = screen.count("Primfaktoren")
    print(f"on a terminal: {hits} hits between progress lines, the screen shows the lines "
          f"alone; first progress line {first!r}")


def check_ctrl_c_on_a_terminal(program):
    arguments = ["--search", *SPARSE, "--from", str(FIRST), "--to", str(FIRST + 10**11)]
    received, status = on_terminal(program, arguments, interrupt_when=progress_then_hit)
    if status != 130:
        fail(f"Ctrl+C on a terminal: status {status}")
    # The terminal echoes "^C" where its output stands when the key comes.
    # Where that is the progress line, the program must erase it; where a
    # write was still going (a slow reader, a busy machine), the echo stands
    # inside the program's text, and no program can take it back: the test
    # leaves out only that one.
    received = re.sub(rb"\^C(?!\r\x1b\[K|$)", b"", received)
    screen = render(received)
    stopped = re.search(r"\n\nSuche abgebrochen bei (\d+)\n$", screen)
    if not stopped:
        fail(f"Ctrl+C on a terminal left\n{screen[-300:]!r}")
    before = piped(program, ["--search", *SPARSE, "--from", str(FIRST), "--to",
                             str(int(stopped.group(1)) - 1)])
    expected = before.removesuffix("\nSuche beendet\n") + f"\nSuche abgebrochen bei {stopped.group(1)}\n"
    if screen != expected:
        shown_lines, expected_lines = screen.split("\n"), expected.split("\n")
        first = next((i for i, (a, b) in enumerate(zip(shown_lines, expected_lines)) if a != b),
                     min(len(shown_lines), len(expected_lines)))
        fail(f"after Ctrl+C the terminal shows, from line {first} of {len(shown_lines)}:\n"
             f"{shown_lines[first:first + 3]!r}\nnot the lines alone ({len(expected_lines)}):\n"
             f"{expected_lines[first:first + 3]!r}\nreceived, its end: {received[-600:]!r}")
    print(f"Ctrl+C on a terminal: status 130, the screen shows the "
          f"{screen.count('Primfaktoren')} hits and the abort line alone")


def check_signals(program, folder):
    for name, number, expected_status in [("SIGTERM", signal.SIGTERM, 143),
                                          ("SIGHUP", signal.SIGHUP, 129),
                                          ("SIGINT", signal.SIGINT, 130)]:
        path = os.path.join(folder, f"{name}.txt")
        with open(path, "w") as out:
            process = subprocess.Popen([program, "--search", "0", "1", "--from", str(FIRST),
                                        "--to", str(FIRST + 10**11)],
                                       stdout=out, stderr=subprocess.PIPE, env=ENVIRONMENT)
            # Once hits have reached the file.
            deadline = time.monotonic() + 60
            while os.path.getsize(path) < 1000 and time.monotonic() < deadline:
                time.sleep(0.05)
            process.send_signal(number)
            status = process.wait(timeout=60)
        errors = process.stderr.read()
        lines = open(path).read().split("\n")
        if status != expected_status or errors or not re.fullmatch(
                r"Suche abgebrochen bei \d+", lines[-2]) or lines[-3] != "":
            fail(f"{name}: status {status}, {errors!r}, ends {lines[-3:]}")
    print("SIGTERM, SIGHUP, SIGINT: the abort line, status 143, 129, 130")


def check_write_failures(program):
    full = os.open("/dev/full", os.O_WRONLY)
    ten_billion = ["--search", "0", "1", "--to", "10000000000"]
    cases = [
        (["--report", "12"], full, errno.ENOSPC),
        (["--help"], full, errno.ENOSPC),
        (["--version"], full, errno.ENOSPC),
        (ten_billion, full, errno.ENOSPC),
        (["--report", "12"], None, errno.EBADF),
        (["--search", "1", "0", "--to", "10000"], None, errno.EBADF),
    ]
    # The system's words for the error in the language of the line: German
    # (the C library here has none but English), or the C library's English.
    languages = [
        (ENVIRONMENT, lambda number: "quandrelle: kann die Ausgabe nicht schreiben: "
                                     f"{GERMAN_ERRORS[number]}\n"),
        ({**ENVIRONMENT, "LC_ALL": "en_US.UTF-8"},
         lambda number: f"quandrelle: cannot write the output: {os.strerror(number)}\n"),
    ]
    for (arguments, out, number), (environment, line) in itertools.product(cases, languages):
        start = time.monotonic()
        # None: standard output closed, as `>&-` leaves it.
        done = subprocess.run(
            [program, *arguments], stdout=out if out is not None else subprocess.DEVNULL,
            stderr=subprocess.PIPE, env=environment, timeout=60, check=False,
            preexec_fn=None if out is not None else lambda: os.close(1))
        took = time.monotonic() - start
        said = line(number)
        if done.returncode != 1 or done.stderr.decode() != said:
            fail(f"{' '.join(arguments)} {'> /dev/full' if out else '>&-'}: status "
                 f"{done.returncode}, said {done.stderr!r}, not {said!r}")
        if arguments == ten_billion and environment is ENVIRONMENT:
            print(f"the primes to 10^10 onto a full disk: ended after {took:.2f} s")
    os.close(full)
    print(f"{len(cases)} failed writes: each named in one line, status 1, in German and in "
          "English")


def check_reader_goes_away(program):
    # Nothing to write for hours: 3-perfect numbers past 2·10^11.
    process = subprocess.Popen([program, "--search", "2", "0", "--from", "200000000000", "--to",
                                "100000000000000"], stdout=subprocess.PIPE, env=ENVIRONMENT)
    first = process.stdout.read(len("\nSuche gestartet\n"))
    process.stdout.close()
    start = time.monotonic()
    try:
        status = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("a search whose reader went away was still running after 30 s")
    if first != b"\nSuche gestartet\n" or status != -signal.SIGPIPE:
        fail(f"reader gone: {first!r}, status {status}")
    print(f"a reader that went away, with no hit due: ended by SIGPIPE after "
          f"{time.monotonic() - start:.2f} s")


def check_ctrl_c_while_nobody_reads(program):
    reading, writing = os.pipe()
    process = subprocess.Popen([program, "--search", "0", "1", "--to", "1000000000"],
                               stdout=writing, env=ENVIRONMENT)
    os.close(writing)
    # Until the pipe is full: what it holds stays the same for half a second.
    held, same = -1, 0
    while same < 5:
        time.sleep(0.1)
        now = fcntl.ioctl(reading, termios.FIONREAD, b"\0\0\0\0")
        same = same + 1 if now == held else 0
        held = now
    process.send_signal(signal.SIGINT)
    try:
        status = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("Ctrl+C did not end a search whose pipe nobody reads")
    os.close(reading)
    if status != 130:
        fail(f"Ctrl+C with a full pipe: status {status}")
    print("Ctrl+C while nobody reads the pipe: status 130")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    check_screen_of_a_search(args.program)
    check_ctrl_c_on_a_terminal(args.program)
    with tempfile.TemporaryDirectory() as folder:
        check_signals(args.program, folder)
    check_write_failures(args.program)
    check_reader_goes_away(args.program)
    check_ctrl_c_while_nobody_reads(args.program)


if __name__ == "__main__":
    main()
