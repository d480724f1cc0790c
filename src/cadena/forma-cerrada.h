// The potentials of a uniform string with capacitances to earth only, in closed form.
#pragma once

namespace cadena {

// X(k) = sinh(k a) / sinh(n a) with cosh a = 1 + m/2, m = CT/C, for joint k = 0..n, evaluated as
// e^-(n-k)a (1 - e^-2ka) / (1 - e^-2na), which does not overflow for large n. k/n when m = 0.
double potencial_uniforme(int n, double m, int k);

}  // namespace cadena
