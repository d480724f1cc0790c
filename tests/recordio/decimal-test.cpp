// Tests of the conversions of free-form value texts into integer and real item values.
#include "recordio/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using recordio::convert_integer;
using recordio::convert_real;
using recordio::error_number;
using recordio::Failure;

// A failure as its number, or 0 for none, so that a failing row shows which one it got.
int number_of(std::optional<Failure> f) { return f ? error_number(*f) : 0; }

struct RealCase {
    std::string text;
    float value;                     // expected when no failure
    std::optional<Failure> failure;  // expected failure; the value is then left as it was
};

constexpr float untouched = -123.25f;
constexpr float largest = std::numeric_limits<float>::max();
constexpr float smallest = std::numeric_limits<float>::denorm_min();

void check_reals(const std::vector<RealCase>& cases) {
    for (const RealCase& c : cases) {
        SCOPED_TRACE("text [" + c.text + "]");
        float value = untouched;
        std::optional<Failure> failure = convert_real(c.text, value);
        EXPECT_EQ(number_of(failure), number_of(c.failure));
        EXPECT_EQ(value, c.failure ? untouched : c.value);
    }
}

TEST(ConvertReal, DocumentedForms) {
    check_reals({
        {"10", 10.0f, {}},
        {"1.5", 1.5f, {}},
        {".5", 0.5f, {}},
        {"5.", 5.0f, {}},
        {"-2.5e-3", -0.0025f, {}},
        {"1.5D2", 150.0f, {}},
        {"1.5+3", 1500.0f, {}},
        {"+", 0.0f, {}},
        {"-", 0.0f, {}},
        {".", 0.0f, {}},
        {"1.5x", 0, Failure::invalid_real},
        {"1.5E", 0, Failure::invalid_real},
        {"(1,5)", 0, Failure::invalid_real},
        {"..5", 0, Failure::real_indefinite},
        {std::string(101, '1'), 0, Failure::invalid_real},
        {"1E39", 0, Failure::real_overflow},
    });
}

TEST(ConvertReal, LeftToRightReading) {
    check_reals({
        {"E5", 0.0f, {}},
        {"+-1", 0.0f, {}},
        {".E5", 0.0f, {}},
        {"1.5e+3", 1500.0f, {}},
        {"1.5d-1", 0.15f, {}},
        {"-1.5E+2", -150.0f, {}},
        {"2.5-1", 0.25f, {}},
        {"+..5", 0, Failure::real_indefinite},
        {"..", 0, Failure::real_indefinite},
        {"1.2.3", 0, Failure::invalid_real},
        {".5.", 0, Failure::invalid_real},
        {"1.5-", 0, Failure::invalid_real},
        {"1.5E+", 0, Failure::invalid_real},
        {"1.5E+-5", 0, Failure::invalid_real},
        {"1.5E5x", 0, Failure::invalid_real},
        {"1.5E5.", 0, Failure::invalid_real},
        {"1.5EE5", 0, Failure::invalid_real},
        {"--", 0, Failure::invalid_real},
    });
}

TEST(ConvertReal, LengthLimitIsTestedFirst) {
    std::string hundred = "1." + std::string(98, '0');
    check_reals({
        {hundred, 1.0f, {}},
        {hundred + "0", 0, Failure::invalid_real},
        {".." + std::string(99, '5'), 0, Failure::invalid_real},
        {"1E39" + std::string(97, '0'), 0, Failure::invalid_real},
    });
}

TEST(ConvertReal, EighteenSignificantDigitsRoundedOnce) {
    check_reals({
        // Just above the midpoint between 1 and the next real only in the 26th digit: the kept
        // digits lie below it.
        {"1.0000000596046447753906251", 1.0f, {}},
        {"1.000000059604644776", 1.0f, {}},
        {"1.00000005960464478", 1.00000012f, {}},
        {"1234567890123456789012345", 1234567890123456789012345.0f, {}},
        {"0.000000000000000000000000123456789012345678999", 1.23456789012345678e-25f, {}},
        {"00000000000000000000000000000012.5", 12.5f, {}},
        {"16777217", 16777216.0f, {}},
        {"16777219", 16777220.0f, {}},
        {"0.1", 0.1f, {}},
        {"3.4028234E38", 3.4028234e38f, {}},
    });
}

TEST(ConvertReal, LargestRealIsComparedExactly) {
    check_reals({
        {"340282346638528859811704183484516925440", largest, {}},
        {"-340282346638528859811704183484516925440", -largest, {}},
        {"340282346638528859811704183484516925441", largest, {}},
        {"340282346638528860000000000000000000000", 0, Failure::real_overflow},
        {"3.4028235E38", 0, Failure::real_overflow},
        {"-1E39", 0, Failure::real_overflow},
        {"1E99999999999999999999", 0, Failure::real_overflow},
    });
}

TEST(ConvertReal, TinyValuesBecomeDenormalOrZero) {
    check_reals({
        {"1E-40", 1e-40f, {}},
        {"1.4E-45", smallest, {}},
        {"7.1E-46", smallest, {}},
        {"7E-46", 0.0f, {}},
        {"1E-50", 0.0f, {}},
        {"1E-99999999999999999999", 0.0f, {}},
        {"0E99999999999", 0.0f, {}},
    });
    float value = untouched;
    EXPECT_FALSE(convert_real("-1E-50", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(std::signbit(value));
}

TEST(ConvertInteger, SignAndDigits) {
    struct Case {
        std::string text;
        std::int32_t value;
        std::optional<Failure> failure;
    };
    const Case cases[] = {
        {"10", 10, {}},
        {"+7", 7, {}},
        {"-5", -5, {}},
        {"", 0, {}},
        {"+", 0, {}},
        {"-", 0, {}},
        {"00000000000000000000042", 42, {}},
        {"2147483647", 2147483647, {}},
        {"-2147483648", -2147483647 - 1, {}},
        {"2147483648", 0, Failure::integer_overflow},
        {"-2147483649", 0, Failure::integer_overflow},
        {"1000000000000", 0, Failure::integer_overflow},
        {std::string(300, '9'), 0, Failure::integer_overflow},
        {"+-1", 0, Failure::invalid_integer},
        {"1.5", 0, Failure::invalid_integer},
        {"x", 0, Failure::invalid_integer},
        {"1-", 0, Failure::invalid_integer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text [" + c.text + "]");
        std::int32_t value = -99;
        std::optional<Failure> failure = convert_integer(c.text, value);
        EXPECT_EQ(number_of(failure), number_of(c.failure));
        EXPECT_EQ(value, c.failure ? -99 : c.value);
    }
}

}  // namespace
