#include "commands.hpp"

#include "arithmetic/divisor_sum_sieve.hpp"
#include "arithmetic/number_text.hpp"

#include <algorithm>

namespace quandrelle {

namespace {

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    DepthGuard(DepthGuard&&) = delete;
    DepthGuard& operator=(DepthGuard&&) = delete;
    ~DepthGuard() { --depth_; }

private:
    int& depth_;
};

} // namespace

void Commands::RequestAbort() {
    window_.SetTag(Control::Command6, FormatPlain(0));
}

void Commands::Search() {
    if (searchDepth_ >= kMaxSearchDepth) {
        return;
    }
    const DepthGuard level(searchDepth_);
    window_.AppendOutput("\r\nSuche gestartet\r\n");
    // Read once: moving the scroll bar during the search changes only the text.
    const std::int32_t limit = RoundToInt32(ParseLeadingNumber(window_.Text(Control::txtGrenze)));
    DivisorSumSieve sieve(static_cast<std::uint32_t>(std::max(limit, 1)));
    double k1 = 0;
    double k2 = 0;
    // The event pump runs once per number and is the only way the abort
    // button, the coefficient buttons, typing and the exit button reach the
    // search. The flag and the coefficients can only change while it handles
    // events, so they are read at the first number and again only after a
    // pump that looked for events. The counter is wider than the limit so
    // that it cannot overflow at the end.
    for (std::int64_t n = 2; n <= limit; ++n) {
        if (window_.PumpEvents() || n == 2) {
            if (window_.Ending()) {
                return;
            }
            if (ParseLeadingNumber(window_.Tag(Control::Command6)) == 0) {
                window_.SetTag(Control::Command6, FormatPlain(1));
                window_.AppendOutput("\r\nSuche abgebrochen bei" +
                                     FormatSigned(static_cast<double>(n)) + "\r\n");
                return;
            }
            k2 = ParseLeadingNumber(window_.Text(Control::txtK2));
            k1 = ParseLeadingNumber(window_.Text(Control::txtK1));
        }
        const auto number = static_cast<std::uint32_t>(n);
        const auto properSum = static_cast<std::int64_t>(sieve.sigma(number)) - n;
        // Exact equality of the whole number S(n) with k1·n + k2 in double
        // precision; S(n) < 2^53, so converting it loses nothing.
        if (static_cast<double>(properSum) == k1 * static_cast<double>(n) + k2) {
            window_.AppendOutput(
                FormatSigned(static_cast<double>(n)) + "  Primfaktoren:" +
                FactorTextWithLargePrime(static_cast<std::int32_t>(n),
                                         static_cast<std::int32_t>(sieve.largePrime(number))) +
                "\r\n");
        }
    }
    window_.AppendOutput("\r\nSuche beendet\r\n");
}

} // namespace quandrelle
