#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Many conditions in one pass against one, measured side by side in one run
on one core (it passes or fails nothing): the CPU time of a --count over the
same numbers for S(n) = 2n alone, for |σ(n) − 2n| ≤ 100 (K2 -100..100), for
the multiply-perfect numbers of every abundancy (K1 *), for K1 1..5, and the
201 single conditions that -100..100 stands for, from the time of one; the
rounds are interleaved, and the best of them counts.

  bench/ranges_benchmark.py --build build/bench [--from 1e12] [--numbers 3e8] [--rounds 3]
"""

import argparse
import os
import resource
import subprocess

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""}
CONDITIONS = [("1", "0"), ("1", "-100..100"), ("*", "0"), ("1..5", "0"), ("*", "-100..100")]


def cpu_seconds(program, core, k1, k2, first, last):
    """CPU time of one --count on one core, and what it printed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(["taskset", "-c", str(core), program, "--search", k1, k2,
                           "--from", str(first), "--to", str(last), "--threads", "1", "--count"],
                          capture_output=True, text=True, env=ENVIRONMENT, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime,
            done.stdout.strip().split("\n")[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--from", dest="first", type=float, default=1e12)
    parser.add_argument("--numbers", type=float, default=3e8)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = os.path.join(args.build, "window", "quandrelle")
    first = int(args.first)
    last = first + int(args.numbers) - 1
    core = sorted(os.sched_getaffinity(0))[-1]
    best = {}
    hits = {}
    for _ in range(args.rounds):
        for k1, k2 in CONDITIONS:
            seconds, hits[k1, k2] = cpu_seconds(program, core, k1, k2, first, last)
            best[k1, k2] = min(seconds, best.get((k1, k2), seconds))
    one = best[CONDITIONS[0]]
    print(f"{int(args.numbers):,} numbers from {first:,}, one core (core {core}), "
          f"best of {args.rounds} interleaved rounds, CPU time of --count:")
    for k1, k2 in CONDITIONS:
        print(f"  --search {k1:>5} {k2:<10} {best[k1, k2]:7.2f} s  {best[k1, k2] / one:5.2f}× "
              f"one condition, {int(hits[k1, k2]):,} hits")
    print(f"  201 single searches for -100..100 would take {201 * one:.0f} s, "
          f"{201 * one / best['1', '-100..100']:.0f}× the range")


if __name__ == "__main__":
    main()
