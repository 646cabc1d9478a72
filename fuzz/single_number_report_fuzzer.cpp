// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text in Text1, then the single-number report: n always within
// 1 … 1,000,000,000, the report in its exact line format, and every number in
// it right, checked against σ computed independently from the listed primes
// (and by brute force for small n).

#include "commands/commands.hpp"
#include "tests/support/output_lines.hpp"
#include "tests/support/primes.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class MemoryWindow : public quandrelle::WindowOperations {
public:
    std::string typed;
    std::string output;
    [[nodiscard]] std::string Text(quandrelle::Control box) const override {
        return box == quandrelle::Control::Text1 ? typed : std::string();
    }
    void SetText(quandrelle::Control box, std::string_view text) override {
        if (box != quandrelle::Control::Text1) {
            std::abort();
        }
        typed = std::string(text);
    }
    void AppendOutput(std::string_view text) override { output += text; }
    void Announce(std::string_view /*summary*/) override {}
    [[nodiscard]] std::string Tag(quandrelle::Control /*button*/) const override { return "1"; }
    void SetTag(quandrelle::Control /*button*/, std::string_view /*text*/) override {}
    [[nodiscard]] int Value() const override { return 1; }
    void EndProgram() override {}
    [[nodiscard]] bool ending() const override { return false; }
    bool PumpEvents() override { return true; }
};

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryWindow window;
    const std::string typed(reinterpret_cast<const char*>(data), size);
    window.typed = typed;
    quandrelle::Commands commands(window);
    commands.reportSingleNumber();

    // One report in its exact line format, its prime powers making n.
    const auto report =
        quandrelle::testing::readReport(window.output, quandrelle::testing::isPrimeByTrialDivision);
    check(report.has_value());
    const std::int64_t n = report->n;
    check(n >= 1 && n <= 1'000'000'000);
    check(report->factored.product == n);
    const std::int64_t sigma = report->factored.sigma;
    if (n <= 100'000) {
        std::int64_t divisors = 0;
        for (std::int64_t d = 1; d <= n; ++d) {
            divisors += n % d == 0 ? d : 0;
        }
        check(divisors == sigma);
    }
    check(report->properSum == sigma - n);
    check(report->difference == sigma - 2 * n);

    // Text1 keeps what was typed, cut to nine characters, unless n was
    // clamped, which writes the clamped n.
    const std::string& after = window.typed;
    if (after == " 1" || after == " 1000000000") {
        check(n == (after == " 1" ? 1 : 1'000'000'000));
    } else {
        check(typed.compare(0, after.size(), after) == 0);
        std::size_t characters = 0;
        for (const char c : after) {
            characters += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
        }
        check(after == typed ? characters <= 9 : characters == 9);
    }
    return 0;
}
