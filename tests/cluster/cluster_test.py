#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quandrelle-mpi under Open MPI's mpirun, on one machine: four ranks over
shared memory and over TCP give the lines of quandrelle --search and the
journal of one process, their primes those PARI/GP finds, and so do three
ranks with the smallest eager limits Open MPI takes; ranks started with other
options than rank 0 are refused before anything is written; ranks suspended
and continued go on; a rank killed with kill -9 ends the run, and the same
command finishes it; Ctrl+C to mpirun ends every rank within half a second,
with the abort line where the journal ends, or, with the lines on standard
output, after whole lines at the first hit not written.

  cluster_test.py --mpirun mpirun --program quandrelle-mpi --single quandrelle --gp gp
"""

import argparse
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "", "LC_ALL": "C",
               # Open MPI's own allocations are not the program's to answer for.
               "ASAN_OPTIONS": "detect_leaks=0",
               "OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1",
               "OMPI_MCA_rmaps_base_oversubscribe": "1"}
FIRST = 10**10
LAST = FIRST + 10**7
SEARCH = ["--search", "0", "1", "--from", str(FIRST), "--to", str(LAST)]
# TCP over the loopback: Open MPI leaves it out by default, and on one
# machine Open MPI 5 may find no pairing of its other interfaces.
TCP = ["--mca", "btl", "tcp,self", "--mca", "btl_tcp_if_include", "lo"]
# Where a rank ends with a status other than 0, Open MPI's mpirun sends every
# rank SIGCONT, SIGTERM and SIGKILL a second apart, even to ranks already
# gone: here without the two seconds (Open MPI 4's name, and PRRTE's of
# Open MPI 5).
QUICK_ABORT = {**ENVIRONMENT, "OMPI_MCA_odls_base_sigkill_timeout": "0",
               "PRTE_MCA_odls_base_sigkill_timeout": "0"}
# How long ranks may take to end after Ctrl+C: they take a few hundredths of
# a second, and mpirun's SIGTERM comes a second after its SIGCONT.
PROMPT_END = 0.5
# How often a check is tried again where it could not be made, as where a
# run ended before the signal it was to get.
ATTEMPTS = 3


@dataclass
class Reference:
    """What one process writes for SEARCH: its standard output, and its file
    and journal."""
    lines: str
    file: str
    journal: str


def fail(message):
    sys.exit(message)


def mpirun(args, ranks, *options, program=None):
    # Every rank may use every core: threads in each, as one rank per node.
    return [args.mpirun, "-n", str(ranks), "--bind-to", "none", *options,
            *(program or [args.program])]


def run(command, timeout=300, environment=None):
    """Runs the command to its end; a run past `timeout` is ended with SIGTERM,
    which mpirun passes on to its ranks, and fails."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, env=environment or ENVIRONMENT)
    try:
        stdout, stderr = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        end(process)
        fail(f"{' '.join(command[:8])} …: not ended after {timeout} s")
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


def end(process):
    """Ends mpirun with SIGTERM, which it passes on to its ranks, reading
    whatever its pipes still hold so that it cannot wait on them."""
    process.terminate()
    try:
        process.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()


def read(path):
    with open(path) as text:
        return text.read()


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def ranks_of(mpirun_pid):
    """The program's processes that this mpirun started."""
    ranks = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                name, _, rest = stat.read().partition("(")[2].rpartition(")")
        except (OSError, ValueError):
            continue
        if name == "quandrelle-mpi" and int(rest.split()[1]) == mpirun_pid:
            ranks.append(int(entry))
    return ranks


def wait_for_ranks(mpirun_process, count, ready=lambda: True, seconds=60):
    """The ranks of mpirun once all `count` run and `ready()` holds, or fails."""
    deadline = time.monotonic() + seconds
    ranks = []
    while (len(ranks) < count or not ready()) and time.monotonic() < deadline and \
            mpirun_process.poll() is None:
        time.sleep(0.01)
        ranks = ranks_of(mpirun_process.pid)
    if len(ranks) < count or not ready():
        end(mpirun_process)
        fail(f"mpirun started {len(ranks)} of {count} ranks (or they did not get going)")
    return ranks


def rank_number(pid):
    with open(f"/proc/{pid}/environ", "rb") as environment:
        for entry in environment.read().split(b"\0"):
            if entry.startswith(b"OMPI_COMM_WORLD_RANK="):
                return int(entry.split(b"=")[1])
    return None


def state_of(pid):
    """The state of the program's process pid (R, S, T for stopped, Z once it
    has ended), or None where it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read()
    except OSError:
        return None
    name, _, rest = fields.partition("(")[2].rpartition(")")
    return rest.split()[0] if name == "quandrelle-mpi" else None


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


def ended(ranks):
    return all(state_of(pid) in (None, "Z", "X") for pid in ranks)


def check_lines_and_journals(args, folder):
    single = run([args.single, *SEARCH])
    alone = os.path.join(folder, "alone.txt")
    run([args.single, *SEARCH, "--output", alone])
    primes = subprocess.run([args.gp, "-q", "-f"], input=f"forprime(p={FIRST},{LAST},print(p))\n",
                            capture_output=True, text=True, check=True).stdout.split()
    if re.findall(r"^ (\d+)  Primfaktoren", single.stdout, re.M) != primes:
        fail("quandrelle --search does not list PARI/GP's primes")
    for name, options in [("shared memory", []), ("TCP", TCP)]:
        path = os.path.join(folder, f"four-{name.replace(' ', '-')}.txt")
        done = run(mpirun(args, 4, *options) + [*SEARCH, "--output", path])
        if done.returncode != 0:
            fail(f"4 ranks over {name}: {done.returncode}\n{done.stdout}{done.stderr}")
        if read(path) != single.stdout:
            fail(f"4 ranks over {name}: the file is not quandrelle --search's lines")
        if read(path + ".journal") != read(alone + ".journal"):
            fail(f"4 ranks over {name}: the journal is not the one process's")
        print(f"4 ranks over {name}: {len(primes)} primes as PARI/GP finds them, the lines of "
              f"quandrelle --search, the journal of one process")
    streamed = run(mpirun(args, 3) + SEARCH)
    if streamed.returncode != 0 or streamed.stdout != single.stdout:
        fail(f"3 ranks to standard output: {streamed.returncode} {streamed.stderr}")
    print("3 ranks to standard output: the lines of quandrelle --search")
    return Reference(single.stdout, read(alone), read(alone + ".journal"))


def check_formats_and_check(args, folder, reference):
    """The formats for scripts and the count, from three ranks as from one
    process, on standard output and in a file; and --check of a file, a part
    to each rank, naming the part of a changed digit."""
    ranges = ["--search", "0..1", "-2..2", *SEARCH[3:]]
    for search, form in ((SEARCH, ["--format", "tsv"]), (SEARCH, ["--format", "numbers"]),
                         (SEARCH, ["--count"]), (ranges, ["--count"]), (ranges, ["--format", "tsv"])):
        single = run([args.single, *search, *form])
        path = os.path.join(folder, f"ranks-{search[1]}-{form[-1]}.txt")
        streamed = run(mpirun(args, 3) + [*search, *form])
        filed = run(mpirun(args, 3) + [*search, *form, "--output", path])
        if (single.returncode != 0 or streamed.stdout != single.stdout or filed.returncode != 0
                or read(path) != single.stdout):
            fail(f"3 ranks, {search[1:3]} {form}: status {streamed.returncode} and "
                 f"{filed.returncode}, not "
                 f"the lines of one process\n{streamed.stderr[-2000:]}{filed.stderr[-2000:]}")
    path = os.path.join(folder, "checked.txt")
    with open(path, "w") as lines, open(path + ".journal", "w") as journal:
        at = reference.file.index("1", len(reference.file) // 2)
        lines.write(reference.file[:at] + "2" + reference.file[at + 1:])
        journal.write(reference.journal)
    parts = [line.split() for line in reference.journal.split("\n")[2:-1]]
    damaged = next(i for i, part in enumerate(parts) if int(part[6]) > at)
    checked = run(mpirun(args, 3) + ["--check", path])
    said = (f"Teil {damaged + 1} ({parts[damaged][1]} bis {parts[damaged][2]}) stimmt nicht: "
            f"die Zeilen in der Datei\n„{path}“: {len(parts)} Teile geprüft, 1 stimmt nicht\n")
    if checked.returncode != 1 or checked.stdout != said:
        fail(f"--check on 3 ranks: status {checked.returncode}, said {checked.stdout!r}")
    print("3 ranks: tsv, numbers and the count, also of ranges, as one process writes them, to "
          "standard output and to a file; --check names the part of a changed digit")


def check_bounded_and_version_2(args, folder):
    """S(n) = 30, sieved only up to 29², from three ranks as from one process,
    to standard output and in a file; and journals of version 2 (σ over every
    number), of which rank 0 tells the others: checked on three ranks, and
    continued from their first part to the files that version wrote."""
    search = ["--search", "0", "30", "--to", str(3 * 10**6), "--format", "tsv"]
    single = run([args.single, *search])
    path = os.path.join(folder, "bounded.txt")
    streamed = run(mpirun(args, 3) + search)
    filed = run(mpirun(args, 3) + [*search, "--output", path])
    if (single.returncode != 0 or streamed.stdout != single.stdout or filed.returncode != 0
            or read(path) != single.stdout or "\n841\t" not in single.stdout):
        fail(f"3 ranks, S(n) = 30: status {streamed.returncode} and {filed.returncode}, not the "
             f"lines of one process\n{streamed.stderr[-2000:]}{filed.stderr[-2000:]}")
    fixtures = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "command_line", "version_2_journals")
    for name, search in (("primes.txt", ["--search", "0", "1", "--to", "786433", "--count"]),
                         ("thirty.txt", ["--search", "0", "30", "--to", "786433",
                                         "--format", "numbers"])):
        original = os.path.join(fixtures, name)
        path = os.path.join(folder, f"version2-{name}")
        with open(original + ".journal") as journal:
            lines = journal.readlines()
        with open(path, "w") as file, open(path + ".journal", "w") as journal:
            file.write(read(original))
            journal.write("".join(lines))
        checked = run(mpirun(args, 3) + ["--check", path])
        if checked.returncode != 0 or not checked.stdout.endswith("alle stimmen\n"):
            fail(f"--check of version 2's {name} on 3 ranks: {checked.returncode} "
                 f"{checked.stdout!r}")
        with open(path + ".journal", "w") as journal:
            journal.write("".join(lines[:3]))
        went_on = run(mpirun(args, 3) + [*search, "--output", path])
        if (went_on.returncode != 0 or read(path) != read(original) or
                read(path + ".journal") != "".join(lines)):
            fail(f"version 2's {name} continued on 3 ranks: {went_on.returncode}, not the files "
                 f"of version 2\n{went_on.stderr[-2000:]}")
    print("3 ranks: S(n) = 30 as one process writes it; journals of version 2 checked and "
          "continued as that version wrote them")


def check_smallest_eager_limits(args, folder, reference):
    """The smallest eager limits over TCP that Open MPI takes (56 bytes in
    Open MPI 4, 80 in Open MPI 5; it refuses less and names its minimum):
    every message longer than that waits until its receive is posted, and no
    send of the program may wait for one. Three ranks still write every prime
    of SEARCH, as one process does, to standard output and to the file."""
    def eager(limit):
        return ["--mca", "pml", "ob1", *TCP, "--mca", "btl_tcp_eager_limit", str(limit),
                "--mca", "btl_tcp_rndv_eager_limit", str(limit)]
    limit = 56
    # A run takes a second or two; one that waits for ever is ended.
    streamed = run(mpirun(args, 3, *eager(limit)) + SEARCH, timeout=120)
    least = re.search(r"BTL eager limit minimum: *(\d+)", streamed.stdout + streamed.stderr)
    if streamed.returncode != 0 and least and int(least.group(1)) > limit:
        limit = int(least.group(1))
        streamed = run(mpirun(args, 3, *eager(limit)) + SEARCH, timeout=120)
    if streamed.returncode != 0 or streamed.stdout != reference.lines:
        fail(f"eager limits of {limit} bytes, to standard output: {streamed.returncode} "
             f"{streamed.stderr}")
    path = os.path.join(folder, "eager.txt")
    filed = run(mpirun(args, 3, *eager(limit)) + [*SEARCH, "--output", path], timeout=120)
    if filed.returncode != 0 or read(path) != reference.file or \
            read(path + ".journal") != reference.journal:
        fail(f"eager limits of {limit} bytes, to a file: {filed.returncode} {filed.stderr}")
    print(f"3 ranks with eager limits of {limit} bytes over TCP, the least Open MPI takes: the "
          f"lines of one process on standard output, its file and journal")


def launches_apart(args, folder, first, then, limit, output):
    """mpirun's command for `first` ranks of --search 2 0 and `then` of
    --search 1 0: mpirun's A : B where it can launch that; Open MPI 5.0.7
    (Debian 13) crashes on any A : B, and there each rank starts a script
    that starts the program with the options of its rank."""
    if args.apart is None:
        probe = run([args.mpirun, "-n", "1", "true", ":", "-n", "1", "true"], timeout=60)
        args.apart = probe.returncode == 0
    if args.apart:
        return [args.mpirun, "--bind-to", "none",
                "-n", str(first), args.program, "--search", "2", "0", *limit, *output, ":",
                "-n", str(then), args.program, "--search", "1", "0", *limit, *output]
    script = os.path.join(folder, "apart.sh")
    with open(script, "w") as text:
        text.write(f"""#!/bin/sh
rank=${{OMPI_COMM_WORLD_RANK:-$PMIX_RANK}}
if [ "$rank" -lt {first} ]; then k1=2; else k1=1; fi
program=$1
shift
exec "$program" --search "$k1" 0 "$@"
""")
    os.chmod(script, 0o755)
    return [args.mpirun, "--bind-to", "none", "-n", str(first + then), script, args.program,
            *limit, *output]


def check_differing_ranks(args, folder):
    """One job of ranks started with other options (mpirun's A : B): status 2
    before anything is written, no line on standard output, no file, and one
    line from rank 0 that names the lowest rank that differs."""
    path = os.path.join(folder, "differing.txt")
    limit = ["--to", "1000000"]
    for first, then in [(1, 2), (2, 1)]:
        for output in [[], ["--output", path]]:
            command = launches_apart(args, folder, first, then, limit, output)
            done = run(command, timeout=120, environment=QUICK_ABORT)
            # mpirun adds its own notice of a rank that ended with a status.
            said = [line for line in done.stderr.split("\n") if line.startswith("quandrelle-mpi")]
            named = [re.match(r"quandrelle-mpi: Rang (\d+) ist mit anderen Optionen gestartet als "
                              r"Rang 0; ", line) for line in said]
            case = f"-n {first} --search 2 0 : -n {then} --search 1 0 {' '.join(output)}"
            if done.returncode != 2 or done.stdout or len(said) != 1 or not named[0] or \
                    int(named[0].group(1)) != first:
                fail(f"{case}: status {done.returncode}, standard output {done.stdout[:200]!r}, "
                     f"the program said {said}")
            if os.path.exists(path) or os.path.exists(path + ".journal"):
                fail(f"{case}: the file or its journal was made")
    print(f"ranks started with other options than rank 0 ({'A : B' if args.apart else 'a script'}"
          f" that starts each rank with its own): status 2, nothing written, one line naming the "
          f"first that differs")


def suspend(process, ranks):
    """SIGSTOP to the ranks, a second, SIGCONT; whether every rank was stopped
    all the while, and mpirun still waited for them."""
    try:
        for pid in ranks:
            os.kill(pid, signal.SIGSTOP)
        stopped = wait_until(lambda: all(state_of(pid) == "T" for pid in ranks), 5)
        time.sleep(1)
        stopped = stopped and all(state_of(pid) == "T" for pid in ranks) and process.poll() is None
    finally:
        for pid in ranks:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                stopped = False
    return stopped


def check_suspended(args, folder, reference):
    """Every rank of a search suspended for a second (SIGSTOP) and continued
    (SIGCONT), then one worker alone: the job goes on and ends with status 0,
    with the lines, the file and the journal of one process. mpirun's SIGCONT
    of Ctrl+C ends a rank; these must not, nor keep rank 0's lines back."""
    path = os.path.join(folder, "suspended.txt")
    streamed = os.path.join(folder, "suspended-streamed.txt")
    for name, output in [("into a file", ["--output", path]), ("to standard output", [])]:
        written = path if output else streamed
        for _ in range(ATTEMPTS):
            remove(path, path + ".journal", streamed)
            with open(streamed, "w") as lines:
                process = subprocess.Popen(mpirun(args, 3) + [*SEARCH, *output], stdout=lines,
                                           stderr=subprocess.PIPE, text=True, env=ENVIRONMENT)
            # Once the lines come: every rank has its signal handlers.
            ranks = wait_for_ranks(process, 3, lambda: os.path.exists(written) and
                                   os.path.getsize(written) > 100_000)
            worker = next(pid for pid in ranks if rank_number(pid) == 1)
            everyone = suspend(process, ranks)
            alone = everyone and suspend(process, [worker])
            try:
                _, stderr = process.communicate(timeout=60)
            except subprocess.TimeoutExpired:
                end(process)
                fail(f"suspended ranks {name}: the job did not end within a minute after they "
                     f"went on")
            if everyone and process.returncode != 0:
                fail(f"suspended ranks {name}: mpirun ended with {process.returncode}\n{stderr}")
            if alone:
                break
        else:
            fail(f"suspended ranks {name}: the search ended before its ranks were stopped, "
                 f"{ATTEMPTS} times")
        if output and (read(path) != reference.file or
                       read(path + ".journal") != reference.journal):
            fail("suspended ranks: the file or the journal is not the one process's")
        if not output and read(streamed) != reference.lines:
            fail("suspended ranks: the lines on standard output are not the one process's")
        print(f"3 ranks {name} suspended for a second, then rank 1 alone: status 0, what one "
              f"process writes")


def check_killed_rank(args, folder, reference):
    path = os.path.join(folder, "killed.txt")
    for _ in range(ATTEMPTS):
        remove(path, path + ".journal")
        process = subprocess.Popen(mpirun(args, 4) + [*SEARCH, "--output", path],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=ENVIRONMENT)
        # Once the ranks sieve (the journal is there), and before they are done.
        # (A rank killed while MPI starts leaves Open MPI 4.1's mpirun waiting
        # for ever, whatever the program does.)
        ranks = wait_for_ranks(process, 4, lambda: os.path.exists(path + ".journal"))
        try:
            os.kill(next(pid for pid in ranks if rank_number(pid) == 2), signal.SIGKILL)
        except ProcessLookupError:
            pass
        status = process.wait(timeout=60)
        # A kill after the end leaves the whole file: nothing was checked.
        if status != 0 or read(path) != reference.file:
            break
    else:
        fail(f"kill -9 of a rank came after the end of the search, {ATTEMPTS} times")
    if status == 0:
        fail("mpirun ended with 0 although a rank was killed")
    again = run(mpirun(args, 4) + [*SEARCH, "--output", path])
    if again.returncode != 0 or read(path) != reference.file:
        fail(f"after kill -9 of a rank the same command did not finish the file: "
             f"{again.returncode}\n{again.stderr}")
    print(f"kill -9 of a rank: mpirun ended with {status}, the same command finished the file")


def check_ctrl_c(args, folder):
    """Ctrl+C typed at mpirun's terminal once the first parts of a long search
    are written: every rank ends within PROMPT_END, the file ends with the
    abort line after exactly the lines of quandrelle --search up to it, and
    the journal says so."""
    # A hit every few million numbers: σ(n) = 3n + 3·523776 for n = 523776·p;
    # parts of 8.4 million numbers.
    first = 10**12
    search = ["--search", "2", str(3 * 523776), "--from", str(first),
              "--to", str(first + 2 * 10**9)]
    path = os.path.join(folder, "interrupted.txt")
    pid, terminal = pty.fork()
    if pid == 0:
        os.execve(args.mpirun, mpirun(args, 4) + [*search, "--output", path], ENVIRONMENT)
    typed = None
    ranks = []
    ranks_ended = None
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if select.select([terminal], [], [], 0.005)[0]:
            try:
                if not os.read(terminal, 4096):
                    break
            except OSError:
                break
        if typed is None and os.path.exists(path + ".journal") and \
                read(path + ".journal").count("\n") > 2:
            ranks = ranks_of(pid)
            os.write(terminal, b"\x03")
            typed = time.monotonic()
        if typed is not None and ranks_ended is None and ended(ranks):
            ranks_ended = time.monotonic()
    else:
        os.kill(pid, signal.SIGKILL)
        fail("Ctrl+C to mpirun: it did not end within two minutes")
    _, status = os.waitpid(pid, 0)
    os.close(terminal)
    if typed is None or len(ranks) != 4:
        fail(f"Ctrl+C to mpirun: the search ended before it, with {len(ranks)} ranks running")
    if ranks_ended is None:
        ranks_ended = time.monotonic()
    if ranks_ended - typed > PROMPT_END:
        fail(f"Ctrl+C to mpirun: the ranks ended {ranks_ended - typed:.2f} s after it, more "
             f"than {PROMPT_END} s")
    written = read(path)
    stopped = re.search(r"\n\nSuche abgebrochen bei (\d+)\n$", written)
    parts = read(path + ".journal").split("\n")[2:-1]
    if not stopped or not parts or int(parts[-1].split()[2]) + 1 != int(stopped.group(1)):
        fail(f"Ctrl+C to mpirun: the file ends {written[-100:]!r}, the journal {parts[-1:]}")
    before = run([args.single, "--search", *search[1:5], "--to", str(int(stopped.group(1)) - 1)])
    if written != before.stdout.removesuffix("\nSuche beendet\n") + \
            f"\nSuche abgebrochen bei {stopped.group(1)}\n":
        fail("Ctrl+C to mpirun: the lines before the abort line are not the search's")
    print(f"Ctrl+C to mpirun: every rank ended {ranks_ended - typed:.2f} s after it (mpirun's "
          f"status {os.waitstatus_to_exitcode(status)}), with the abort line at "
          f"{stopped.group(1)} after the search's lines, where the journal's {len(parts)} parts "
          f"end")


def interrupt_lines(args, search, to_group):
    """One run of `search` to standard output, with Ctrl+C to mpirun once a
    megabyte of lines has come: what came, and how long after Ctrl+C the
    ranks ended; None where the search ended first."""
    # The ranks niced, so that mpirun reads rank 0's lines as fast as they
    # come even on a busy machine: what a full pseudo-terminal holds when
    # Ctrl+C comes leaves no room for the abort line.
    niced = ["nice", "-n", "10", args.program]
    process = subprocess.Popen(mpirun(args, 3, program=niced) + search, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=ENVIRONMENT, process_group=0)
    pieces = []
    got = [0]

    def take():
        while piece := process.stdout.read1(1 << 16):
            pieces.append(piece)
            got[0] += len(piece)

    reader = threading.Thread(target=take, daemon=True)
    reader.start()
    ranks = wait_for_ranks(process, 3, lambda: got[0] > 1 << 20)
    if to_group:
        os.killpg(process.pid, signal.SIGINT)  # as a terminal's Ctrl+C
    else:
        os.kill(process.pid, signal.SIGINT)
    typed = time.monotonic()
    wait_until(lambda: ended(ranks), 60)
    ranks_ended = time.monotonic() - typed
    reader.join(timeout=60)
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        end(process)
        fail("Ctrl+C to mpirun with the lines on standard output: it did not end")
    lines = b"".join(pieces).decode()
    if lines.endswith("\nSuche beendet\n"):
        return None
    return lines, ranks_ended


def open_mpi_major(args):
    """The major version of the Open MPI that mpirun is, or 0."""
    version = run([args.mpirun, "--version"], timeout=60).stdout
    found = re.search(r"\(Open MPI\) (\d+)\.", version)
    return int(found.group(1)) if found else 0


def check_ctrl_c_with_lines_on_standard_output(args):
    """Ctrl+C to mpirun (its process group, and mpirun alone) while rank 0
    writes many lines to standard output: mpirun sends the ranks SIGCONT and
    then reads nothing more until they are gone. The reader gets whole lines,
    the abort line after them at the first hit not written, and before it
    exactly quandrelle --search's lines below that hit. (How soon the ranks
    end is checked above: niced, they may be slow where other tests run.)"""
    search = ["--search", "0", "1", "--from", str(FIRST), "--to", str(FIRST + 10**8)]
    for to_whom in ["mpirun's process group", "mpirun alone"]:
        for _ in range(ATTEMPTS):
            outcome = interrupt_lines(args, search, to_whom == "mpirun's process group")
            if outcome is not None:
                break
        else:
            fail(f"Ctrl+C to {to_whom}: the search ended before it, {ATTEMPTS} times")
        lines, ranks_ended = outcome
        stopped = re.search(r"\n\nSuche abgebrochen bei (\d+)\n$", lines)
        if not stopped and open_mpi_major(args) >= 5:
            # Open MPI 5's mpirun (prterun) reads no more of the ranks' pipes
            # once it ends the job, and may end in the middle of passing a
            # write on: what came, up to its last whole line, is the
            # search's lines, and no abort line follows.
            whole = lines[:lines.rfind("\n") + 1]
            hits = re.findall(r"^ (\d+)  ", whole, re.M)
            before = run([args.single, *search[:5], "--to", hits[-1]]) if hits else None
            if not before or whole != before.stdout.removesuffix("\nSuche beendet\n"):
                fail(f"Ctrl+C to {to_whom} (Open MPI 5): the lines end {lines[-120:]!r}")
            print(f"Ctrl+C to {to_whom}, lines on standard output (Open MPI 5): every rank "
                  f"ended {ranks_ended:.2f} s after it; {len(hits)} lines, the search's"
                  f"{'' if whole == lines else ', then part of one'}, and no abort line, "
                  f"which its mpirun no longer reads")
            continue
        if not stopped:
            fail(f"Ctrl+C to {to_whom}: the lines end {lines[-120:]!r}")
        before = run([args.single, *search[:5], "--to", str(int(stopped.group(1)) - 1)])
        if lines != before.stdout.removesuffix("\nSuche beendet\n") + \
                f"\nSuche abgebrochen bei {stopped.group(1)}\n":
            fail(f"Ctrl+C to {to_whom}: the {len(lines)} bytes before the abort line at "
                 f"{stopped.group(1)} are not quandrelle --search's lines below it")
        print(f"Ctrl+C to {to_whom}, lines on standard output: every rank ended "
              f"{ranks_ended:.2f} s after it; {lines.count(chr(10)) - 4} whole lines, then the "
              f"abort line at {stopped.group(1)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mpirun", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--single", required=True)
    parser.add_argument("--gp", required=True)
    args = parser.parse_args()
    args.apart = None  # whether mpirun launches A : B
    with tempfile.TemporaryDirectory() as folder:
        reference = check_lines_and_journals(args, folder)
        check_formats_and_check(args, folder, reference)
        check_bounded_and_version_2(args, folder)
        check_smallest_eager_limits(args, folder, reference)
        check_differing_ranks(args, folder)
        check_suspended(args, folder, reference)
        check_killed_rank(args, folder, reference)
        check_ctrl_c(args, folder)
        check_ctrl_c_with_lines_on_standard_output(args)


if __name__ == "__main__":
    main()
