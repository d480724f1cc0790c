// The engine's complex arithmetic, written with + - * / and the square root of doubles only, so
// that every build of the engine rounds each complex result to the same bits.
#pragma once

#include <cmath>
#include <complex>

namespace cadena {

using Complejo = std::complex<double>;

namespace detalle {

// atan(t) for 0 <= t <= 1, within about one unit in the last place: t is brought near one of
// four points c, where atan(c) is kept as a sum of two doubles, and the rest is an odd
// polynomial in the reduced value.
inline double atan_unidad(double t) {
    static constexpr double alto[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                      9.82793723247329054082e-01};
    static constexpr double bajo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                      1.39033110312309984516e-17};
    static constexpr double a[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                                   1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                                   9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                                   6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                                   4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                                   1.62858201153657823623e-02};
    int i = -1;
    if (t >= 0.4375) {
        if (t < 0.6875) {
            i = 0;
            t = (2.0 * t - 1.0) / (2.0 + t);
        } else if (t < 1.0) {
            i = 1;
            t = (t - 1.0) / (t + 1.0);
        } else {
            return alto[1] + bajo[1];
        }
    }
    if (t < 1e-9 && i < 0) return t;
    const double z = t * t, w = z * z;
    const double s1 = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const double s2 = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    if (i < 0) return t - t * (s1 + s2);
    return alto[i] - ((t * (s1 + s2) - bajo[i]) - t);
}

}  // namespace detalle

// x / y for y not 0, by the quotient of the smaller part of y by the larger, with x and y first
// scaled each by a power of two (exact) so that nothing between underflows or overflows; only
// the last scaling, of a quotient that is itself below the smallest normal double, rounds twice.
inline Complejo cociente(Complejo x, Complejo y) {
    const double mayor_x = std::fmax(std::fabs(x.real()), std::fabs(x.imag()));
    const int k = mayor_x == 0.0 || std::isinf(mayor_x) ? 0 : std::ilogb(mayor_x);
    const int e = std::ilogb(std::fmax(std::fabs(y.real()), std::fabs(y.imag())));
    const double a = std::ldexp(x.real(), -k), b = std::ldexp(x.imag(), -k);
    const double c = std::ldexp(y.real(), -e), d = std::ldexp(y.imag(), -e);
    double re, im;
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        re = (a + b * r) / den;
        im = (b - a * r) / den;
    } else {
        const double r = c / d, den = c * r + d;
        re = (a * r + b) / den;
        im = (b * r - a) / den;
    }
    return {std::ldexp(re, k - e), std::ldexp(im, k - e)};
}

inline double cociente(double x, double y) { return x / y; }

// |z| without overflow or underflow of the squares: both parts are scaled by the power of two of
// the larger first.
inline double modulo(Complejo z) {
    const double x = std::fabs(z.real()), y = std::fabs(z.imag());
    const double mayor = std::fmax(x, y);
    if (mayor == 0.0 || std::isinf(mayor)) return mayor;
    const int e = std::ilogb(mayor);
    const double u = std::ldexp(x, -e), v = std::ldexp(y, -e);
    return std::ldexp(std::sqrt(u * u + v * v), e);
}

// The argument of z in radians, in [-pi, pi]: exact 0, +-pi/2 and +-pi on the axes, with the sign
// of a zero imaginary part kept (-pi for a negative real part and an imaginary part of -0).
inline double argumento(Complejo z) {
    constexpr double pi = 3.14159265358979311600e+00, pi_bajo = 1.2246467991473531772e-16;
    constexpr double medio_pi = 1.57079632679489655800e+00, medio_pi_bajo = 6.12323399573676603587e-17;
    const double x = z.real(), y = z.imag();
    const double ax = std::fabs(x), ay = std::fabs(y);
    double a;
    if (ay == 0.0) {
        a = std::signbit(x) ? pi : 0.0;
    } else if (ax == 0.0) {
        a = medio_pi;
    } else if (ay <= ax) {
        // Subtle: the quotient is formed at one scale so that it neither overflows nor underflows.
        const int e = std::ilogb(ax);
        const double t = std::ldexp(ay, -e) / std::ldexp(ax, -e);
        const double base = detalle::atan_unidad(t);
        a = x > 0.0 ? base : (pi - base) + pi_bajo;
    } else {
        const int e = std::ilogb(ay);
        const double t = std::ldexp(ax, -e) / std::ldexp(ay, -e);
        const double base = detalle::atan_unidad(t);
        a = x > 0.0 ? (medio_pi - base) + medio_pi_bajo : (medio_pi + base) + medio_pi_bajo;
    }
    return std::signbit(y) ? -a : a;
}

// The argument of z in degrees, in (-180, 180]; 0 for z = 0.
inline double grados(Complejo z) {
    if (z == 0.0) return 0.0;
    const double g = argumento(z) * 180.0 / 3.14159265358979311600e+00;
    return g <= -180.0 ? 180.0 : g;
}

// The square root of z with a real part not negative and the sign of the imaginary part of z;
// z is scaled by an even power of two (exact) so that |z| + |Re z| neither overflows nor
// underflows.
inline Complejo raiz(Complejo z) {
    const double x = z.real(), y = z.imag();
    if (x == 0.0 && y == 0.0) return {0.0, y};
    int e = std::ilogb(std::fmax(std::fabs(x), std::fabs(y)));
    e -= e % 2 != 0 ? 1 : 0;
    const double u = std::ldexp(x, -e), v = std::ldexp(y, -e);
    const double t = std::sqrt((std::fabs(u) + modulo({u, v})) / 2.0);
    const int mitad = e / 2;
    if (u >= 0.0) return {std::ldexp(t, mitad), std::ldexp(v / (2.0 * t), mitad)};
    return {std::ldexp(std::fabs(v) / (2.0 * t), mitad), std::ldexp(std::copysign(t, v), mitad)};
}

inline double raiz(double x) { return std::sqrt(x); }

}  // namespace cadena
