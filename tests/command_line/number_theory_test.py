#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line's report and search against independent programs: PARI/GP
for σ and for the numbers a search must list, GNU factor for factorisations,
and known counts of primes. Then as a person uses it: a pipe gets the results
alone, a terminal on standard error shows progress, and Ctrl+C ends the search
with the abort line and status 130.

  number_theory_test.py --program quandrelle --gp gp --factor factor
"""

import argparse
import collections
import os
import pty
import random
import re
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time


def run(program, *arguments):
    done = subprocess.run([program, *arguments], capture_output=True, text=True, check=False,
                          env={**os.environ, "DISPLAY": ""})
    if done.returncode != 0:
        sys.exit(f"{' '.join(arguments)}: status {done.returncode}\n{done.stderr}")
    if done.stderr:
        sys.exit(f"{' '.join(arguments)} wrote to standard error:\n{done.stderr}")
    return done.stdout


def gp(program, script):
    return subprocess.run([program, "-q", "-f", "--default", "parisizemax=200000000"],
                          input=script, capture_output=True, text=True, check=True).stdout


def signed(value):
    return f" {value}" if value >= 0 else str(value)


def report_of(n, factors, sigma):
    powers = "".join(f"{signed(p)} '{signed(k)} , " for p, k in factors)
    return (f"\n n ={signed(n)}\n Primzahlpotenzen{powers}\n S(n)= {signed(sigma - n)}\n"
            f" Differenz S(n)-n:  {signed(sigma - 2 * n)}\n\n")


def factor_with(program, numbers):
    """GNU factor's prime powers of each number."""
    out = subprocess.run([program, *map(str, numbers)], capture_output=True, text=True,
                         check=True).stdout
    result = {}
    for line in out.splitlines():
        n, primes = line.split(":")
        powers = {}
        for p in map(int, primes.split()):
            powers[p] = powers.get(p, 0) + 1
        result[int(n)] = sorted(powers.items())
    return result


def check_reports(args, rng):
    numbers = [1, 2, 8128, 2**64 - 1, 2**64 - 59, 4294967291**2, 3825123056546413051]
    numbers += [rng.getrandbits(bits) | 1 << (bits - 1) for bits in range(2, 65, 2)]
    factors = factor_with(args.factor, numbers)
    sigmas = gp(args.gp, "".join(f"print(sigma({n}))\n" for n in numbers)).split()
    for n, sigma in zip(numbers, map(int, sigmas)):
        expected = report_of(n, factors[n], sigma)
        got = run(args.program, "--report", str(n))
        if got != expected:
            sys.exit(f"--report {n}:\n{got!r}\nexpected from factor and gp:\n{expected!r}")
    print(f"--report: {len(numbers)} numbers as GNU factor and PARI's sigma give them")


def check_window(args, rng, first, width, formats=False):
    """A window of numbers: every condition's hits as gp's σ gives them."""
    last = first + width - 1
    sigmas = [int(s) for s in gp(args.gp, f"for(n={first},{last},print(sigma(n)))\n").split()]
    # The primes; and conditions that some numbers of the window meet, with
    # k1 = ⌊S(n)/n⌋ as it falls.
    conditions = {(0, 1)}
    for n in rng.sample(range(first, last + 1), 4):
        s = sigmas[n - first] - n
        conditions.add((s // n, s - s // n * n))
    hits_total = 0
    for k1, k2 in sorted(conditions):
        got = run(args.program, "--search", str(k1), str(k2), "--to", str(last),
                  "--from", str(first))
        lines = got.split("\n")
        if lines[:2] != ["", "Suche gestartet"] or lines[-3:] != ["", "Suche beendet", ""]:
            sys.exit(f"--search {k1} {k2} from {first}: frame wrong:\n{got[:300]!r}")
        hits = [int(line.split()[0]) for line in lines[2:-3]]
        expected = [n for n in range(first, last + 1)
                    if sigmas[n - first] == (k1 + 1) * n + k2]
        if hits != expected:
            sys.exit(f"--search {k1} {k2} --from {first} --to {last}: {len(hits)} hits, "
                     f"gp finds {len(expected)}; first differences "
                     f"{sorted(set(hits) ^ set(expected))[:5]}")
        # Each hit's prime powers as GNU factor writes them.
        sample = hits[:50]
        factors = factors_of = factor_with(args.factor, sample)
        for line, n in zip(lines[2:], sample):
            powers = "".join(f"{signed(p)} '{signed(k)} , " for p, k in factors[n])
            if line != f"{signed(n)}  Primfaktoren:{powers}":
                sys.exit(f"hit line {line!r}, factor gives {powers!r}")
        hits_total += len(hits)
        if not formats:
            continue
        # The same hits in the formats for scripts: n alone; a table with σ
        # as gp gives it and the factors as GNU factor does; their count. On
        # two cores: the window is small.
        search = ["--search", str(k1), str(k2), "--to", str(last), "--from", str(first),
                  "--threads", str(min(2, os.cpu_count() or 1))]
        if run(args.program, *search, "--format", "numbers") != "".join(f"{n}\n" for n in hits):
            sys.exit(f"--format numbers of {k1} {k2} from {first} differs from the hits")
        rows = run(args.program, *search, "--format", "tsv").split("\n")
        if rows[0] != "n\tk1\tk2\tsigma\tfactors" or rows[-1] != "" or len(rows) != len(hits) + 2:
            sys.exit(f"--format tsv of {k1} {k2} from {first}: {rows[:2]}, {len(rows)} rows")
        for row, n in zip(rows[1:], hits):
            factors = "*".join(f"{p}^{k}" if k > 1 else str(p)
                               for p, k in factors_of[n]) if n in factors_of else None
            fields = row.split("\t")
            if (fields[:4] != [str(n), str(k1), str(k2), str(sigmas[n - first])] or
                    (factors is not None and fields[4] != factors)):
                sys.exit(f"tsv row {row!r}: gp's sigma {sigmas[n - first]}, factor {factors}")
        if run(args.program, *search, "--count") != f"{len(hits)}\n":
            sys.exit(f"--count of {k1} {k2} from {first} is not the {len(hits)} hits")
    print(f"--search from {first}, {width} numbers: {len(conditions)} conditions, "
          f"{hits_total} hits as gp's sigma gives them"
          f"{', also as numbers, a table and a count' if formats else ''}")


def pairs_of(n, sigma, k1s, k2s):
    """The pairs (k1, k2) of the ranges that n meets: σ(n) = (k1 + 1)·n + k2."""
    return [(k1, sigma - (k1 + 1) * n) for k1 in k1s if sigma - (k1 + 1) * n in k2s]


def check_ranges(args, first, width):
    """Ranges of K1 and K2 against gp's σ, against the single conditions they
    hold, and their counts against their hits."""
    last = first + width - 1
    sigmas = [int(s) for s in gp(args.gp, f"for(n={first},{last},print(sigma(n)))\n").split()]
    window = ["--from", str(first), "--to", str(last)]
    for k1s, k2s in [("1", "-100..100"), ("0..3", "-50..50"), ("*", "0..1"), ("2..5", "-7")]:
        def values(text, every=range(0, 64)):
            low, _, high = text.partition("..")
            return every if text == "*" else range(int(low), int(high or low) + 1)
        expected = [(n, k1, k2) for n in range(first, last + 1)
                    for k1, k2 in pairs_of(n, sigmas[n - first], values(k1s), values(k2s))]
        rows = run(args.program, "--search", k1s, k2s, *window, "--format", "tsv").split("\n")
        got = [tuple(int(field) for field in row.split("\t")[:3]) for row in rows[1:-1]]
        if got != expected:
            sys.exit(f"--search {k1s} {k2s} {window}: {len(got)} hits, gp gives {len(expected)}; "
                     f"first differences {sorted(set(got) ^ set(expected))[:5]}")
        numbers = run(args.program, "--search", k1s, k2s, *window, "--format", "numbers")
        if numbers != "".join(f"{n}\n" for n in sorted({n for n, _, _ in expected})):
            sys.exit(f"--search {k1s} {k2s} --format numbers: not each hit's number once")
        counts = collections.Counter((k1, k2) for _, k1, k2 in expected)
        lines = "".join(f"{k1}\t{k2}\t{counts[k1, k2]}\n" for k1, k2 in sorted(counts))
        if run(args.program, "--search", k1s, k2s, *window, "--count") != \
                f"{lines}{len(expected)}\n":
            sys.exit(f"--search {k1s} {k2s} --count is not the count of its hits")
        text = run(args.program, "--search", k1s, k2s, *window).split("\n")[2:-3]
        if [tuple(map(int, re.match(r" (\d+)  k1 = ?(-?\d+)  k2 = ?(-?\d+)  Primfaktoren:",
                                     line).groups())) for line in text] != expected:
            sys.exit(f"--search {k1s} {k2s}: the text's lines do not name the hits' pairs")
    # The union of the single conditions that a range holds, hit for hit.
    union = sorted((n, 1, k2) for k2 in range(-6, 7) for n in map(int, run(
        args.program, "--search", "1", str(k2), *window, "--format", "numbers").split()))
    rows = run(args.program, "--search", "1", "-6..6", *window, "--format", "tsv").split("\n")
    if [tuple(int(field) for field in row.split("\t")[:3]) for row in rows[1:-1]] != union:
        sys.exit("--search 1 -6..6 is not the union of the 13 single conditions")
    print(f"ranges from {first}, {width} numbers: as gp's sigma gives them, the union of their "
          f"single conditions, each number once, their counts")


def check_every_k1(args):
    """--search '*' against brute force: every multiply-perfect number below
    2·10^5 and every σ(n) = k·n + d for |d| ≤ 3, from n = 1."""
    last = 200_000
    sigma = [0] * (last + 1)
    for d in range(1, last + 1):
        for m in range(d, last + 1, d):
            sigma[m] += d
    for k2s, k2_values in [("0", range(0, 1)), ("-3..3", range(-3, 4))]:
        expected = [(n, k1, k2) for n in range(1, last + 1)
                    for k1, k2 in pairs_of(n, sigma[n], range(0, 8), k2_values)]
        rows = run(args.program, "--search", "*", k2s, "--from", "1", "--to", str(last),
                   "--format", "tsv").split("\n")
        got = [tuple(int(field) for field in row.split("\t")[:3]) for row in rows[1:-1]]
        if got != expected:
            sys.exit(f"--search '*' {k2s}: {len(got)} hits, brute force {len(expected)}; "
                     f"first differences {sorted(set(got) ^ set(expected))[:5]}")
    print(f"--search '*' up to {last} as brute force gives it")


def written(search, hits, sigma_of, factors):
    """What a search writes with its hits, in its format or as a count."""
    k1, k2 = int(search[1]), int(search[2])
    if "--count" in search:
        return f"{len(hits)}\n"
    fmt = search[search.index("--format") + 1] if "--format" in search else "text"
    if fmt == "numbers":
        return "".join(f"{n}\n" for n in hits)
    if fmt == "tsv":
        return "n\tk1\tk2\tsigma\tfactors\n" + "".join(
            f"{n}\t{k1}\t{k2}\t{sigma_of(n)}\t"
            f"{'*'.join(f'{p}^{k}' if k > 1 else str(p) for p, k in factors[n]) or '1'}\n"
            for n in hits)
    lines = "".join(f"{signed(n)}  Primfaktoren:"
                    f"{''.join(f'{signed(p)} {chr(39)}{signed(k)} , ' for p, k in factors[n])}\n"
                    for n in hits)
    return f"\nSuche gestartet\n{lines}\nSuche beendet\n"


# Searches of S(n) = k2, which sieve only up to (k2 − 1)² or list the primes:
# (k2, from, to). The hits as gp's σ gives them.
K1_ZERO = [
    (-5, 2, 30_000), (-1, 1, 30_000), (0, 1, 30_000), (0, 2, 30_000), (1, 1, 30_000),
    (1, 10_007, 60_000), (2, 1, 30_000), (3, 2, 30_000), (30, 100, 60_000),
    (130, 1, 60_000), (250, 16_000, 60_000),
]


def check_k1_zero(args):
    last = max(to for _, _, to in K1_ZERO)
    sigmas = [0] + [int(s) for s in gp(args.gp, f"for(n=1,{last},print(sigma(n)))\n").split()]
    runs = 0
    with tempfile.TemporaryDirectory() as folder:
        for k2, first, to in K1_ZERO:
            hits = [n for n in range(first, to + 1) if sigmas[n] - n == k2]
            factors = factor_with(args.factor, hits) if hits else {}
            factors.setdefault(1, [])
            for form in (["--format", "text"], ["--format", "numbers"], ["--format", "tsv"],
                         ["--count"]):
                search = ["--search", "0", str(k2), "--from", str(first), "--to", str(to), *form]
                expected = written(search, hits, lambda n: sigmas[n], factors)
                got = run(args.program, *search)
                if got != expected:
                    sys.exit(f"{' '.join(search)}: {got[:200]!r}…, gp's σ gives "
                             f"{expected[:200]!r}…")
                # The same bytes into a file, whose journal --check sieves again.
                path = os.path.join(folder, f"{k2}-{first}-{form[-1]}")
                run(args.program, *search, "--output", path)
                with open(path, encoding="utf-8") as file:
                    if file.read() != expected:
                        sys.exit(f"{' '.join(search)} --output: not what standard output gets")
                checked = run(args.program, "--check", path)
                if not re.search(r"(alle stimmen|er stimmt)\n$", checked):
                    sys.exit(f"--check of {' '.join(search)}: {checked}")
                runs += 1
    # The bound far below the limit: every n ≤ 999² with S(n) = 1000, at once
    # (a minute is far above it); and the searches with no hit at all.
    hits = [int(n) for n in gp(args.gp, "for(n=1,999^2,if(sigma(n)-n==1000,print(n)))\n").split()]
    factors = factor_with(args.factor, hits)
    for k2, first, found in ((1000, 2, hits), (-1, 2, []), (0, 2, []), (0, 1, [1])):
        search = ["--search", "0", str(k2), "--from", str(first), "--to", "1e16"]
        done = subprocess.run([args.program, *search], capture_output=True, text=True,
                              timeout=60, check=False, env={**os.environ, "DISPLAY": ""})
        expected = written(search, found, None, {**factors, 1: []})
        if done.returncode != 0 or done.stdout != expected:
            sys.exit(f"{' '.join(search)}: status {done.returncode}, "
                     f"{len(done.stdout)} bytes, not the {len(found)} hits of gp")
    print(f"S(n) = k2: {len(K1_ZERO)} searches in every format, to standard output and into a "
          f"file that --check passes ({runs} each), as gp's σ gives them; up to 10^16 with no "
          f"hit, 1 alone, and the {len(hits)} hits of S(n) = 1000 below 999², each at once")


def check_known_counts(args):
    # π(10^k), and the perfect numbers, which are σ(n) = 2n.
    for k, count in enumerate([4, 25, 168, 1229, 9592, 78498, 664579], start=1):
        lines = run(args.program, "--search", "0", "1", "--to", str(10**k)).count("\n")
        if lines - 4 != count:
            sys.exit(f"primes up to 10^{k}: {lines - 4}, not {count}")
    for k, count in ((8, 5761455), (9, 50847534)):
        if run(args.program, "--search", "0", "1", "--to", f"1e{k}", "--count") != f"{count}\n":
            sys.exit(f"--count of the primes up to 10^{k} is not π(10^{k})")
    perfect = run(args.program, "--search", "1", "0", "--to", "40000000")
    found = re.findall(r"^ (\d+)  ", perfect, re.M)
    if found != ["6", "28", "496", "8128", "33550336"]:
        sys.exit(f"perfect numbers: {found}")
    print("π(10^k) for k ≤ 7 (k = 8, 9 by --count) and the perfect numbers below 4·10^7 are right")


def check_interrupt(args):
    """Progress on a terminal, results alone in the pipe, Ctrl+C."""
    first = 10**12
    main, terminal = pty.openpty()
    process = subprocess.Popen([args.program, "--search", "0", "1", "--from", str(first),
                                "--to", str(first + 10**11)],
                               stdout=subprocess.PIPE, stderr=terminal, text=True,
                               env={**os.environ, "DISPLAY": ""})
    os.close(terminal)
    # The results are read at some 6 MB a second, so that the search waits
    # for the pipe now and then, as behind a slow reader, and what it finds
    # before Ctrl+C stays within what PARI/GP lists again in seconds: read
    # as fast as they come, the primes of three seconds take it a minute.
    out = []

    def read_slowly():
        pieces = []
        while piece := process.stdout.read(1 << 16):
            pieces.append(piece)
            time.sleep(0.01)
        out.append("".join(pieces))

    reader = threading.Thread(target=read_slowly)
    reader.start()
    shown = b""
    deadline = time.monotonic() + 60
    while b"Zahlen/s" not in shown and time.monotonic() < deadline:
        if select.select([main], [], [], 1)[0]:
            shown += os.read(main, 4096)
    if b"Zahlen/s" not in shown:
        process.kill()
        sys.exit(f"no progress on the terminal: {shown!r}")
    process.send_signal(signal.SIGINT)
    process.wait(timeout=60)
    reader.join()
    os.close(main)
    if process.returncode != 130:
        sys.exit(f"after Ctrl+C: status {process.returncode}")
    lines = out[0].split("\n")
    stopped = re.fullmatch(r"Suche abgebrochen bei (\d+)", lines[-2])
    if lines[:2] != ["", "Suche gestartet"] or lines[-3] != "" or not stopped:
        sys.exit(f"after Ctrl+C: {lines[:2]} … {lines[-3:]}")
    next_number = int(stopped.group(1))
    hits = [int(line.split()[0]) for line in lines[2:-3]]
    if any("Zahlen/s" in line or "%" in line for line in lines):
        sys.exit("progress reached standard output")
    if not hits or hits[-1] >= next_number or (next_number - first) % 16384 != 0:
        sys.exit(f"stopped at {next_number} after {len(hits)} hits up to {hits[-1:]}")
    # Every prime before the abort is listed.
    expected = [int(p) for p in gp(args.gp, f"forprime(p={first},{next_number - 1},print(p))\n"
                                   ).split()]
    if hits != expected:
        sys.exit(f"before {next_number}: {len(hits)} hits, {len(expected)} primes")
    print(f"Ctrl+C after {shown.decode(errors='replace').split(chr(13))[-1].strip()!r}: "
          f"status 130, stopped at {next_number} with all {len(hits)} primes before it")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--gp", required=True)
    parser.add_argument("--factor", required=True)
    args = parser.parse_args()
    rng = random.Random(2026)
    check_reports(args, rng)
    check_window(args, rng, 10**10 - 50_000, 100_000, formats=True)
    check_window(args, rng, 10**12 + rng.randrange(10**6), 100_000)
    check_window(args, rng, 10**17 + rng.randrange(10**9), 10_000)
    check_window(args, rng, 10**18 - 10_000 + 1, 10_000)
    check_ranges(args, 10**12 - 20_000, 40_000)
    check_every_k1(args)
    check_k1_zero(args)
    check_known_counts(args)
    check_interrupt(args)


if __name__ == "__main__":
    main()
