#include "app/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/float_conversion.h"
#include "base/path_text.h"

namespace vorlim {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading decimal number of `text`, its sign apart.
struct NumberSpan {
    bool negative = false;
    std::string_view digits;    // mantissa and exponent, without the sign; empty when none
    long decimalMagnitude = 0;  // about log10 of the value, to tell overflow from underflow
    bool mantissaIsZero = true;
};

NumberSpan scanNumber(std::string_view text) {
    NumberSpan span;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        span.negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    long integerDigits = 0;
    long leadingFractionZeros = 0;
    bool seenNonZero = false;
    std::size_t mantissaDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits) {
        if (text[i] != '0') seenNonZero = true;
        if (seenNonZero) ++integerDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i, ++mantissaDigits) {
            if (text[i] != '0') {
                seenNonZero = true;
            } else if (!seenNonZero) {
                ++leadingFractionZeros;
            }
        }
    }
    if (mantissaDigits == 0) return span;
    std::size_t end = i;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j) {
                if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
            }
            if (exponentNegative) exponent = -exponent;
            end = j;
        }
    }
    span.digits = text.substr(start, end - start);
    span.mantissaIsZero = !seenNonZero;
    span.decimalMagnitude = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
    return span;
}

}  // namespace

std::string formatWholeNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    const double rounded = std::round(static_cast<double>(value));
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            std::fabs(rounded), std::chars_format::fixed, 0);
    if (error != std::errc{}) return "0";
    std::string text(buffer.data(), end);
    return value < 0 ? "-" + text : text;
}

float parseFieldNumber(std::string_view text) {
    if (equalsIgnoringAsciiCase(text, "+Infinity")) return std::numeric_limits<float>::infinity();
    if (equalsIgnoringAsciiCase(text, "-Infinity")) return -std::numeric_limits<float>::infinity();
    if (equalsIgnoringAsciiCase(text, "NaN")) return std::numeric_limits<float>::quiet_NaN();

    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first])) ++first;
    const NumberSpan span = scanNumber(text.substr(first));
    if (span.digits.empty()) return 0.0f;

    double value = 0;
    const auto [ptr, error] =
        std::from_chars(span.digits.data(), span.digits.data() + span.digits.size(), value,
                        std::chars_format::general);
    (void)ptr;
    if (error == std::errc::result_out_of_range) {
        value = (span.mantissaIsZero || span.decimalMagnitude <= 0)
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    } else if (error != std::errc{}) {
        value = 0.0;
    }
    return toFloat(span.negative ? -value : value);
}

}  // namespace vorlim
