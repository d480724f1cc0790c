// The potentials of a uniform string with capacitances to earth only, in closed form: the
// reference the engine's solves are held to.
#pragma once

#include <cmath>

namespace referencia {

// X(k) = sinh(k a) / sinh(n a) with cosh a = 1 + m/2, m = CT/C, for joint k = 0..n, evaluated as
// e^-(n-k)a (1 - e^-2ka) / (1 - e^-2na), which does not overflow for large n. k/n when m = 0.
inline double potencial_uniforme(int n, double m, int k) {
    if (m == 0.0) return static_cast<double>(k) / static_cast<double>(n);
    // cosh a = 1 + m/2 is 1 + 2 sinh^2(a/2): a = 2 asinh(sqrt(m)/2) keeps the digits of a small m.
    const double a = 2.0 * std::asinh(std::sqrt(m) / 2.0);
    return std::exp(-(n - k) * a) * std::expm1(-2.0 * k * a) / std::expm1(-2.0 * n * a);
}

}  // namespace referencia
