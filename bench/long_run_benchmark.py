#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Long runs into a file, measured side by side in one run on this machine
(it passes or fails nothing):

- memory: the primes from 10^15 (a part there has some 10^8 lines) for a
  while, with --output against standard output, for quandrelle and for
  quandrelle-mpi with two ranks; the peak of the processes' resident memory,
  sampled ten times a second;
- the check of a file's bytes against its journal's hashes, which every
  resume and the "finished" answer make: a run on a finished file against
  the search that wrote it.

  bench/long_run_benchmark.py --build build/bench [--seconds 60] [--mpirun mpirun]
"""

import argparse
import os
import signal
import subprocess
import tempfile
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "",
               "OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"}
DENSE = ["--search", "0", "1", "--from", str(10**15), "--to", str(10**16)]


def tree(pid):
    """The process and all its descendants."""
    found = [pid]
    for child in found:
        try:
            with open(f"/proc/{child}/task/{child}/children") as children:
                found += [int(word) for word in children.read().split()]
        except OSError:
            pass
    return found


def resident(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def peak_memory(command, seconds):
    """The peak of the summed resident memory of the command's processes,
    and of its largest process, over `seconds`; then Ctrl+C."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=ENVIRONMENT, start_new_session=True)
    total = largest = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end and process.poll() is None:
        sizes = [resident(pid) for pid in tree(process.pid)]
        total = max(total, sum(sizes))
        largest = max(largest, max(sizes))
        time.sleep(0.1)
    os.killpg(process.pid, signal.SIGINT)
    process.wait()
    return total, largest


def timed(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=ENVIRONMENT, check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--mpirun", default="mpirun")
    args = parser.parse_args()
    quandrelle = os.path.join(args.build, "window", "quandrelle")
    cluster = os.path.join(args.build, "cluster", "quandrelle-mpi")
    mpirun = [args.mpirun, "--oversubscribe", "-n", "2"]
    mib = 2**20
    with tempfile.TemporaryDirectory() as folder:
        print(f"the primes from 10^15 for {args.seconds:.0f} s, peak resident memory "
              f"(all processes / the largest):")
        for name, program in [("quandrelle", [quandrelle]),
                              ("quandrelle-mpi, 2 ranks", [*mpirun, cluster])]:
            if not os.path.exists(program[-1]):
                continue
            path = os.path.join(folder, "dense.txt")
            out = peak_memory([*program, *DENSE], args.seconds)
            into = peak_memory([*program, *DENSE, "--output", path], args.seconds)
            print(f"  {name}: --output {into[0] / mib:.0f} / {into[1] / mib:.0f} MiB, "
                  f"standard output {out[0] / mib:.0f} / {out[1] / mib:.0f} MiB, "
                  f"difference {(into[0] - out[0]) / mib:+.0f} MiB")
            for stale in (path, path + ".journal"):
                os.remove(stale)
        path = os.path.join(folder, "primes.txt")
        search = ["--search", "0", "1", "--from", str(10**10), "--to", str(10**10 + 4 * 10**8),
                  "--output", path]
        searched = timed([quandrelle, *search])
        checked = timed([quandrelle, *search])
        print(f"the primes of [10^10, 10^10 + 4·10^8] into a file ({os.path.getsize(path) / mib:.0f}"
              f" MiB): {searched:.2f} s; the finished file's bytes checked against its journal: "
              f"{checked:.2f} s, {100 * checked / searched:.1f} % of the search")


if __name__ == "__main__":
    main()
