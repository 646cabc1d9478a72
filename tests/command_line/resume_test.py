#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A search into a file (--output), stopped every way a long run is stopped:
kill -9 at random moments, Ctrl+C, a disk that fills up. Each time the same
command goes on, and at the end the file is byte for byte what an
uninterrupted run writes, its primes those PARI/GP finds. A second run into
the same file while the first one runs, a file of another search, one without
its journal or one damaged is refused and left as it was; --check names the
part that was damaged.

  resume_test.py --program quandrelle --gp gp
"""

import argparse
import errno
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "", "LC_ALL": "C"}
ENGLISH = {**ENVIRONMENT, "LC_ALL": "en_US.UTF-8"}
FIRST = 10**10
LAST = FIRST + 4 * 10**6 - 1  # 16 parts
PART = 16 * 16384
SEARCH = ["--search", "0", "1", "--from", str(FIRST), "--to", str(LAST)]
# The same numbers under ranges of K1 and K2: the primes, and a few more.
RANGES = ["--search", "0..1", "-2..2", *SEARCH[3:]]


def fail(message):
    sys.exit(message)


def run(program, arguments, environment=None, **options):
    return subprocess.run([program, *arguments], capture_output=True, text=True,
                          env=environment or ENVIRONMENT, check=False, timeout=300, **options)


def digest(*paths):
    hashed = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as data:
            hashed.update(data.read())
    return hashed.hexdigest()


def uninterrupted(program, folder):
    """The lines on standard output, and the file and journal of a run into a
    file, which must hold the same lines; and how long the run took."""
    done = run(program, SEARCH)
    if done.returncode != 0 or done.stderr:
        fail(f"the search: {done.returncode} {done.stderr}")
    path = os.path.join(folder, "whole.txt")
    start = time.monotonic()
    into = run(program, [*SEARCH, "--output", path])
    took = time.monotonic() - start
    with open(path) as lines:
        written = lines.read()
    if into.returncode != 0 or into.stdout or into.stderr or written != done.stdout:
        fail(f"--output: {into.returncode} {into.stdout!r} {into.stderr!r}, the file "
             f"{'matches' if written == done.stdout else 'differs from'} standard output")
    with open(path + ".journal") as journal:
        parts = journal.read().split("\n")[2:-1]
    if len(parts) != 16 or not all(re.fullmatch(r"part \d+ \d+ \d+ [0-9a-f]{16} [0-9a-f]{16} \d+", part)
                                   for part in parts):
        fail(f"the journal's parts: {parts[:3]}")
    return done.stdout, path, took


def check_against_gp(gp, lines):
    primes = subprocess.run([gp, "-q", "-f"], input=f"forprime(p={FIRST},{LAST},print(p))\n",
                            capture_output=True, text=True, check=True).stdout.split()
    hits = re.findall(r"^ (\d+)  Primfaktoren", lines, re.M)
    if hits != primes:
        fail(f"{len(hits)} hits, PARI/GP finds {len(primes)} primes")
    print(f"the whole search: {len(hits)} primes, as PARI/GP finds them")


def check_kills(program, folder, whole, took):
    """kill -9 at random moments of up to three runs in a row, each going on
    from where the last one stopped, then a run that ends by itself; seed
    after seed, until more than twenty runs were killed. Every search ends
    with the uninterrupted run's file and journal."""
    kills = 0
    seeds = 0
    while kills < 24 and seeds < 40:
        seeds += 1
        rng = random.Random(seeds)
        path = os.path.join(folder, f"killed{seeds}.txt")
        for attempt in range(4):
            process = subprocess.Popen([program, *SEARCH, "--output", path],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       env=ENVIRONMENT)
            try:
                process.wait(timeout=rng.uniform(0, took) if attempt < 3 else 300)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                kills += 1
            # A kill in the middle of LeakSanitizer's check at the end of a
            # sanitizer build leaves its words, not the program's.
            errors = re.sub(rb"==\d+==Unable to get registers from thread \d+\.\n", b"",
                            process.stderr.read())
            if process.returncode == 0:
                break
            if process.returncode != -signal.SIGKILL or errors:
                fail(f"seed {seeds}: a run after {kills} kills ended {process.returncode}: "
                     f"{errors!r}")
        if digest(path, path + ".journal") != digest(whole, whole + ".journal"):
            fail(f"seed {seeds}: the file or journal differs from the uninterrupted run's")
    if kills < 20:
        fail(f"only {kills} runs were killed in {seeds} searches: the search is too quick")
    print(f"kill -9: {kills} runs killed across {seeds} seeds, each search went on to the "
          f"uninterrupted run's file and journal")


def check_ctrl_c(program, folder, reference):
    """Ctrl+C once the first part is in the journal (tried again where the
    search was quicker than that)."""
    path = os.path.join(folder, "interrupted.txt")
    for _ in range(10):
        for stale in (path, path + ".journal"):
            if os.path.exists(stale):
                os.remove(stale)
        process = subprocess.Popen([program, *SEARCH, "--output", path],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   env=ENVIRONMENT)
        while process.poll() is None and not (
                os.path.exists(path + ".journal") and
                open(path + ".journal").read().count("\n") > 2):
            time.sleep(0.002)
        process.send_signal(signal.SIGINT)
        status = process.wait(timeout=60)
        if status != 0:
            break
    with open(path) as lines:
        written = lines.read()
    stopped = re.search(r"\n\nSuche abgebrochen bei (\d+)\n$", written)
    if status != 130 or not stopped or (int(stopped.group(1)) - FIRST) % PART != 0:
        fail(f"Ctrl+C: status {status}, the file ends {written[-80:]!r}")
    before = written[:stopped.start() + 1]
    if not reference.startswith(before) or int(re.search(
            r"^ (\d+)  ", reference[len(before):], re.M).group(1)) < int(stopped.group(1)):
        fail("Ctrl+C: the lines before the abort line are not the search's")
    again = run(program, [*SEARCH, "--output", path])
    with open(path) as lines:
        if again.returncode != 0 or lines.read() != reference:
            fail(f"after Ctrl+C the search did not go on to the end: {again.returncode}")
    print(f"Ctrl+C: status 130, the abort line at the part from {stopped.group(1)}, and the "
          f"next run finished the file")


def check_refusals(program, folder, whole):
    cases = [
        ("another K2", ["--search", "0", "2", "--from", str(FIRST), "--to", str(LAST)], whole,
         2, "gehört zu einer anderen Suche"),
        ("another L", ["--search", "0", "1", "--from", str(FIRST), "--to", str(LAST + 1)], whole,
         2, "gehört zu einer anderen Suche"),
        ("finished", SEARCH, whole, 0, "enthält die ganze Suche schon"),
    ]
    stranger = os.path.join(folder, "notes.txt")
    with open(stranger, "w") as notes:
        notes.write("my notes\n")
    cases.append(("a file without a journal", SEARCH, stranger, 2, "kein Journal"))
    cut = os.path.join(folder, "cut.txt")
    for suffix in ("", ".journal"):
        with open(whole + suffix, "rb") as source, open(cut + suffix, "wb") as target:
            target.write(source.read())
    with open(cut, "r+b") as shortened:
        shortened.truncate(1000)
    cases.append(("a file shorter than its journal", SEARCH, cut, 2, "passt nicht"))
    for name, arguments, path, status, said in cases:
        paths = [path] + ([path + ".journal"] if os.path.exists(path + ".journal") else [])
        before = digest(*paths)
        done = run(program, [*arguments, "--output", path])
        if done.returncode != status or said not in done.stdout + done.stderr:
            fail(f"{name}: status {done.returncode}, said {done.stdout + done.stderr!r}")
        if digest(*paths) != before:
            fail(f"{name}: the files were changed")
    print(f"{len(cases)} files of other searches or cut short: refused or left alone, unchanged")


def copy_of(whole, folder, name):
    copy = os.path.join(folder, name)
    for suffix in ("", ".journal"):
        with open(whole + suffix, "rb") as source, open(copy + suffix, "wb") as target:
            target.write(source.read())
    return copy


def journal_parts(path):
    with open(path + ".journal") as journal:
        return [line.split() for line in journal.read().split("\n")[2:-1]]


def edit_journal(path, part, field, value):
    with open(path + ".journal") as journal:
        lines = journal.read().split("\n")
    fields = lines[2 + part].split()
    fields[field] = value
    lines[2 + part] = " ".join(fields)
    with open(path + ".journal", "w") as journal:
        journal.write("\n".join(lines))


def check_second_writer(program, folder, whole):
    """A run into a file that another run is writing (held still by SIGSTOP
    meanwhile) is refused at once and changes nothing; the first then ends
    with the uninterrupted run's file."""
    path = os.path.join(folder, "twice.txt")
    first = subprocess.Popen([program, *SEARCH, "--output", path], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=ENVIRONMENT)
    while first.poll() is None and not os.path.exists(path + ".journal"):
        time.sleep(0.001)
    first.send_signal(signal.SIGSTOP)
    try:
        if first.poll() is not None:
            fail(f"the first run ended before a second one could start: {first.returncode}")
        before = digest(path, path + ".journal")
        second = run(program, [*SEARCH, "--output", path])
        if (second.returncode != 2 or second.stdout or second.stderr !=
                f"quandrelle: „{path}“ wird gerade von einem anderen Lauf geschrieben; "
                f"nichts geändert\n" or digest(path, path + ".journal") != before):
            fail(f"a second writer: status {second.returncode}, said {second.stderr!r}")
        checked = run(program, ["--check", path])
        if checked.returncode != 2 or "wird gerade von einem Lauf geschrieben" not in \
                checked.stderr:
            fail(f"--check of a file being written: {checked.returncode} {checked.stderr!r}")
    finally:
        first.send_signal(signal.SIGCONT)
    if first.wait(timeout=300) != 0 or digest(path, path + ".journal") != digest(
            whole, whole + ".journal"):
        fail(f"the first writer: status {first.returncode}, {first.stderr.read()!r}")
    print("a second run into the same file: refused with status 2, the first one's file whole")


def check_damage(program, folder, whole):
    """Damage that a resume finds (status 2, the part named, nothing changed),
    and damage that only sieving again finds (--check, status 1)."""
    parts = journal_parts(whole)
    fifth = f"Teil 5 ({parts[4][1]} bis {parts[4][2]})"
    with open(whole) as lines:
        text = lines.read()
    at = int(parts[3][6]) + 10  # inside the fifth part's lines
    digit = text[at] if text[at].isdigit() else None
    if digit is None:
        fail(f"no digit at byte {at} of the file")
    cases = []
    changed = copy_of(whole, folder, "digit.txt")
    with open(changed, "r+b") as data:
        data.seek(at)
        data.write(str((int(digit) + 1) % 10).encode())
    cases.append(("a digit changed", changed, fifth))
    hits = copy_of(whole, folder, "hits.txt")
    edit_journal(hits, 4, 3, "999999")
    cases.append(("a hit count changed", hits, fifth))
    appended = copy_of(whole, folder, "appended.txt")
    with open(appended, "a") as data:
        data.write(" 12  Primfaktoren: 2 ' 2 ,  3 ' 1 , \n")
    cases.append(("bytes after the end", appended, "nach dem Ende der Suche noch 37 Bytes"))
    for name, path, said in cases:
        before = digest(path, path + ".journal")
        done = run(program, [*SEARCH, "--output", path])
        if done.returncode != 2 or said not in done.stderr or done.stderr.count("\n") != 1 or \
                digest(path, path + ".journal") != before:
            fail(f"{name}: status {done.returncode}, said {done.stderr!r}")
    checksum = copy_of(whole, folder, "checksum.txt")
    edit_journal(checksum, 4, 4, f"{int(parts[4][4], 16) ^ 1:016x}")
    if run(program, [*SEARCH, "--output", checksum]).returncode != 0:
        fail("a flipped checksum is not a resume's to find")
    for name, path, status, said in [
        ("a whole file", whole, 0, f"„{whole}“: 16 Teile geprüft, alle stimmen\n"),
        ("a flipped checksum", checksum, 1,
         f"{fifth} stimmt nicht: die Prüfsumme von σ\n„{checksum}“: 16 Teile geprüft, "
         f"1 stimmt nicht\n"),
        ("a digit changed", changed, 1, f"{fifth} stimmt nicht: die Zeilen in der Datei\n"),
        ("a hit count changed", hits, 1, f"{fifth} stimmt nicht: die Zahl der Treffer "
         f"(999999 im Journal, {parts[4][3]} gesiebt)\n"),
        ("bytes after the end", appended, 1, "Nach dem Ende der Suche stehen noch 37 Bytes\n"),
    ]:
        done = run(program, ["--check", path])
        if done.returncode != status or not done.stdout.startswith(said) or done.stderr:
            fail(f"--check, {name}: status {done.returncode}, said {done.stdout!r}"
                 f"{done.stderr!r}")
    # --from and --to: the parts that overlap them, the damaged one among them.
    done = run(program, ["--check", changed, "--from", parts[4][2], "--to", parts[5][1]])
    if done.returncode != 1 or not done.stdout.endswith("2 Teile geprüft, 1 stimmt nicht\n"):
        fail(f"--check --from --to: status {done.returncode}, said {done.stdout!r}")
    done = run(program, ["--check", os.path.join(folder, "notes.txt")])
    if done.returncode != 2 or done.stdout or "kein Journal" not in done.stderr:
        fail(f"--check of a file without a journal: {done.returncode} {done.stderr!r}")
    print("damage: a changed digit, hit count and appended bytes refused by a resume with the "
          "part named; --check names the part of a digit, a hit count and a checksum")


def check_file_errors(program, folder, whole):
    """A folder where the journal belongs: one line naming it and the
    system's error, in German (the C library here has none but English) or
    in English, status 1, for a run and for --check; the file left as it
    was."""
    path = copy_of(whole, folder, "folder.txt")
    os.remove(path + ".journal")
    os.mkdir(path + ".journal")
    before = digest(path)
    languages = [
        (ENVIRONMENT, f"quandrelle: kann „{path}.journal“ nicht lesen: Ist ein Verzeichnis\n"),
        (ENGLISH, f"quandrelle: cannot read “{path}.journal”: {os.strerror(errno.EISDIR)}\n")]
    for arguments in ([*SEARCH, "--output", path], ["--check", path]):
        for environment, said in languages:
            done = run(program, arguments, environment)
            if (done.returncode != 1 or done.stdout or done.stderr != said or
                    digest(path) != before):
                fail(f"a folder as journal, {arguments[0]}: status {done.returncode}, "
                     f"said {done.stderr!r}, not {said!r}")
    print("a folder as journal: one line naming it, status 1, the file unchanged, "
          "in German and in English")


def check_small_ones(program, folder, whole):
    """How a run ends where progress is shown; a file short of its last line
    only; a search of no numbers, which a second run leaves alone."""
    cut = copy_of(whole, folder, "last.txt")
    with open(cut, "r+b") as data:
        data.truncate(os.path.getsize(cut) - len("\nSuche beendet\n"))
    done = run(program, [*SEARCH, "--output", cut, "--progress"])
    hits = sum(int(part[3]) for part in journal_parts(whole))
    if (done.returncode != 0 or digest(cut, cut + ".journal") != digest(whole, whole + ".journal")
            or "Teil" in done.stderr or
            not done.stderr.endswith(f"quandrelle: „{cut}“ ist fertig: {hits} Treffer\n")):
        fail(f"a file short of its last line: {done.returncode} {done.stderr!r}")
    empty = os.path.join(folder, "empty.txt")
    nothing = ["--search", "0", "1", "--to", "1", "--output", empty]
    if run(program, nothing).returncode != 0:
        fail("a search of no numbers into a file")
    os.utime(empty, (0, 0))
    again = run(program, nothing)
    if again.returncode != 0 or os.stat(empty).st_mtime != 0 or \
            again.stderr != f"quandrelle: „{empty}“ enthält die ganze Suche schon; nichts zu tun\n":
        fail(f"a search of no numbers, again: {again.returncode} {again.stderr!r}")
    print("a file short of its last line finished without a part named; the closing line; "
          "a search of no numbers left alone")


def peak_memory(program, arguments, done):
    """The most memory (resident, in bytes) a run needed until done() said
    so (at most a minute), Ctrl+C ending it then."""
    process = subprocess.Popen([program, *arguments], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=ENVIRONMENT)
    start = time.monotonic()
    while not done(time.monotonic() - start) and time.monotonic() - start < 60:
        time.sleep(0.05)
    process.send_signal(signal.SIGINT)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 130):
        fail(f"{arguments}: status {process.returncode}")
    return usage.ru_maxrss * 1024, time.monotonic() - start


def check_memory_bound(program, folder):
    """Where hits are dense, the lines of a part go to the file as they are
    made: the run into a file needs hardly more memory than the one to
    standard output (what the sieve holds varies by a few megabytes from run
    to run on a busy machine), although each part here has some 80 MB of
    lines."""
    part = 80 * 10**6
    # On two cores: the bound is the same, the cost a fraction.
    dense = ["--search", "0", "1", "--from", str(FIRST), "--to", str(FIRST + 256 * 4 * 10**7),
             "--threads", str(min(2, os.cpu_count() or 1))]
    path = os.path.join(folder, "dense.txt")
    written = [0]

    def parts_written(_):
        written[0] = os.path.getsize(path) if os.path.exists(path) else 0
        return written[0] > 1.5 * part

    into, took = peak_memory(program, [*dense, "--output", path], parts_written)
    if written[0] < 1.5 * part:
        fail(f"the dense search wrote only {written[0]} bytes in a minute")
    out, _ = peak_memory(program, dense, lambda seconds: seconds >= took)
    if into > out + 32 * 2**20:
        fail(f"a dense search into a file needed {into / 2**20:.0f} MiB, to standard output "
             f"{out / 2**20:.0f} MiB")
    print(f"memory of a dense search: {into / 2**20:.0f} MiB into a file, "
          f"{out / 2**20:.0f} MiB to standard output")


def check_formats(program, folder, whole):
    """The formats for scripts and the count into a file: killed at random
    moments, each goes on to what the same search writes to standard output,
    its journal naming the format; a file of another format is another
    search's."""
    rng = random.Random(7)
    for search, form in ((SEARCH, ["--format", "tsv"]), (SEARCH, ["--format", "numbers"]),
                         (SEARCH, ["--count"]), (RANGES, ["--count"]), (RANGES, [])):
        expected = run(program, [*search, *form])
        if expected.returncode != 0:
            fail(f"{search[1:3]} {form}: status {expected.returncode}")
        path = os.path.join(folder, f"form{search[1]}{form[-1] if form else ''}.txt")
        for _ in range(3):
            process = subprocess.Popen([program, *search, *form, "--output", path],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=ENVIRONMENT)
            time.sleep(rng.uniform(0, 0.1))
            process.kill()
            process.wait()
        done = run(program, [*search, *form, "--output", path])
        with open(path) as lines, open(path + ".journal") as journal:
            written = lines.read()
            header = journal.read().split("\n")[1]
        name = {"--count": "count", "tsv": "format tsv", "numbers": "format numbers"}.get(
            form[-1] if form else "", str(LAST))
        if search is RANGES and not header.startswith("search 0..1 -2..2 "):
            fail(f"the journal of a search with ranges: {header!r}")
        if done.returncode != 0 or written != expected.stdout or not header.endswith(name):
            fail(f"{form} into a file: status {done.returncode}, the file "
                 f"{'matches' if written == expected.stdout else 'differs'}, {header!r}")
        checked = run(program, ["--check", path])
        if checked.returncode != 0 or not checked.stdout.endswith("alle stimmen\n"):
            fail(f"--check of the {form} file: {checked.returncode} {checked.stdout!r}")
    other = copy_of(whole, folder, "other.txt")
    done = run(program, [*SEARCH, "--format", "tsv", "--output", other])
    if done.returncode != 2 or "gehört zu einer anderen Suche" not in done.stderr:
        fail(f"a text file continued as tsv: {done.returncode} {done.stderr!r}")
    print("tsv, numbers and the count, also of ranges, into a file: killed and continued to "
          "what standard output gets; a file of another format refused")


# Files and journals of version 2, written by the build before searches of
# k1 = 0 sieved only up to (k2 − 1)² or listed the primes, whose checksums
# are of σ over every number: (the search, the file's name).
VERSION_2 = [
    (["--search", "0", "1", "--to", "786433", "--count"], "primes.txt"),
    (["--search", "0", "30", "--to", "786433", "--format", "numbers"], "thirty.txt"),
]


def check_version_2(program, folder):
    """A version 2 journal of k1 = 0 passes --check, and a run that goes on
    from its first part writes the rest as that build did, so that it passes
    again; read as version 3, its checksums are not those of the new way."""
    fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "version_2_journals")
    for search, name in VERSION_2:
        original = os.path.join(fixtures, name)
        path = os.path.join(folder, f"version2-{name}")
        for suffix in ("", ".journal"):
            shutil.copyfile(original + suffix, path + suffix)
        done = run(program, ["--check", path])
        if done.returncode != 0 or not done.stdout.endswith("3 Teile geprüft, alle stimmen\n"):
            fail(f"--check of version 2's {name}: {done.returncode} {done.stdout!r}")
        with open(path + ".journal") as journal:
            lines = journal.readlines()
        with open(path + ".journal", "w") as journal:
            journal.writelines(lines[:3])
        done = run(program, [*search, "--output", path])
        if done.returncode != 0 or digest(path, path + ".journal") != digest(
                original, original + ".journal"):
            fail(f"version 2's {name} continued after its first part: {done.returncode}, "
                 f"not the files of version 2 {done.stderr!r}")
        if run(program, ["--check", path]).returncode != 0:
            fail(f"--check of version 2's {name} continued")
        with open(path + ".journal", "w") as journal:
            journal.writelines(["quandrelle journal 3\n", *lines[1:]])
        done = run(program, ["--check", path])
        if done.returncode != 1 or "die Prüfsumme von σ" not in done.stdout:
            fail(f"version 2's {name} read as version 3: {done.returncode} {done.stdout!r}")
    print(f"version 2: {len(VERSION_2)} journals of S(n) = k2 pass --check, go on as version 2 "
          f"did and pass again; read as version 3 their checksums differ")


def check_full_disk(program, folder, reference):
    """On a disk of a megabyte (a tmpfs in a mount namespace of our own) the
    search fails with the cause and status 1; on a larger one the same
    command finishes the file."""
    disk = os.path.join(folder, "disk")
    os.mkdir(disk)
    reference_path = os.path.join(folder, "reference.txt")
    with open(reference_path, "w") as lines:
        lines.write(reference)
    inside = [sys.executable, os.path.abspath(__file__), "--program", program, "--gp", "-",
              "--full-disk", disk, "--reference", reference_path]
    done = subprocess.run(["unshare", "-m", "--propagation", "private", *inside],
                          capture_output=True, text=True, check=False, timeout=300)
    if done.returncode != 0:
        # No right to make one (a build as a user), or a chroot whose / is
        # no mount point, so that its mounts cannot be made private.
        if any(cause in done.stderr for cause in ("unshare failed", "Operation not permitted",
                                                  "cannot change root filesystem propagation")):
            print("a full disk: not checked, no private mount namespace can be made here")
            return
        fail(f"a full disk: {done.stdout}{done.stderr}")
    print(done.stdout.strip())


def full_disk_inside(program, disk, reference_path):
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", disk], check=True)
    path = os.path.join(disk, "primes.txt")
    done = run(program, [*SEARCH, "--output", path])
    said = f"quandrelle: kann „{path}“ nicht schreiben: Kein Platz mehr auf dem Gerät\n"
    if done.returncode != 1 or done.stderr != said:
        fail(f"on a full disk: status {done.returncode}, said {done.stderr!r}")
    subprocess.run(["mount", "-o", "remount,size=64m", disk], check=True)
    again = run(program, [*SEARCH, "--output", path])
    with open(path) as lines, open(reference_path) as reference:
        if again.returncode != 0 or lines.read() != reference.read():
            fail(f"after the disk had room again: {again.returncode} {again.stderr!r}")
    print("a full disk: status 1 and the cause; with room again the same command finished "
          "the file")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--gp", required=True)
    parser.add_argument("--full-disk")
    parser.add_argument("--reference")
    args = parser.parse_args()
    if args.full_disk:
        full_disk_inside(args.program, args.full_disk, args.reference)
        return
    with tempfile.TemporaryDirectory() as folder:
        reference, whole, took = uninterrupted(args.program, folder)
        check_against_gp(args.gp, reference)
        check_kills(args.program, folder, whole, took)
        check_ctrl_c(args.program, folder, reference)
        check_refusals(args.program, folder, whole)
        check_second_writer(args.program, folder, whole)
        check_damage(args.program, folder, whole)
        check_file_errors(args.program, folder, whole)
        check_small_ones(args.program, folder, whole)
        check_memory_bound(args.program, folder)
        check_formats(args.program, folder, whole)
        check_version_2(args.program, folder)
        check_full_disk(args.program, folder, reference)


if __name__ == "__main__":
    main()
