// SPDX-License-Identifier: GPL-3.0-or-later
#include "number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace quandrelle {

namespace {

bool isSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks a text, passing over the characters that reading numbers ignores.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) { skip(); }
    [[nodiscard]] char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void advance() {
        ++pos_;
        skip();
    }

private:
    void skip() {
        while (pos_ < text_.size() && isSkipped(text_[pos_])) {
            ++pos_;
        }
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

// An exponent beyond 10^15 is outside the double range for any mantissa a text
// can hold, so the exponent saturates there instead of overflowing.
constexpr long long kExponentCap = 1'000'000'000'000'000;

// A number whose leading digit stands more than 400 places above or below the
// units lies far outside the doubles (about 10^308 down to 10^-324) whatever
// its other digits: it saturates or vanishes without being converted, so
// that the exponent handed to from_chars stays as small as the text is long.
constexpr long long kFarOutsideDoubles = 400;

// The grammar, one part at a time: [sign] digits [. digits] [E|D [sign] digits].

// An optional sign; true for a minus sign.
bool readSign(Reader& in) {
    const char sign = in.peek();
    if (sign != '+' && sign != '-') {
        return false;
    }
    in.advance();
    return sign == '-';
}

// Digits with an optional decimal point, kept as the significant digits
// without leading zeros and the power of ten that scales them: the decimal
// point only moves that power.
struct Mantissa {
    std::string digits;
    long long scale = 0;
};

Mantissa readMantissa(Reader& in) {
    Mantissa mantissa;
    const auto readDigits = [&](bool afterPoint) {
        for (; isDigit(in.peek()); in.advance()) {
            if (!mantissa.digits.empty() || in.peek() != '0') {
                mantissa.digits.push_back(in.peek());
            }
            mantissa.scale -= afterPoint ? 1 : 0;
        }
    };
    readDigits(false);
    if (in.peek() == '.') {
        in.advance();
        readDigits(true);
    }
    return mantissa;
}

// An optional exponent: E or D in either case, an optional sign and digits;
// 0 where there is none, or no digits follow the letter.
long long readExponent(Reader& in) {
    const char mark = in.peek();
    if (mark != 'e' && mark != 'E' && mark != 'd' && mark != 'D') {
        return 0;
    }
    in.advance();
    const bool negative = readSign(in);
    long long exponent = 0;
    for (; isDigit(in.peek()); in.advance()) {
        exponent = std::min(kExponentCap, exponent * 10 + (in.peek() - '0'));
    }
    return negative ? -exponent : exponent;
}

// digits · 10^scale as the nearest double; beyond the largest double, the
// largest double.
double toDouble(std::string digits, long long scale) {
    const long long magnitude = scale + static_cast<long long>(digits.size()); // < 10^magnitude
    constexpr double kLargest = std::numeric_limits<double>::max();
    if (magnitude > kFarOutsideDoubles) {
        return kLargest;
    }
    if (magnitude < -kFarOutsideDoubles) {
        return 0.0;
    }
    // The digits and the scale say exactly which number was typed; from_chars
    // rounds it correctly and, unlike strtod, ignores the locale.
    digits += 'e';
    digits += std::to_string(scale);
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::scientific);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        return magnitude > 0 ? kLargest : 0.0;
    }
    return std::isinf(value) ? kLargest : value;
}

} // namespace

double ParseLeadingNumber(std::string_view text) {
    Reader in(text);
    const bool negative = readSign(in);
    Mantissa mantissa = readMantissa(in);
    if (mantissa.digits.empty()) {
        return 0.0; // no digit at all, or only zeros
    }
    const long long exponent = readExponent(in);
    const double value = toDouble(std::move(mantissa.digits), mantissa.scale + exponent);
    return negative && value != 0.0 ? -value : value;
}

void appendPlain(std::string& text, double number) {
    std::array<char, 64> buffer{};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    std::to_chars_result written{};
    if (std::trunc(number) == number && std::fabs(number) < 1e15) {
        written = std::to_chars(first, last, static_cast<long long>(number));
    } else {
        written = std::to_chars(first, last, number);
    }
    // Exponents are written as E20 or E-20: the only sign ever written is
    // the minus sign.
    for (const char* c = first; c != written.ptr; ++c) {
        if (*c == 'e') {
            text += 'E';
        } else if (*c != '+') {
            text += *c;
        }
    }
}

void appendSigned(std::string& text, double number) {
    if (!(number < 0)) {
        text += ' ';
    }
    appendPlain(text, number);
}

void appendSignedWhole(std::string& text, Int128 number) {
    text += number < 0 ? '-' : ' ';
    const auto magnitude = static_cast<UInt128>(number < 0 ? -number : number);
    // At most 39 digits: the part above 10^19 and the 19 below it, each
    // within 64 bits.
    constexpr std::uint64_t kTenToThe19 = 10'000'000'000'000'000'000ULL;
    std::array<char, 40> buffer{};
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    if (magnitude <= std::numeric_limits<std::uint64_t>::max()) {
        text.append(first, std::to_chars(first, last, static_cast<std::uint64_t>(magnitude)).ptr);
        return;
    }
    char* const low =
        std::to_chars(first, last, static_cast<std::uint64_t>(magnitude / kTenToThe19)).ptr;
    char* const end =
        std::to_chars(low, last, static_cast<std::uint64_t>(magnitude % kTenToThe19)).ptr;
    text.append(first, low);
    text.append(19 - static_cast<std::size_t>(end - low), '0');
    text.append(low, end);
}

std::string FormatPlain(double number) {
    std::string text;
    appendPlain(text, number);
    return text;
}

std::string FormatSigned(double number) {
    std::string text;
    appendSigned(text, number);
    return text;
}

std::int32_t RoundToInt32(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::nearbyint(number); // default mode: halfway to even
    if (rounded <= kLowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= kHighest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace quandrelle
