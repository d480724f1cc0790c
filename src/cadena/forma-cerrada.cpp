// The closed form of the potentials of a uniform string with capacitances to earth only.
#include "cadena/forma-cerrada.h"

#include <cmath>

namespace cadena {

double potencial_uniforme(int n, double m, int k) {
    if (m == 0.0) return static_cast<double>(k) / static_cast<double>(n);
    // cosh a = 1 + m/2 is 1 + 2 sinh^2(a/2): a = 2 asinh(sqrt(m)/2) keeps the digits of a small m.
    const double a = 2.0 * std::asinh(std::sqrt(m) / 2.0);
    return std::exp(-(n - k) * a) * std::expm1(-2.0 * k * a) / std::expm1(-2.0 * n * a);
}

}  // namespace cadena
