// Conversions of the decimal texts of free-form values into the values of integer and real items.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "recordio/failures.h"

namespace recordio {

// The longest text that can be a real; a longer one is invalid whatever it holds.
inline constexpr std::size_t real_text_limit = 100;
// Significant digits that take part in a real; later digits only place the point.
inline constexpr int real_significant_digits = 18;

// Reads an optional sign followed by decimal digits; a text with no digit ("", "+", "-") is 0.
// Returns invalid_integer for any other text (a second sign included) and integer_overflow for a
// value outside the 32-bit range; value is stored only when nothing is returned.
std::optional<Failure> convert_integer(std::string_view text, std::int32_t& value);

// Reads the form of a real, left to right: an optional sign; digits with at most one point (no
// digit at all reads as 0.0); then optionally an exponent, a letter E or D in either case with an
// optional sign, or a sign alone, followed by at least one digit, reaching the end of the text.
// The first 18 significant digits are kept and rounded once, to nearest, to single precision; a
// magnitude too small becomes a denormal value or zero.
// Failures: a text over 100 characters or not of that form is invalid_real, a second point before
// any digit real_indefinite (after a digit invalid_real), and a kept value whose magnitude exceeds
// the largest finite single-precision value real_overflow. value is stored only on success.
std::optional<Failure> convert_real(std::string_view text, float& value);

}  // namespace recordio
