// Tests of the output of fields: the 16 digits that F editing starts from and the F text, both
// against the float's exact decimal value written out here digit by digit and rounded as
// characters, and fields placed after runs of blanks longer than one piece of a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "recordio/edit-output.h"
#include "recordio/format-compile.h"
#include "recordio/formatted.h"
#include "support/memory-channel.h"

namespace {

using recordio::DecimalDigits;

// A magnitude as decimal characters: 0.digits x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent;
};

// |v| exactly, with no leading zero (zero has no digits). A float is m 2^q with m an integer
// below 2^24, so |v| is the integer m 2^q when q >= 0, and m 5^-q / 10^-q otherwise. The integer
// is built in limbs of nine decimal digits, the least significant first (m 5^149, the longest,
// has 112 digits), by factors that keep a limb times a factor within 64 bits.
Decimal exact_decimal(float v) {
    constexpr std::uint32_t limb_base = 1'000'000'000;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu;
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t m = (bits & 0x7FFFFFu) | (biased != 0 ? 0x800000u : 0u);
    const int q = (biased != 0 ? biased : 1) - 150;
    std::uint32_t limbs[13] = {m};
    int count = 1;
    auto multiply = [&](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (int k = 0; k < count; ++k) {
            const std::uint64_t product = limbs[k] * factor + carry;
            limbs[k] = static_cast<std::uint32_t>(product % limb_base);
            carry = product / limb_base;
        }
        for (; carry != 0; carry /= limb_base)
            limbs[count++] = static_cast<std::uint32_t>(carry % limb_base);
    };
    for (int k = q; k > 0; k -= 30) multiply(std::uint64_t{1} << std::min(k, 30));
    for (int k = -q; k > 0; k -= 13) {
        std::uint64_t power_of_five = 1;
        for (int j = 0; j < std::min(k, 13); ++j) power_of_five *= 5;
        multiply(power_of_five);
    }
    std::string digits(9 * static_cast<std::size_t>(count), '0');
    for (int k = 0; k < count; ++k) {
        std::uint32_t rest = limbs[k];
        for (std::size_t j = digits.size() - 9 * static_cast<std::size_t>(k); rest != 0; rest /= 10)
            digits[--j] = static_cast<char>('0' + rest % 10);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    return {digits, static_cast<int>(digits.size()) - std::max(-q, 0)};
}

// Adds one unit of the last digit; false when the carry goes out of the first one (the digits
// are then all zeros).
bool add_one(std::string& digits) {
    auto k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) return false;
    ++digits[k - 1];
    return true;
}

// |v| rounded to 16 significant digits, to nearest with ties to even; zero is 16 zeros with
// exponent 0.
Decimal sixteen_digits(float v) {
    Decimal x = exact_decimal(v);
    if (x.digits.empty()) return {std::string(16, '0'), 0};
    std::string kept = x.digits.substr(0, 16);
    kept.resize(16, '0');
    if (x.digits.size() > 16) {
        const char next = x.digits[16];
        const bool beyond = x.digits.find_first_not_of('0', 17) != std::string::npos;
        const bool odd = (kept[15] - '0') % 2 == 1;
        if ((next > '5' || (next == '5' && (beyond || odd))) && !add_one(kept)) {
            kept[0] = '1';
            ++x.exponent;
        }
    }
    return {kept, x.exponent};
}

std::string shown(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (bits %08x)", static_cast<double>(v),
                  std::bit_cast<std::uint32_t>(v));
    return text;
}

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Calls check(v) for a dense sample of the positive finite floats: in every binade (the
// subnormals included) a lattice of odd stride through the significands, significands that are
// odd multiples of every power of two (values with few digits, among them the exact ties of the
// 16-digit rounding), the ends of the binade, and the floats around every power of ten.
template <typename Check>
void for_sampled_floats(std::uint32_t lattice_stride, std::uint32_t per_power_of_two,
                        Check check) {
    constexpr std::uint32_t significands = 1u << 23;
    for (std::uint32_t biased = 0; biased <= 254; ++biased) {
        const std::uint32_t binade = biased << 23;
        for (std::uint32_t s = 0; s < significands; s += lattice_stride)
            check(from_bits(binade | s));
        for (std::uint32_t t = 0; t < 23; ++t) {
            for (std::uint32_t k = 0; k < per_power_of_two; ++k) {
                const std::uint32_t odd = 2 * (k * 2654435761u % 65536) + 1;
                check(from_bits(binade | ((odd << t) & (significands - 1))));
            }
        }
        for (std::uint32_t s = 0; s < 16; ++s) {
            check(from_bits(binade | s));
            check(from_bits(binade | (significands - 1 - s)));
        }
    }
    for (int p = -45; p <= 38; ++p) {
        float near = std::strtof(("1e" + std::to_string(p)).c_str(), nullptr);
        for (int k = 0; k < 200 && near > 0.0f; ++k) near = std::nextafter(near, 0.0f);
        for (int k = 0; k < 400 && std::isfinite(near); ++k) {
            check(near);
            near = std::nextafter(near, std::numeric_limits<float>::infinity());
        }
    }
}

TEST(DecimalDigits, AreTheExactValueRoundedToSixteenDigits) {
    long checked = 0, mismatches = 0;
    std::string first;
    auto check = [&](float v) {
        const Decimal expected = sixteen_digits(v);
        const std::uint64_t expected_digits = std::stoull(expected.digits);
        for (float x : {v, -v}) {
            ++checked;
            const DecimalDigits got = recordio::decimal_digits(x);
            if (got.digits == expected_digits && got.exponent == expected.exponent) continue;
            if (mismatches++ == 0)
                first = shown(x) + ": got [" + std::to_string(got.digits) + " e" +
                        std::to_string(got.exponent) + "] expected [" + expected.digits + " e" +
                        std::to_string(expected.exponent) + "]";
        }
    };
    for_sampled_floats(1021, 48, check);
    for (float v : {0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min(), 1.0f, 0.1f, 0.5f, 1e-16f, 1e16f})
        check(v);
    EXPECT_EQ(mismatches, 0) << "of " << checked << "; the first " << first;
    EXPECT_GT(checked, 2'000'000);
}

// Ties of the 16-digit rounding go to the even digit: 1 + 2^-16 is 1.0000152587890625 and
// 1 + 3 x 2^-16 is 1.0000457763671875 exactly, 17 digits each ending in 5.
TEST(DecimalDigits, TiesGoToTheEvenDigit) {
    struct Case {
        float value;
        DecimalDigits expected;
    };
    const Case cases[] = {
        {1.0f + std::ldexp(1.0f, -16), {1000015258789062, 1}},
        {1.0f + 3 * std::ldexp(1.0f, -16), {1000045776367188, 1}},
        {-(1.0f + 3 * std::ldexp(1.0f, -16)), {1000045776367188, 1}},
        {0.0f, {0, 0}},
        {-0.0f, {0, 0}},
        {9.999999f, {9999999046325684, 1}},
        {1e10f, {1000000000000000, 11}},
    };
    for (const Case& c : cases) {
        const DecimalDigits got = recordio::decimal_digits(c.value);
        EXPECT_EQ(got.digits, c.expected.digits) << "[" << shown(c.value) << "]";
        EXPECT_EQ(got.exponent, c.expected.exponent) << "[" << shown(c.value) << "]";
    }
}

// The F text of v, whose magnitude rounded to 16 digits is x, stated on those characters: at
// most seven significant digits and none beyond the d-th decimal are kept, rounded half up by the
// next digit.
std::string reference_f(float v, const Decimal& x, int d) {
    const std::string& digits = x.digits;
    int e = x.exponent;
    if (e < -d) return (d == 0 ? "0." : ".") + std::string(d, '0');
    int n = std::min(d + e, 7);
    std::string kept = digits.substr(0, n);
    if (digits[n] >= '5' && !add_one(kept)) {
        n = std::max(n, 1);
        kept = "1" + std::string(n - 1, '0');
        ++e;
    }
    auto digit_at = [&](int i) { return i >= 0 && i < n ? kept[i] : '0'; };
    std::string text = std::signbit(v) && v != 0.0f ? "-" : "";
    if (e > 0) {
        for (int i = 0; i < e; ++i) text += digit_at(i);
    } else if (d == 0 && kept.find_first_not_of('0') == std::string::npos) {
        text += '0';
    }
    text += '.';
    for (int j = 0; j < d; ++j) text += digit_at(e + j);
    return text;
}

TEST(EditRealF, AgreesWithTheRoundingOfTheSixteenDigits) {
    long checked = 0, mismatches = 0;
    std::string first;
    const int decimals[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 20, 45};
    auto check = [&](float v) {
        const Decimal sixteen = sixteen_digits(v);
        for (float x : {v, -v}) {
            for (int d : decimals) {
                ++checked;
                char text[recordio::real_f_text_capacity(45)];
                const std::string got(text, recordio::edit_real_f(text, x, d));
                const std::string expected = reference_f(x, sixteen, d);
                if (got == expected) continue;
                if (mismatches++ == 0)
                    first = shown(x) + " d " + std::to_string(d) + ": got [" + got +
                            "] expected [" + expected + "]";
            }
        }
    };
    for_sampled_floats(1021 * 64, 2, check);
    EXPECT_EQ(mismatches, 0) << "of " << checked << "; the first " << first;
    EXPECT_GT(checked, 1'000'000);
}

// A field goes to the record in one piece with the blanks before it when they fit one piece of
// the record, and after them otherwise; the record is the same.
TEST(FormattedWrite, FieldsAfterLongRunsOfBlanks) {
    const std::int32_t i7 = 7, i1234 = 1234;
    const float quarter = 0.25f;
    struct Case {
        recordio::FormatView fmt;
        std::vector<recordio::Item> items;
        std::string record;
    };
    const Case cases[] = {
        {recordio::format<"(' ', 70X, I3)">, {recordio::item(i7)},
         " " + std::string(72, ' ') + "7"},
        {recordio::format<"(60X, I4)">, {recordio::item(i1234)}, std::string(60, ' ') + "1234"},
        {recordio::format<"(61X, I4)">, {recordio::item(i1234)}, std::string(61, ' ') + "1234"},
        {recordio::format<"(60X, A10)">, {recordio::item("ABCDEFGHIJ")},
         std::string(60, ' ') + "ABCDEFGHIJ"},
        {recordio::format<"('|', 200X, A)">, {recordio::item("END")},
         "|" + std::string(200, ' ') + "END"},
        {recordio::format<"('|', A150)">, {recordio::item("")}, "|" + std::string(150, ' ')},
        {recordio::format<"('|', 100X, F140.1)">, {recordio::item(quarter)},
         "|" + std::string(238, ' ') + ".3"},
    };
    for (const Case& c : cases) {
        testing_support::MemorySink sink;
        EXPECT_TRUE(recordio::write_formatted(sink, c.fmt, c.items));
        EXPECT_EQ(sink.records, std::vector<std::string>{c.record}) << "[" << c.record << "]";
    }
}

}  // namespace
