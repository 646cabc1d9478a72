#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The search in parts and on a cluster, measured side by side in one run on
this machine (it passes or fails nothing; compare the ratios of one run, not
times across runs on a shared machine):

- [10^12, 10^12 + 4·10^9] for S(n) = 2n in four shapes of the same cores:
  one process, 2 ranks of half the cores, 4 ranks of a quarter over TCP, a
  rank per core; each against the first;
- the journal's cost: one process with --output against one without;
- memory of a process sieving with every core near 10^14, 10^16 and 10^18;
- the time per number on every core near 10^10, 10^12, 10^14, 10^16 and 10^18;
- from the throughput per core, a projection of what [2, 10^14] … [2, 10^18]
  would take on 8, 100 and 1,000 cores.

  bench/cluster_benchmark.py --build build/bench [--cores 8] [--mpirun mpirun]
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "",
               "OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"}
TRIPERFECT = ["--search", "2", "0"]


def timed(command):
    """Seconds for the command, and the most memory any of its processes
    held (kilobytes), checking that it succeeds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=ENVIRONMENT, check=False)
    took = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)}: {done.returncode}\n{done.stderr}")
    return took, max(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, before)


def peak_memory(command):
    """The most memory the command's process held, in MB (GNU time's %M)."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, env=ENVIRONMENT, check=True)
    return int(done.stderr.strip().split("\n")[-1]) / 1024


def shapes(args, single, cluster):
    first = 10**12
    search = [*TRIPERFECT, "--from", str(first), "--to", str(first + 4 * 10**9)]
    cores = args.cores
    mpirun = [args.mpirun, "--bind-to", "core"]
    runs = [
        (f"1 process × {cores} cores", ["taskset", "-c", f"0-{cores - 1}", single, *search]),
        (f"2 ranks × {cores // 2} cores", [*mpirun, "-n", "2", "--map-by", f"slot:PE={cores // 2}",
                                          cluster, *search]),
        (f"4 ranks × {cores // 4} cores, TCP",
         [*mpirun, "-n", "4", "--map-by", f"slot:PE={cores // 4}", "--mca", "btl", "tcp,self",
          "--mca", "btl_tcp_if_include", "lo", cluster, *search]),
        (f"{cores} ranks × 1 core", [*mpirun, "-n", str(cores), cluster, *search]),
    ]
    print(f"[10^12, 10^12 + 4·10^9], S(n) = 2n, {cores} cores in four shapes "
          f"(middle of {args.repeat} rounds, in turn):")
    times = {name: [] for name, _ in runs}
    for _ in range(args.repeat):
        for name, command in runs:
            times[name].append(timed(command)[0])
    base = statistics.median(times[runs[0][0]])
    for name, _ in runs:
        took = statistics.median(times[name])
        print(f"  {name:28} {took:7.2f} s   {took / base:5.2f}×")


def journal_cost(args, single):
    first = 10**12
    search = [*TRIPERFECT, "--from", str(first), "--to", str(first + 4 * 10**9)]
    without, with_journal = [], []
    with tempfile.TemporaryDirectory() as folder:
        for round_ in range(args.repeat):
            without.append(timed([single, *search])[0])
            path = os.path.join(folder, f"round{round_}.txt")
            with_journal.append(timed([single, *search, "--output", path])[0])
    plain = statistics.median(without)
    journaled = statistics.median(with_journal)
    print(f"the journal: --output {journaled:.2f} s against {plain:.2f} s without, "
          f"{100 * (journaled / plain - 1):+.1f} % (middle of {args.repeat} rounds)")


def memory(single):
    print("memory of one process with every core, S(n) = 2n over 10^9 numbers:")
    for exponent in (14, 16, 18):
        last = 10**exponent
        megabytes = peak_memory([single, *TRIPERFECT, "--from", str(last - 10**9 + 1), "--to",
                                 str(last)])
        print(f"  near 10^{exponent}: {megabytes:.0f} MB")


def throughput(single, cores):
    """Numbers per second and core near 10^k, on every core."""
    rates = {}
    print(f"time per number on {cores} cores, S(n) = 2n over windows of 2·10^9 numbers:")
    for exponent in (10, 12, 14, 16, 18):
        last = 10**exponent
        count = 2 * 10**9
        took, _ = timed([single, *TRIPERFECT, "--from", str(last - count + 1), "--to", str(last)])
        rates[exponent] = count / took / cores
        print(f"  near 10^{exponent}: {took * 1e9 / count:.2f} ns per number, "
              f"{rates[exponent] / 1e6:.0f} million numbers per second and core")
    print(f"  10^14 against 10^10: {rates[10] / rates[14]:.2f}×")
    return rates


def projection(rates):
    """∫ dn / rate(n) from 2 to L, the rate taken at the decade's end, so the
    projection errs long."""
    def seconds_per_core(limit_exponent):
        total = 0.0
        lower = 2
        for exponent in range(11, limit_exponent + 1):
            upper = 10**exponent
            rate = rates[min((e for e in rates if e >= exponent), default=max(rates))]
            total += (upper - lower) / rate
            lower = upper
        return total

    def readable(seconds):
        for unit, size in (("years", 365.25 * 86400), ("days", 86400), ("hours", 3600)):
            if seconds >= size:
                return f"{seconds / size:.1f} {unit}"
        return f"{seconds / 60:.0f} minutes"

    print("a projection, not a measurement: the throughput per core above, cores that add up "
          "without loss")
    print(f"  {'':14}{'8 cores':>14}{'100 cores':>14}{'1,000 cores':>14}")
    for exponent in (14, 15, 16, 17, 18):
        per_core = seconds_per_core(exponent)
        print(f"  [2, 10^{exponent}]   " +
              "".join(f"{readable(per_core / cores):>14}" for cores in (8, 100, 1000)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--cores", type=int, default=8)
    parser.add_argument("--mpirun", default="mpirun")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    single = os.path.join(args.build, "window", "quandrelle")
    cluster = os.path.join(args.build, "cluster", "quandrelle-mpi")
    shapes(args, single, cluster)
    journal_cost(args, single)
    memory(single)
    projection(throughput(single, args.cores))


if __name__ == "__main__":
    main()
