#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quandrelle-mpi under Open MPI's mpirun, on one machine: four ranks over
shared memory and over TCP give the lines of quandrelle --search and the
journal of one process, their primes those PARI/GP finds; a rank killed with
kill -9 ends the run, and the same command finishes it; Ctrl+C to mpirun
ends every rank at once with the abort line where the journal ends.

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
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "", "LC_ALL": "C",
               # Open MPI's own allocations are not the program's to answer for.
               "ASAN_OPTIONS": "detect_leaks=0",
               "OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1",
               "OMPI_MCA_rmaps_base_oversubscribe": "1"}
FIRST = 10**10
LAST = FIRST + 10**7
SEARCH = ["--search", "0", "1", "--from", str(FIRST), "--to", str(LAST)]


def fail(message):
    sys.exit(message)


def mpirun(args, ranks, *options):
    # Every rank may use every core: threads in each, as one rank per node.
    return [args.mpirun, "-n", str(ranks), "--bind-to", "none", *options, args.program]


def run(command, timeout=300):
    return subprocess.run(command, capture_output=True, text=True, env=ENVIRONMENT, check=False,
                          timeout=timeout)


def read(path):
    with open(path) as text:
        return text.read()


def check_lines_and_journals(args, folder):
    single = run([args.single, *SEARCH])
    alone = os.path.join(folder, "alone.txt")
    run([args.single, *SEARCH, "--output", alone])
    primes = subprocess.run([args.gp, "-q", "-f"], input=f"forprime(p={FIRST},{LAST},print(p))\n",
                            capture_output=True, text=True, check=True).stdout.split()
    if re.findall(r"^ (\d+)  Primfaktoren", single.stdout, re.M) != primes:
        fail("quandrelle --search does not list PARI/GP's primes")
    # TCP over the loopback: Open MPI leaves it out by default, and on one
    # machine Open MPI 5 may find no pairing of its other interfaces.
    tcp = ["--mca", "btl", "tcp,self", "--mca", "btl_tcp_if_include", "lo"]
    for name, options in [("shared memory", []), ("TCP", tcp)]:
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
    return single.stdout


def ranks_of(mpirun_process):
    """The program's processes that this mpirun started."""
    found = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", str(mpirun_process.pid)],
                           capture_output=True, text=True, check=False).stdout.split("\n")
    return [int(line.split()[0]) for line in found if line.strip().endswith("quandrelle-mpi")]


def check_killed_rank(args, folder, reference):
    path = os.path.join(folder, "killed.txt")
    process = subprocess.Popen(mpirun(args, 4) + [*SEARCH, "--output", path],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=ENVIRONMENT)
    # Once the ranks sieve (the journal is there), and before they are done.
    # (A rank killed while MPI starts leaves Open MPI 4.1's mpirun waiting
    # for ever, whatever the program does.)
    deadline = time.monotonic() + 60
    ranks = []
    while (len(ranks) < 4 or not os.path.exists(path + ".journal")) and \
            time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.01)
        ranks = ranks_of(process)
    if len(ranks) < 4:
        process.kill()
        fail(f"mpirun started {len(ranks)} ranks")
    os.kill(sorted(ranks)[2], signal.SIGKILL)  # neither the first started, nor, likely, rank 0
    status = process.wait(timeout=60)
    if status == 0 and read(path) == reference:
        print("kill -9 of a rank came after the end; not checked this time")
        return
    if status == 0:
        fail("mpirun ended with 0 although a rank was killed")
    again = run(mpirun(args, 4) + [*SEARCH, "--output", path])
    if again.returncode != 0 or read(path) != reference:
        fail(f"after kill -9 of a rank the same command did not finish the file: "
             f"{again.returncode}\n{again.stderr}")
    print(f"kill -9 of a rank: mpirun ended with {status}, the same command finished the file")


def check_ctrl_c(args, folder):
    """Ctrl+C typed at mpirun's terminal once the first parts of a long search
    are written: every rank ends at once, the file ends with the abort line
    after exactly the lines of quandrelle --search up to it, and the journal
    says so."""
    # A hit every few million numbers: σ(n) = 3n + 3·523776 for n = 523776·p.
    first = 10**12
    search = ["--search", "2", str(3 * 523776), "--from", str(first), "--to", str(first + 10**11)]
    path = os.path.join(folder, "interrupted.txt")
    pid, terminal = pty.fork()
    if pid == 0:
        os.execve(args.mpirun, mpirun(args, 4) + [*search, "--output", path], ENVIRONMENT)
    typed = None
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if select.select([terminal], [], [], 0.02)[0]:
            try:
                if not os.read(terminal, 4096):
                    break
            except OSError:
                break
        if typed is None and os.path.exists(path + ".journal") and \
                read(path + ".journal").count("\n") > 2:
            os.write(terminal, b"\x03")
            typed = time.monotonic()
    else:
        os.kill(pid, signal.SIGKILL)
        fail("Ctrl+C to mpirun: it did not end within two minutes")
    _, status = os.waitpid(pid, 0)
    ended = time.monotonic()
    os.close(terminal)
    written = read(path)
    stopped = re.search(r"\n\nSuche abgebrochen bei (\d+)\n$", written)
    parts = read(path + ".journal").split("\n")[2:-1]
    if typed is None or not stopped or not parts or \
            int(parts[-1].split()[2]) + 1 != int(stopped.group(1)):
        fail(f"Ctrl+C to mpirun: the file ends {written[-100:]!r}, the journal {parts[-1:]}")
    before = run([args.single, "--search", *search[1:5], "--to", str(int(stopped.group(1)) - 1)])
    if written != before.stdout.removesuffix("\nSuche beendet\n") + \
            f"\nSuche abgebrochen bei {stopped.group(1)}\n":
        fail("Ctrl+C to mpirun: the lines before the abort line are not the search's")
    print(f"Ctrl+C to mpirun: every rank ended {ended - typed:.2f} s after it (mpirun's status "
          f"{os.waitstatus_to_exitcode(status)}), with the abort line at {stopped.group(1)} "
          f"after the search's lines, where the journal's {len(parts)} parts end")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mpirun", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--single", required=True)
    parser.add_argument("--gp", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        reference = check_lines_and_journals(args, folder)
        check_killed_rank(args, folder, reference)
        check_ctrl_c(args, folder)


if __name__ == "__main__":
    main()
