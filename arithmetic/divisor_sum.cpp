#include "divisor_sum.hpp"

#include "number_text.hpp"

#include <cassert>
#include <cmath>

namespace quandrelle {

std::string PrimePowerEntry(std::int64_t prime, std::int64_t exponent) {
    return FormatSigned(static_cast<double>(prime)) + " '" +
           FormatSigned(static_cast<double>(exponent)) + " , ";
}

void Factorization::divideOut(std::int32_t& n) {
    while (n % TrialDivisor == 0) {
        n /= TrialDivisor;
        ++ExponentCount;
        PrimePower *= TrialDivisor;
        PowerSum += PrimePower;
    }
}

void Factorization::closeDivisor() {
    DivisorSum *= PowerSum;
    if (ExponentCount > 0) {
        FactorText += PrimePowerEntry(TrialDivisor, ExponentCount);
    }
}

void Factorization::FactorizeAndSum(std::int32_t& n) {
    FactorText.clear();
    DivisorSum = 1;
    TrialDivisor = 2;
    ExponentCount = 0;
    PowerSum = 1;
    PrimePower = 1;
    if (n < 1) {
        return;
    }
    assert(n <= 1'000'000'000);
    divideOut(n);
    closeDivisor();
    // Every odd number is tried, not only the primes: an odd composite never
    // divides, because its prime factors are already gone. The stop test uses
    // the reduced n, so the loop ends as soon as the divisor passes the square
    // root of what is left, and 3 is always tried.
    TrialDivisor = 3;
    do {
        ExponentCount = 0;
        PowerSum = 1;
        PrimePower = 1;
        divideOut(n);
        closeDivisor();
        TrialDivisor += 2;
    } while (!(TrialDivisor > std::sqrt(static_cast<double>(n))));
    if (n >= 2) {
        DivisorSum *= static_cast<std::int64_t>(n) + 1;
        FactorText += PrimePowerEntry(n, 1);
    }
}

std::string FactorTextWithLargePrime(std::int32_t n, std::int32_t largePrime) {
    assert(largePrime >= 1 && n % largePrime == 0);
    std::int32_t smallPart = n / largePrime;
    Factorization fields;
    fields.FactorizeAndSum(smallPart);
    if (largePrime > 1) {
        fields.FactorText += PrimePowerEntry(largePrime, 1);
    }
    return fields.FactorText;
}

} // namespace quandrelle
