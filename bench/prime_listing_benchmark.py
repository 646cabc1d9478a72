#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The primes of a range listed one a line, measured side by side in one run
on this machine (it passes or fails nothing): `quandrelle --search 0 1
--format numbers` against `primesieve A B --print` (Debian's package
primesieve, installed for this benchmark only), both to /dev/null and pinned
to the same cores; the CPU time of each (user and system, best of --repeat),
and the ratio. First it checks that both write the same bytes.

  bench/prime_listing_benchmark.py --build build/bench [--from 1e10] [--width 1e9]
      [--cores 0] [--repeat 3] [--primesieve primesieve]
"""

import argparse
import hashlib
import os
import resource
import subprocess
import sys

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""}


def cpu_seconds(command, cores):
    """The user and system time of the command, pinned, its output thrown away."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["taskset", "-c", cores, *command], stdout=subprocess.DEVNULL, check=True,
                   env=ENVIRONMENT)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def digest(command):
    hashed = hashlib.sha256()
    with subprocess.Popen(command, stdout=subprocess.PIPE, env=ENVIRONMENT) as process:
        while piece := process.stdout.read(1 << 20):
            hashed.update(piece)
    return hashed.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--from", dest="first", type=float, default=1e10)
    parser.add_argument("--width", type=float, default=1e9)
    parser.add_argument("--cores", default="0", help="taskset's list, the same for both")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--primesieve", default="primesieve")
    args = parser.parse_args()
    first = int(args.first)
    last = first + int(args.width)
    ours = [os.path.join(args.build, "window", "quandrelle"), "--search", "0", "1",
            "--from", str(first), "--to", str(last), "--format", "numbers"]
    theirs = [args.primesieve, str(first), str(last), "--print"]
    if digest(ours) != digest(theirs):
        sys.exit("quandrelle and primesieve list different primes")
    print(f"the primes of [{first}, {last}], one a line, to /dev/null on cores {args.cores} "
          f"(CPU seconds, best of {args.repeat}):")
    best = {}
    for name, command in (("quandrelle", ours), ("primesieve --print", theirs)):
        runs = [cpu_seconds(command, args.cores) for _ in range(args.repeat)]
        user, system = min(runs, key=sum)
        best[name] = user + system
        print(f"  {name:20} {user + system:6.2f} s  (user {user:.2f}, system {system:.2f})")
    print(f"  ratio                {best['quandrelle'] / best['primesieve --print']:6.2f}")


if __name__ == "__main__":
    main()
