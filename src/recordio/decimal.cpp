// Conversions of the decimal texts of free-form values into integer and real item values.
#include "recordio/decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace recordio {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
constexpr bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// An exponent text may hold any number of digits; beyond this magnitude every kept value has
// long since overflowed or vanished, so the exponent stops growing there.
constexpr int exponent_cap = 1'000'000;

// The largest finite single-precision value, 340282346638528859811704183484516925440, is
// 0.340282346638528859811704183484516925440 x 10^39: its exponent, and its first 18 digits as
// an integer. Digits that are not all zeros follow them, so a kept value of at most 18 digits
// with that exponent lies above the largest value only when its first 18 digits do.
constexpr std::uint64_t largest_real_leading_digits = 340'282'346'638'528'859;
constexpr int largest_real_exponent = 39;

// The integer of count digits (at most 18) as the first 18 digits of a fraction 0.digits.
std::uint64_t first_18_digits(std::uint64_t digits, int count) {
    for (; count < real_significant_digits; ++count) digits *= 10;
    return digits;
}

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether the double lies halfway between two adjacent normal floats: past the 24 bits of a
// float's significand, its significand goes on with a one and then only zeros.
bool is_float_midpoint(double d) {
    constexpr std::uint64_t dropped_bits = (std::uint64_t{1} << 29) - 1;
    return (std::bit_cast<std::uint64_t>(d) & dropped_bits) == std::uint64_t{1} << 28;
}

// The nearest float to significand x 10^exponent, read from its text "significand e exponent".
std::optional<float> nearest_float_of_text(std::uint64_t significand, int exponent) {
    constexpr std::size_t significand_room = 20;  // the digits of any 64-bit integer
    char number[significand_room + 16];
    char* end = std::to_chars(number, number + significand_room, significand).ptr;
    *end++ = 'e';
    end = std::to_chars(end, number + sizeof number, exponent).ptr;
    float converted = 0.0f;
    auto [parsed, error] = std::from_chars(number, end, converted);
    // Only a value too small can be out of range here: it becomes zero.
    if (error == std::errc::result_out_of_range) return 0.0f;
    if (error != std::errc{} || parsed != end) return std::nullopt;
    return converted;
}

// The nearest float to significand x 10^exponent. Subtle: when the significand and the power of
// ten are both exact doubles, one multiplication or division gives the nearest double, and
// rounding that to a float gives the nearest float unless the double lies on a midpoint between
// two floats: the value it stands for may lie on either side. (Those doubles are all within
// the range of the normal floats.) Midpoints, and all other values, are read from their text.
std::optional<float> nearest_float(std::uint64_t significand, int exponent) {
    constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
    constexpr int power_limit = static_cast<int>(exact_powers_of_ten.size()) - 1;
    if (significand <= exact_limit && exponent >= -power_limit && exponent <= power_limit) {
        const double d = exponent < 0
                             ? static_cast<double>(significand) / exact_powers_of_ten[-exponent]
                             : static_cast<double>(significand) * exact_powers_of_ten[exponent];
        if (!is_float_midpoint(d)) return static_cast<float>(d);
    }
    return nearest_float_of_text(significand, exponent);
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

    // The mantissa: its first 18 significant digits form the integer kept, of kept_count digits,
    // and it stands for 0.kept x 10^scale.
    std::uint64_t kept = 0;
    int kept_count = 0;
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
        // The digits are significant from the first one that is not zero.
        if (kept_count == 0 && c == '0') {
            if (point) --scale;
            continue;
        }
        if (!point) ++scale;
        if (kept_count < real_significant_digits) {
            kept = kept * 10 + static_cast<unsigned>(c - '0');
            ++kept_count;
        }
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

    if (kept_count == 0) {
        value = negative ? -0.0f : 0.0f;
        return std::nullopt;
    }

    // The kept value is compared with the largest real digit by digit, so that a value above it
    // fails even when it would round down to it.
    const int magnitude = scale + exponent;
    if (magnitude > largest_real_exponent ||
        (magnitude == largest_real_exponent &&
         first_18_digits(kept, kept_count) > largest_real_leading_digits)) {
        return Failure::real_overflow;
    }

    // The kept digits and the exponent, rounded to single precision in one step.
    std::optional<float> converted = nearest_float(kept, magnitude - kept_count);
    if (!converted) return Failure::invalid_real;
    value = negative ? -*converted : *converted;
    return std::nullopt;
}

}  // namespace recordio
