// Tests of the conversions of free-form value texts into integer and real item values.
#include "recordio/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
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

// Values that lie on, or within a hair of, a midpoint between two adjacent reals, and the
// bounds of the significands and exponents that a double holds exactly: a reading that rounds
// twice, first to double and then to single precision, goes wrong on the midpoints.
TEST(ConvertReal, MidpointsAndExactBoundsRoundOnce) {
    check_reals({
        {"33554434", 33554432.0f, {}},
        {"33554438", 33554440.0f, {}},
        {"4096.000244140625", 4096.0f, {}},
        {"4096.000244140626", 4096.00048828125f, {}},
        {"4096.000244140624", 4096.0f, {}},
        {"4096.000732421875", 4096.0009765625f, {}},
        {"-4096.000732421875", -4096.0009765625f, {}},
        // Nearer to a midpoint than to any other double: the double is the midpoint.
        {"3.220309257507324E1", 32.203090667724609f, {}},
        {"-8.99597117677331E-3", -0.008995971642434597f, {}},
        {"4.923458117206249E21", 4.9234583986812255e21f, {}},
        {"2.01326592e18", 2013265988719476736.0f, {}},
        {"201326592000000000E1", 2013265988719476736.0f, {}},
        {"2013265920000000001", 2013265988719476736.0f, {}},
        {"2013265919999999999", 2013265851280523264.0f, {}},
        {"9007199254740992", 9007199254740992.0f, {}},
        {"9007199254740993", 9007199254740992.0f, {}},
        {"9007199254740991E22", 9007199254740991e22f, {}},
        {"9007199254740991E-22", 9007199254740991e-22f, {}},
        {"1E22", 1e22f, {}},
        {"1E23", 1e23f, {}},
        {"1E-22", 1e-22f, {}},
        {"1E-23", 1e-23f, {}},
        {"1.17549435E-38", std::numeric_limits<float>::min(), {}},
        {"1.1754942E-38", std::nextafter(std::numeric_limits<float>::min(), 0.0f), {}},
        {"3.40282346E38", largest, {}},
        {"3.4028233E38", std::nextafter(largest, 0.0f), {}},
    });
}

// The correctly rounded reading of a text of at most 18 significant digits, the value of a
// text too small for a real being zero.
float correctly_rounded(const std::string& text) {
    float value = untouched;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(end, text.data() + text.size()) << "text [" << text << "]";
    return error == std::errc::result_out_of_range ? 0.0f : value;
}

// Texts over the whole range of the reals: the shortest text of a real, a midpoint between two
// reals written both to 18 digits and as the shortest text of the double it is, and random
// significands of up to 18 digits with exponents on both sides of the exactly held powers.
// Every text has at most 18 significant digits, so that every digit takes part.
TEST(ConvertReal, SweepAgreesWithTheCorrectlyRoundedReading) {
    std::mt19937_64 random(20240611);
    std::vector<std::string> texts;
    auto add = [&texts](const char* begin, const char* end, bool negative) {
        texts.push_back((negative ? "-" : "") + std::string(begin, end));
    };
    char buffer[64];
    for (int k = 0; k < 20000; ++k) {
        const bool negative = k % 2 == 1;
        const std::uint32_t bits = static_cast<std::uint32_t>(random() % 0x7f7fffffu) + 1;
        const float real = std::bit_cast<float>(bits);
        const auto scientific = std::chars_format::scientific;
        add(buffer, std::to_chars(buffer, buffer + sizeof buffer, real, scientific).ptr, negative);
        const float next = std::nextafter(real, std::numeric_limits<float>::infinity());
        if (next <= largest) {
            const double midpoint = (static_cast<double>(real) + next) / 2;
            add(buffer, std::to_chars(buffer, buffer + sizeof buffer, midpoint, scientific).ptr,
                negative);
            add(buffer, std::to_chars(buffer, buffer + sizeof buffer, midpoint, scientific, 17).ptr,
                negative);
        }
        const int digits = static_cast<int>(random() % 18) + 1;
        std::string significand = std::to_string(random() % 9 + 1);
        while (static_cast<int>(significand.size()) < digits)
            significand += static_cast<char>('0' + random() % 10);
        // Up to 10^38, below the largest real.
        const int exponent = static_cast<int>(random() % (69 - digits)) - 30;
        texts.push_back((negative ? "-" : "") + significand + "E" + std::to_string(exponent));
    }
    int mismatches = 0;
    for (const std::string& text : texts) {
        float value = untouched;
        std::optional<Failure> failure = convert_real(text, value);
        const float expected = correctly_rounded(text);
        const bool agrees = !failure && std::bit_cast<std::uint32_t>(value) ==
                                            std::bit_cast<std::uint32_t>(expected);
        if (!agrees && ++mismatches <= 10) {
            ADD_FAILURE() << "text [" << text << "]: " << number_of(failure) << ", " << value
                          << " instead of " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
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
