// SPDX-License-Identifier: GPL-3.0-or-later
#include "number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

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

} // namespace

double ParseLeadingNumber(std::string_view text) {
    Reader in(text);
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }
    // Significant digits without leading zeros, and the power of ten they are
    // scaled by; the decimal point only moves that power.
    std::string digits;
    long long scale = 0;
    bool sawDigit = false;
    for (; isDigit(in.peek()); in.advance()) {
        sawDigit = true;
        if (!digits.empty() || in.peek() != '0') {
            digits.push_back(in.peek());
        }
    }
    if (in.peek() == '.') {
        in.advance();
        for (; isDigit(in.peek()); in.advance()) {
            sawDigit = true;
            if (!digits.empty() || in.peek() != '0') {
                digits.push_back(in.peek());
            }
            --scale;
        }
    }
    if (!sawDigit || digits.empty()) {
        return 0.0;
    }
    const char mark = in.peek();
    if (mark == 'e' || mark == 'E' || mark == 'd' || mark == 'D') {
        in.advance();
        bool negativeExponent = false;
        if (in.peek() == '+' || in.peek() == '-') {
            negativeExponent = in.peek() == '-';
            in.advance();
        }
        long long exponent = 0;
        for (; isDigit(in.peek()); in.advance()) {
            exponent = std::min(kExponentCap, exponent * 10 + (in.peek() - '0'));
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    // The digits and the scale now say exactly which number was typed;
    // from_chars rounds it correctly and, unlike strtod, ignores the locale.
    const long long magnitude =
        scale + static_cast<long long>(digits.size()); // value < 10^magnitude
    double value = 0.0;
    if (magnitude > 400) {
        value = std::numeric_limits<double>::max();
    } else if (magnitude < -400) {
        value = 0.0;
    } else {
        digits += 'e';
        digits += std::to_string(scale);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                  value, std::chars_format::scientific);
        (void)end;
        if (error == std::errc::result_out_of_range) {
            value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
        } else if (std::isinf(value)) {
            value = std::numeric_limits<double>::max();
        }
    }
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
