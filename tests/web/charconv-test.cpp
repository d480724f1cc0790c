// The web build's conversions of a double to text and back, against the host's <charconv>.
#define PLOVEK_WEB_SIN_STD
#include "web/charconv-double.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace {

// With no format or precision given, to_chars writes the shortest text that reads back as the same
// double. It adds no terminating null, so the returned pointer marks the end.
std::string de_charconv(double x) {
    char buffer[400];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

TEST(TextoCorto, WritesWhatToCharsWrites) {
    // 9007199254740993 is 2^53 + 1, which no double holds, so the value tested is
    // 9007199254740992.
    std::vector<double> valores = {0.0,   -0.0,   1.0,     -1.0,    0.1,         1e15,     1e16,  1e-4,
                                   1e-5,  1.5e-7, 100.0,   1234.5,  5e-324,      2.2250738585072014e-308,
                                   1.7976931348623157e308, 123456789012345680000.0, 1e21,  1e22,   1e23,
                                   12345678901234567.0,    0.3,     -2.5e-10,    9007199254740993.0,
                                   std::numeric_limits<double>::infinity(),     -std::numeric_limits<double>::infinity()};
    std::mt19937_64 azar(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Random bits make every exponent equally likely, so subnormals and huge values turn up as
        // readily as ordinary ones.
        const double x = std::bit_cast<double>(azar());
        if (!std::isnan(x)) valores.push_back(x);
    }
    // Values as people type them: short decimals across the range.
    std::uniform_int_distribution<int> exponente(-30, 30), cifras(1, 999);
    for (int i = 0; i < 20000; ++i) valores.push_back(cifras(azar) * std::pow(10.0, exponente(azar)));
    // The bits identify the failing value exactly, even 0.0 against -0.0.
    for (double x : valores) ASSERT_EQ(plovek_web::texto_corto(x), de_charconv(x)) << std::bit_cast<std::uint64_t>(x);
}

TEST(LeerDoble, ReadsWhatFromCharsReads) {
    // The neighbours straddle rounding limits: 2e-324 is under half the smallest subnormal and
    // 3e-324 is over it.
    std::vector<std::string> textos = {"0", "-0", "1", "0.1", "1e400", "-1e400", "1e-400", "2e-324", "3e-324",
                                       "5e-324", "inf", "-inf", "infinity", "nan", "-nan", "0x10", " 1", "+1",
                                       "1.5e", "1e+", "0e999", "0.000e-999", "1e+16", ".5", "5.", "-", ".", "",
                                       "e5", "12abc", "1.7976931348623157e308", "1.7976931348623159e308",
                                       "00000000000000000000000000000000000000001", "1,5", "1_000"};
    std::mt19937_64 azar(7);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::bit_cast<double>(azar());
        if (!std::isnan(x)) textos.push_back(de_charconv(x));
    }
    for (const std::string& t : textos) {
        // from_chars leaves its output alone when it fails, so a surviving -7 shows that
        // leer_doble did too.
        double esperado = -7.0, leido = -7.0;
        const auto a = std::from_chars(t.data(), t.data() + t.size(), esperado);
        const auto b = plovek_web::leer_doble(t.data(), t.data() + t.size(), leido);
        EXPECT_EQ(b.ec, a.ec) << '"' << t << '"';
        // The end pointer matters on partial reads: "12abc" stops after 12, "1.5e" before the e.
        EXPECT_EQ(b.ptr, a.ptr) << '"' << t << '"';
        // A NaN equals nothing, and its sign and payload are not compared.
        if (std::isnan(esperado)) {
            EXPECT_TRUE(std::isnan(leido)) << t;
        } else {
            // Comparing bits tells -0 from 0, which == would not.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(leido), std::bit_cast<std::uint64_t>(esperado)) << '"' << t << '"';
        }
    }
}

}  // namespace
