// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sieve against a plain one (plain_sieve.hpp) on one core:
// the CPU time per number of each over the same range near 10^10, 10^12,
// 10^14, 10^16, 10^17 and 10^18, S(n) = 2n counted and σ's checksum kept by
// both, taken by turns and printed side by side with their ratio. The
// program's side is what a search on one core runs: DivisorSumSieve, with
// the condition in its last pass, through SieveAhead without helpers.
// Before timing anything it checks the plain sieve against σ by trial
// division and both sieves against each other, and stops if they
// disagree. Prints figures and ratios; it passes or fails no timing.
//
//   taskset -c 2 build/bench/bench/plain_sieve_benchmark [numbers] [rounds]
//   (numbers: 3·10^8 a range by default; rounds: 3)

#include "arithmetic/search_condition.hpp"
#include "arithmetic/sieve_ahead.hpp"
#include "plain_sieve.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Outcome {
    std::uint64_t hits;
    std::uint64_t checksum;
    double seconds; // CPU time of the sieving, not of making the sieve
};

Outcome plainRun(std::uint64_t first, std::uint64_t last, std::uint64_t k1, std::int64_t k2) {
    plain::PlainSieve sieve(last);
    const double before = cpuSeconds();
    const plain::SieveResult result = sieve.run(first, last, k1, k2);
    return {result.hits, result.checksum, cpuSeconds() - before};
}

Outcome programRun(std::uint64_t first, std::uint64_t last, std::uint64_t k1, std::int64_t k2) {
    const quandrelle::SearchCondition condition(static_cast<std::int64_t>(k1), k2);
    quandrelle::SieveAhead ahead(first, last, 0, condition);
    const double before = cpuSeconds();
    Outcome outcome{0, 0, 0};
    while (ahead.blocksAhead() > 0) {
        const quandrelle::SieveAhead::Block block = ahead.next(condition);
        outcome.hits += block.hits.size();
        outcome.checksum += block.checksum;
    }
    outcome.seconds = cpuSeconds() - before;
    return outcome;
}

std::uint64_t sigmaByDivision(std::uint64_t n) {
    std::uint64_t sigma = 1;
    const auto divideOut = [&](std::uint64_t p) {
        std::uint64_t sum = 1;
        std::uint64_t power = 1;
        while (n % p == 0) {
            n /= p;
            power *= p;
            sum += power;
        }
        sigma *= sum;
    };
    divideOut(2);
    divideOut(3);
    for (std::uint64_t p = 5; p * p <= n; p += 6) {
        divideOut(p);
        divideOut(p + 2);
    }
    return n > 1 ? sigma * (n + 1) : sigma;
}

Outcome bruteRun(std::uint64_t first, std::uint64_t last, std::uint64_t k1, std::int64_t k2) {
    Outcome outcome{0, 0, 0};
    for (std::uint64_t n = first; n <= last; ++n) {
        const std::uint64_t sigma = sigmaByDivision(n);
        outcome.hits += sigma == (k1 + 1) * n + static_cast<std::uint64_t>(k2) ? 1 : 0;
        outcome.checksum += sigma * (2 * n + 1);
    }
    return outcome;
}

bool same(const char* what, const Outcome& a, const Outcome& b) {
    if (a.hits == b.hits && a.checksum == b.checksum) {
        return true;
    }
    std::printf(
        "MISMATCH %s: %llu hits, checksum %llu against %llu, %llu\n", what,
        static_cast<unsigned long long>(a.hits), static_cast<unsigned long long>(a.checksum),
        static_cast<unsigned long long>(b.hits), static_cast<unsigned long long>(b.checksum));
    return false;
}

// The plain sieve against trial division, and both sieves against each
// other, for S(n) = 2n and for the primes (S(n) = 1), on ranges that start
// at 1, cross blocks, end in a short block, and lie near each magnitude.
bool selfCheck() {
    struct Case {
        std::uint64_t first;
        std::uint64_t last;
        bool brute; // trial division affordable
    };
    const std::vector<Case> cases = {
        {1, 600'000, true},
        // 10,011,003,025 = 25 · 20,011², a square of a bucket's prime.
        {10'011'003'025ULL - 9'000, 10'011'003'025ULL + 8'000, true},
        {10'000'000'000ULL - 3'000'000, 10'000'000'000ULL, false},
        {1'000'000'000'000ULL, 1'000'000'000'000ULL + 2'000'000, false},
        {100'000'000'000'000ULL, 100'000'000'000'000ULL + 2'000'000, false},
        {10'000'000'000'000'000ULL - 2'000'000, 10'000'000'000'000'000ULL, false},
        {1'000'000'000'000'000'000ULL - 2'000'000, 1'000'000'000'000'000'000ULL, false},
    };
    bool good = true;
    for (const Case& c : cases) {
        for (const auto& [k1, k2] : {std::pair<std::uint64_t, std::int64_t>{2, 0}, {0, 1}}) {
            const Outcome plainOne = plainRun(c.first, c.last, k1, k2);
            good =
                same("plain against the program", plainOne, programRun(c.first, c.last, k1, k2)) &&
                good;
            if (c.brute) {
                good = same("plain against trial division", plainOne,
                            bruteRun(c.first, c.last, k1, k2)) &&
                       good;
            }
        }
    }
    // Known counts: π(600,000) = 49,098 primes (S(n) = 1 leaves out n = 1),
    // and the 3-perfect numbers 120, 672 and 523,776 below 600,000.
    good =
        plainRun(1, 600'000, 0, 1).hits == 49'098 && plainRun(1, 600'000, 2, 0).hits == 3 && good;
    return good;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t numbers = argc > 1 ? std::stoull(argv[1]) : 300'000'000;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    if (!selfCheck()) {
        std::printf("the sieves disagree: nothing timed\n");
        return 1;
    }
    std::printf("self-check passed: plain sieve = trial division = the program's sieve\n");
    std::printf("S(n) = 2n over %llu numbers, CPU ns a number, %d rounds by turns (best)\n",
                static_cast<unsigned long long>(numbers), rounds);
    std::printf("%-8s %10s %10s %8s\n", "near", "plain", "program", "ratio");
    for (const std::uint64_t near :
         {10'000'000'000ULL, 1'000'000'000'000ULL, 100'000'000'000'000ULL,
          10'000'000'000'000'000ULL, 100'000'000'000'000'000ULL, 1'000'000'000'000'000'000ULL}) {
        const std::uint64_t last = near;
        const std::uint64_t first = near - numbers + 1;
        double plainBest = 1e300;
        double programBest = 1e300;
        for (int round = 0; round < rounds; ++round) {
            const Outcome plainOne = plainRun(first, last, 2, 0);
            const Outcome programOne = programRun(first, last, 2, 0);
            if (!same("timed range", plainOne, programOne)) {
                return 1;
            }
            plainBest = std::min(plainBest, plainOne.seconds);
            programBest = std::min(programBest, programOne.seconds);
            std::printf("  round %d: %.3f against %.3f ns (%.3f×)\n", round + 1,
                        plainOne.seconds * 1e9 / static_cast<double>(numbers),
                        programOne.seconds * 1e9 / static_cast<double>(numbers),
                        programOne.seconds / plainOne.seconds);
        }
        std::printf("%-8.0e %10.3f %10.3f %7.3f×\n", static_cast<double>(near),
                    plainBest * 1e9 / static_cast<double>(numbers),
                    programBest * 1e9 / static_cast<double>(numbers), programBest / plainBest);
        std::fflush(stdout);
    }
    return 0;
}
