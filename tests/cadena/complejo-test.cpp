// The engine's complex arithmetic against the standard library's over the plane's hard cases:
// the axes, both signs of zero, subnormal, tiny and huge parts, and random points.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "cadena/complejo.h"

namespace {

using cadena::Complejo;

// The number of doubles from a to b (0 when equal, -0 and +0 alike).
double separacion(double a, double b) {
    // Maps the bits of a double to an integer that grows with its value. Negative doubles have the
    // sign bit set and their bits run backwards, so they are subtracted from the minimum: -0 gives
    // 0, like +0, and the smallest negative subnormal gives -1.
    const auto orden = [](double x) {
        const auto i = std::bit_cast<std::int64_t>(x);
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    return std::fabs(static_cast<double>(orden(a) - orden(b)));
}

// Each part of z within `ulps` units of rounding of |referencia| of the reference's part: a
// part much smaller than the modulus is not asked more than the modulus can hold.
void cerca(Complejo z, Complejo referencia, double ulps, const Complejo& x, const Complejo& y) {
    // The floor of one subnormal step matters when the reference is zero or subnormal: the product
    // would round to 0 there and leave no tolerance at all.
    const double escala = std::fmax(std::abs(referencia) * DBL_EPSILON, std::numeric_limits<double>::denorm_min());
    EXPECT_LE(std::fabs(z.real() - referencia.real()), ulps * escala) << x << " " << y << ": " << z << " for " << referencia;
    EXPECT_LE(std::fabs(z.imag() - referencia.imag()), ulps * escala) << x << " " << y << ": " << z << " for " << referencia;
}

std::vector<double> partes() {
    const double sub = std::numeric_limits<double>::denorm_min();
    std::vector<double> v = {0.0, 1.0, 0.5, 3.0, 7.25, 1e-20, 1e20, 1e-300, 1e300, DBL_MIN, DBL_MIN / 3.0, sub,
                             5 * sub, DBL_MAX, DBL_MAX / 3.0, 0.1, 1.0 + DBL_EPSILON, 1.0 - DBL_EPSILON / 2.0};
    const std::size_t n = v.size();
    // n is taken before the loop, so the elements being added are not negated in turn. Negating
    // 0.0 is what brings -0.0 into the list.
    for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    return v;
}

std::vector<Complejo> puntos() {
    std::vector<Complejo> z;
    for (double x : partes())
        for (double y : partes()) z.emplace_back(x, y);
    // A fixed seed gives the same points in each run, so a failure can be repeated.
    std::mt19937_64 azar(20261226);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> orden(-60, 60);
    // Each part gets its own power of two between 2^-60 and 2^60, so one part is often negligible
    // beside the other. The next loop keeps both within 1, where they are mostly of like size.
    for (int i = 0; i < 100000; ++i) z.emplace_back(std::ldexp(u(azar), orden(azar)), std::ldexp(u(azar), orden(azar)));
    for (int i = 0; i < 100000; ++i) z.emplace_back(u(azar), u(azar));
    return z;
}

TEST(Complejo, ElModuloEsElDeLaBibliotecaSinDesbordarse) {
    for (const Complejo& z : puntos()) {
        EXPECT_LE(separacion(cadena::modulo(z), std::hypot(z.real(), z.imag())), 1.0) << z;
    }
    // The true modulus, 1.41 times DBL_MAX, does not fit in a double. In the next line the result
    // does fit, although 3e300 squared would overflow on the way.
    EXPECT_EQ(cadena::modulo({DBL_MAX, DBL_MAX}), std::numeric_limits<double>::infinity());
    EXPECT_EQ(cadena::modulo({3e300, -4e300}), 5e300);
    EXPECT_EQ(cadena::modulo({-3e-310, 4e-310}), std::hypot(3e-310, 4e-310));
}

TEST(Complejo, ElArgumentoEsElDeLaBibliotecaYExactoEnLosEjes) {
    for (const Complejo& z : puntos()) {
        const double a = cadena::argumento(z), b = std::atan2(z.imag(), z.real());
        EXPECT_LE(separacion(a, b), 2.0) << z << ": " << a << " for " << b;
        // separacion takes -0 and +0 as equal, so the sign has to be checked by itself.
        EXPECT_EQ(std::signbit(a), std::signbit(b)) << z;
    }
    const double pi = std::numbers::pi, sub = std::numeric_limits<double>::denorm_min();
    const struct {
        Complejo z;
        double radianes, grados;
    } ejes[] = {
        {{2.0, 0.0}, 0.0, 0.0},        {{0.0, 5.0}, pi / 2.0, 90.0}, {{-1e300, 0.0}, pi, 180.0},
        {{-1.0, -0.0}, -pi, 180.0},    {{0.0, -sub}, -pi / 2.0, -90.0}, {{7.0, 7.0}, pi / 4.0, 45.0},
        {{-sub, sub}, 3.0 * pi / 4.0, 135.0}, {{DBL_MAX, -DBL_MAX}, -pi / 4.0, -45.0},
    };
    // On the axes and diagonals the angle must be exact, with no tolerance. The sign of a zero
    // imaginary part chooses the side of the cut: (-1, -0) gives -180 degrees, not 180.
    for (const auto& e : ejes) {
        EXPECT_EQ(cadena::argumento(e.z), e.radianes) << e.z;
        EXPECT_EQ(cadena::grados(e.z), e.grados) << e.z;
    }
    EXPECT_EQ(cadena::grados({0.0, 0.0}), 0.0);
    // atan2 would give -pi for two negative zeros; grados gives 0 at the origin whatever the
    // signs.
    EXPECT_EQ(cadena::grados({-0.0, -0.0}), 0.0);
}

TEST(Complejo, ElCocienteEsElDeLaBiblioteca) {
    const auto z = puntos();
    std::mt19937_64 azar(7);
    std::uniform_int_distribution<std::size_t> indice(0, z.size() - 1);
    const auto probar = [](Complejo x, Complejo y) {
        if (y == 0.0) return;
        const Complejo referencia = x / y;
        // Where the reference overflows or comes within a factor of 4 of doing so it is no use as
        // a measure; such quotients are covered by the fixed values below.
        if (!std::isfinite(std::abs(referencia)) || std::abs(referencia) > DBL_MAX / 4.0) return;
        cerca(cadena::cociente(x, y), referencia, 4.0, x, y);
    };
    for (double a : partes())
        for (double b : partes())
            for (const Complejo& y : {Complejo(a, b), Complejo(b, 3.0), Complejo(1e-300, a)}) probar({a, -b}, y);
    for (int i = 0; i < 200000; ++i) probar(z[indice(azar)], z[indice(azar)]);
    // (-5 + 10i)(3 - 4i) / 25 = (25 + 50i) / 25, so the result is exact.
    EXPECT_EQ(cadena::cociente({-5.0, 10.0}, {3.0, 4.0}), Complejo(1.0, 2.0));
    EXPECT_EQ(cadena::cociente({-5e300, 1e301}, {3e-300, 4e-300}).real(), std::numeric_limits<double>::infinity());
    // The squared modulus of the divisor would overflow, yet the quotient is exactly 1, so the
    // division has to scale its operands.
    EXPECT_EQ(cadena::cociente({DBL_MAX, DBL_MAX}, {DBL_MAX, DBL_MAX}), Complejo(1.0, 0.0));
    EXPECT_EQ(cadena::cociente({1.0, 0.0}, {0.0, 2.0}), Complejo(0.0, -0.5));
}

TEST(Complejo, LaRaizEsLaDeLaBibliotecaConSuCorte) {
    for (const Complejo& z : puntos()) {
        const Complejo a = cadena::raiz(z), b = std::sqrt(z);
        cerca(a, b, 2.0, z, z);
        // The root is the one with a real part that is not negative, not even -0, and its
        // imaginary part takes the sign of that of z.
        EXPECT_FALSE(std::signbit(a.real())) << z;
        EXPECT_EQ(std::signbit(a.imag()), std::signbit(b.imag())) << z;
    }
    // (3 + 4i) squared is 9 - 16 + 24i, that is -7 + 24i.
    EXPECT_EQ(cadena::raiz({-7.0, 24.0}), Complejo(3.0, 4.0));
    EXPECT_EQ(cadena::raiz({-7.0, -24.0}), Complejo(3.0, -4.0));
    // On the negative real axis the sign of the zero imaginary part alone decides between 2i and
    // -2i.
    EXPECT_EQ(cadena::raiz({-4.0, 0.0}), Complejo(0.0, 2.0));
    EXPECT_EQ(cadena::raiz({-4.0, -0.0}), Complejo(0.0, -2.0));
    EXPECT_EQ(cadena::raiz({DBL_MAX, 0.0}), Complejo(std::sqrt(DBL_MAX), 0.0));
}

}  // namespace
