// Conversions of the decimal texts of free-form values into integer and real item values.
#include "recordio/decimal.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace recordio {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
constexpr bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// An exponent text may hold any number of digits; beyond this magnitude every kept value has
// long since overflowed or vanished, so the exponent stops growing there.
constexpr int exponent_cap = 1'000'000;

// A decimal value written as 0.digits x 10^exponent, the first digit not zero and the last not
// zero either.
struct DecimalForm {
    std::string digits;
    int exponent;
};

// The largest finite single-precision value in that form, exact to its last digit.
const DecimalForm& largest_real() {
    static const DecimalForm largest = [] {
        char buffer[64];
        auto written = std::to_chars(buffer, buffer + sizeof buffer,
                                     std::numeric_limits<float>::max(), std::chars_format::fixed, 0);
        std::string whole(buffer, written.ptr);
        DecimalForm form{whole, static_cast<int>(whole.size())};
        form.digits.erase(form.digits.find_last_not_of('0') + 1);
        return form;
    }();
    return largest;
}

}  // namespace

std::optional<Failure> convert_integer(std::string_view text, std::int32_t& value) {
    bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = !text.empty() && is_sign(text.front()) ? text.substr(1) : text;
    if (digits.empty()) {
        value = 0;
        return std::nullopt;
    }
    for (char c : digits) {
        if (!is_digit(c)) return Failure::invalid_integer;
    }
    // The conversion takes a minus sign itself, which keeps -2147483648 in range.
    std::string_view number = negative ? text : digits;
    std::int32_t converted = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), converted);
    if (error == std::errc::result_out_of_range) return Failure::integer_overflow;
    if (error != std::errc{} || end != number.data() + number.size()) return Failure::invalid_integer;
    value = converted;
    return std::nullopt;
}

std::optional<Failure> convert_real(std::string_view text, float& value) {
    if (text.size() > real_text_limit) return Failure::invalid_real;

    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && is_sign(text[i])) negative = text[i++] == '-';

    // The mantissa: kept holds its significant digits, and it stands for 0.kept x 10^scale.
    char kept[real_significant_digits];
    int kept_count = 0;
    bool significant = false;
    bool any_digit = false;
    bool point = false;
    int scale = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (point) return any_digit ? Failure::invalid_real : Failure::real_indefinite;
            point = true;
            continue;
        }
        if (!is_digit(c)) break;
        any_digit = true;
        significant = significant || c != '0';
        if (!significant) {
            if (point) --scale;
            continue;
        }
        if (!point) ++scale;
        if (kept_count < real_significant_digits) kept[kept_count++] = c;
    }

    int exponent = 0;
    if (i < text.size()) {
        bool exponent_negative = false;
        if (is_exponent_letter(text[i])) ++i;
        else if (!is_sign(text[i])) return Failure::invalid_real;
        if (i < text.size() && is_sign(text[i])) exponent_negative = text[i++] == '-';
        if (i == text.size()) return Failure::invalid_real;
        for (; i < text.size(); ++i) {
            if (!is_digit(text[i])) return Failure::invalid_real;
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }

    while (kept_count > 0 && kept[kept_count - 1] == '0') --kept_count;
    if (kept_count == 0) {
        value = negative ? -0.0f : 0.0f;
        return std::nullopt;
    }

    // The kept value is compared with the largest real digit by digit, so that a value above it
    // fails even when it would round down to it.
    const DecimalForm& largest = largest_real();
    std::string_view digits(kept, static_cast<std::size_t>(kept_count));
    int magnitude = scale + exponent;
    if (magnitude > largest.exponent ||
        (magnitude == largest.exponent && digits > std::string_view(largest.digits))) {
        return Failure::real_overflow;
    }

    // Digits and exponent as an integer significand, rounded to single precision in one step.
    char number[real_significant_digits + 16];
    char* end = std::copy(digits.begin(), digits.end(), number);
    *end++ = 'e';
    end = std::to_chars(end, number + sizeof number, magnitude - kept_count).ptr;
    float converted = 0.0f;
    auto [parsed, error] = std::from_chars(number, end, converted);
    if (error == std::errc::result_out_of_range) {
        // Only a value too small can be out of range here: it becomes zero.
        converted = 0.0f;
    } else if (error != std::errc{} || parsed != end) {
        return Failure::invalid_real;
    }
    value = negative ? -converted : converted;
    return std::nullopt;
}

}  // namespace recordio
