// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text in Text1, then the single-number report: n always within
// 1 … 1,000,000,000, the report in its exact line format, and every number in
// it right, checked against σ computed independently from the listed primes
// (and by brute force for small n).

#include "commands/commands.hpp"
#include "tests/support/output_lines.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// A number written with its sign position; aborts on anything else.
std::int64_t readSigned(std::string_view text) {
    const auto value = quandrelle::testing::readSigned(text);
    check(value.has_value());
    return *value;
}

bool isPrime(std::int64_t p) {
    if (p < 2) {
        return false;
    }
    for (std::int64_t d = 2; d * d <= p; ++d) {
        if (p % d == 0) {
            return false;
        }
    }
    return true;
}

std::string take(const std::string& text, std::size_t& at, const std::string& prefix) {
    check(text.compare(at, prefix.size(), prefix) == 0);
    const std::size_t end = text.find("\r\n", at);
    check(end != std::string::npos);
    std::string rest = text.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 2;
    return rest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryWindow window;
    const std::string typed(reinterpret_cast<const char*>(data), size);
    window.typed = typed;
    quandrelle::Commands commands(window);
    commands.reportSingleNumber();

    const std::string& out = window.output;
    check(out.compare(0, 2, "\r\n") == 0);
    std::size_t at = 2;
    const std::int64_t n = readSigned(take(out, at, " n ="));
    check(n >= 1 && n <= 1'000'000'000);

    // The list: " p ' k , " entries with ascending primes whose powers make n.
    const auto list =
        quandrelle::testing::readPrimePowerList(take(out, at, " Primzahlpotenzen"), isPrime);
    check(list.has_value() && list->product == n);
    const std::int64_t sigma = list->sigma;
    if (n <= 100'000) {
        std::int64_t divisors = 0;
        for (std::int64_t d = 1; d <= n; ++d) {
            divisors += n % d == 0 ? d : 0;
        }
        check(divisors == sigma);
    }
    check(readSigned(take(out, at, " S(n)= ")) == sigma - n);
    check(readSigned(take(out, at, " Differenz S(n)-n:  ")) == sigma - 2 * n);
    check(out.substr(at) == "\r\n");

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
