#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The sieve against a plain one, and one core against eight, side by side
in one run (it passes or fails nothing; compare the ratios of one run):

- plain_sieve_benchmark pinned to one core: the CPU time per number of the
  plain sieve and of the program's, near 10^10, 10^12, 10^14, 10^16, 10^17 and 10^18;
- the cores: `quandrelle --search 2 0 --count` over the same range near each
  magnitude with --threads 1 on one core, with --threads 8 on eight, and as
  eight processes of --threads 1, each on one of the eight cores and an
  eighth of the range: the wall time, the speed-up against one core, and the
  CPU time of all threads against one core's.

  bench/plain_sieve_benchmark.py --build build/bench [--cores 4-11] [--numbers 300000000]
"""

import argparse
import os
import resource
import subprocess
import sys
import time

ENVIRONMENT = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": ""}
MAGNITUDES = [10**10, 10**12, 10**14, 10**16, 10**17, 10**18]


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_all(commands):
    """Wall seconds and CPU seconds of the commands run side by side,
    checking that each succeeds; their outputs."""
    cpu = cpu_of_children()
    start = time.monotonic()
    running = [subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, env=ENVIRONMENT) for command in commands]
    outputs = []
    for command, process in zip(commands, running):
        out, err = process.communicate()
        if process.returncode != 0:
            sys.exit(f"{' '.join(command)}: {process.returncode}\n{err}")
        outputs.append(out)
    return time.monotonic() - start, cpu_of_children() - cpu, outputs


def cores_listed(text):
    cores = []
    for part in text.split(","):
        low, _, high = part.partition("-")
        cores.extend(range(int(low), int(high or low) + 1))
    return cores


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--cores", default="4-11", help="eight cores to pin to (taskset's list)")
    parser.add_argument("--numbers", type=int, default=300_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--skip-plain", action="store_true")
    args = parser.parse_args()
    cores = cores_listed(args.cores)
    if len(cores) != 8:
        sys.exit("--cores must name eight cores")
    program = os.path.join(args.build, "window", "quandrelle")

    if not args.skip_plain:
        command = ["taskset", "-c", str(cores[0]),
                   os.path.join(args.build, "bench", "plain_sieve_benchmark"),
                   str(args.numbers), str(args.rounds)]
        print("$", " ".join(command), flush=True)
        if subprocess.run(command, check=False).returncode != 0:
            sys.exit("plain_sieve_benchmark failed")

    print(f"\nthe cores: S(n) = 2n over {args.numbers} numbers up to each magnitude, "
          f"cores {args.cores}, best of {args.rounds} by turns")
    print(f"{'near':8} {'1 core':>8} {'8 threads':>10} {'speed-up':>9} {'CPU':>7} "
          f"{'8 procs':>8} {'speed-up':>9} {'CPU':>7}")
    for near in MAGNITUDES:
        first = near - args.numbers + 1
        search = [program, "--search", "2", "0", "--count"]
        one = ["taskset", "-c", str(cores[0]), *search, "--from", str(first), "--to", str(near),
               "--threads", "1"]
        eight = ["taskset", "-c", args.cores, *search, "--from", str(first), "--to", str(near),
                 "--threads", "8"]
        eighth = args.numbers // 8
        processes = []
        for k, core in enumerate(cores):
            low = first + k * eighth
            high = near if k == 7 else low + eighth - 1
            processes.append(["taskset", "-c", str(core), *search, "--from", str(low),
                              "--to", str(high), "--threads", "1"])
        best = {}
        for _ in range(args.rounds):
            for name, commands in (("one", [one]), ("eight", [eight]), ("procs", processes)):
                wall, cpu, outputs = run_all(commands)
                hits = sum(int(out.split()[0]) for out in outputs)
                if name in best and best[name][2] != hits:
                    sys.exit(f"{name}: {hits} hits against {best[name][2]}")
                if name not in best or wall < best[name][0]:
                    best[name] = (wall, cpu, hits)
        if not best["one"][2] == best["eight"][2] == best["procs"][2]:
            sys.exit(f"the hits differ: {best}")
        w1, c1, _ = best["one"]
        w8, c8, _ = best["eight"]
        wp, cp, _ = best["procs"]
        print(f"{near:<8.0e} {w1:7.2f}s {w8:9.2f}s {w1 / w8:8.2f}× {c8 / c1:6.2f}× "
              f"{wp:7.2f}s {w1 / wp:8.2f}× {cp / c1:6.2f}×", flush=True)


if __name__ == "__main__":
    main()
