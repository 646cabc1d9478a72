// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the command line's search is past the window's range, measured
// side by side in one run: how soon a stop (Ctrl+C) ends a search near 10^9,
// 10^12 and 10^14; all of [2, 10^10] for S(n) = 2n (the 3-perfect numbers)
// on 8, 2 and 1 cores; the time per number near 10^10 against the window's
// range, on one core; and the same window of numbers by PARI/GP's loop where
// gp is installed. Prints figures and ratios; it passes or fails nothing.
//
//   build/bench/bench/command_line_benchmark [limit]     (limit: 10^10 by default)

#include "arithmetic/sieve_ahead.hpp"
#include "command_line/report_and_search.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using quandrelle::SearchRequest;

// Seconds for the search, its lines written to /dev/null.
double searchSeconds(const SearchRequest& request, unsigned cores) {
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    const std::atomic<int> never{0};
    quandrelle::LineOutput out(fileno(nowhere), never);
    const auto start = std::chrono::steady_clock::now();
    quandrelle::searchToOutput(request, out, nullptr, never, cores > 1 ? cores : 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fclose(nowhere);
    return took.count();
}

// How long a stop (Ctrl+C) takes to end a search of all cores near
// `limit`: the search runs a while, the stop flag is set, and the time until
// the search has returned, its helpers joined, is taken; the longest and
// the middle of `trials` stops at different moments.
void stopLatency(std::uint64_t limit, int trials) {
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    std::vector<double> latencies;
    std::mt19937 random(static_cast<unsigned>(limit));
    for (int trial = 0; trial < trials; ++trial) {
        std::atomic<int> stop{0};
        quandrelle::LineOutput out(fileno(nowhere), stop);
        std::chrono::steady_clock::time_point stopped;
        const auto wait = std::uniform_int_distribution<int>(300, 1500)(random);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            stopped = std::chrono::steady_clock::now();
            stop = 130;
        });
        const std::uint64_t first = limit > 100'000'000'000 ? limit - 100'000'000'000 : 2;
        quandrelle::searchToOutput({2, 0, first, limit}, out, nullptr, stop,
                                   quandrelle::SieveAhead::helpersForThisMachine());
        const auto returned = std::chrono::steady_clock::now();
        stopper.join();
        latencies.push_back(std::chrono::duration<double>(returned - stopped).count());
    }
    std::fclose(nowhere);
    std::sort(latencies.begin(), latencies.end());
    std::printf("  near %.0e: longest %.3f s, middle %.3f s of %d stops\n",
                static_cast<double>(limit), latencies.back(), latencies[latencies.size() / 2],
                trials);
}

// Seconds for PARI/GP's loop over the same numbers, or a negative value
// where gp is not there.
double gpSeconds(std::uint64_t first, std::uint64_t last) {
    const std::string command = "echo 'for(n=" + std::to_string(first) + "," +
                                std::to_string(last) +
                                ",if(sigma(n)==3*n,print(n)))' | gp -q -f >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t limit = argc > 1 ? std::stoull(argv[1]) : 10'000'000'000;
    const unsigned machine = quandrelle::SieveAhead::helpersForThisMachine();
    std::printf("Ctrl+C to the end of a search on every core (goal: at most 0.2 s):\n");
    for (const std::uint64_t near :
         {1'000'000'000ULL, 1'000'000'000'000ULL, 100'000'000'000'000ULL}) {
        stopLatency(near, 7);
    }

    std::printf("S(n) = 2n over [2, %llu]; this process may use %u cores\n",
                static_cast<unsigned long long>(limit), machine > 0 ? machine : 1);
    for (const unsigned cores : {8U, 2U, 1U}) {
        const double seconds = searchSeconds({2, 0, 2, limit}, cores);
        std::printf("  %u cores: %7.2f s, %5.2f ns per number\n", cores, seconds,
                    seconds * 1e9 / static_cast<double>(limit));
    }

    // The same count of numbers, one core: the window's range, and up to
    // the limit.
    constexpr std::uint64_t kCount = 10'000'000;
    const double low = searchSeconds({2, 0, 2, kCount + 1}, 1);
    const double high = searchSeconds({2, 0, limit - kCount + 1, limit}, 1);
    std::printf("10^7 numbers on one core: [2, 10^7] %.2f ns, up to %llu %.2f ns per number: "
                "%.2f×\n",
                low * 1e9 / kCount, static_cast<unsigned long long>(limit), high * 1e9 / kCount,
                high / low);

    // PARI/GP's loop over a window below the limit, against the search of
    // the same window.
    constexpr std::uint64_t kGpCount = 1'000'000;
    const double gp = gpSeconds(limit - kGpCount + 1, limit);
    if (gp < 0) {
        std::printf("PARI/GP: gp is not installed\n");
        return 0;
    }
    const double here = searchSeconds({2, 0, limit - kGpCount + 1, limit}, 1);
    const double everywhere = searchSeconds({2, 0, limit - kGpCount + 1, limit}, machine);
    std::printf("10^6 numbers below %llu: PARI/GP %.2f s, one core %.3f s (%.0f× faster), "
                "every core %.3f s (%.0f× faster)\n",
                static_cast<unsigned long long>(limit), gp, here, gp / here, everywhere,
                gp / everywhere);
    return 0;
}
