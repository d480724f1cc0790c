// The solve of a string with leakage: complex admittances G(k) + j w C(k) per insulator and
// j w CT(k), j w CC(k) per inner joint, with w = 2 pi f.
#pragma once

#include <complex>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

// The complex potentials of joints 0..n relative to the conductor's (V(0) = 0, V(n) = 1), from
// the nodal equations of the inner joints k = 1..n-1,
//   (Y(k) + Y(k+1) + j w (CT(k) + CC(k))) V(k) - Y(k) V(k-1) - Y(k+1) V(k+1) = j w CC(k),
// Y(k) = G(k) + j w C(k), solved as a tridiagonal system with partial pivoting in O(n); a
// network with couplings beyond neighbours adds j w c(i, j) between those joints and is solved
// densely (red.h).
// Precondition: comprobar(caso) finds no fault and caso.G holds n values.
std::vector<std::complex<double>> potenciales_con_fuga(const Caso& caso);

// The tridiagonal system A x = b solved in place by Gaussian elimination with partial pivoting
// (row interchanges), n = d.size() >= 1: dl (n - 1) below the diagonal, d (n) on it, du (n - 1)
// above it; b (n) is replaced by x. dl, d and du are overwritten. False when a pivot is zero
// (A singular), with b then unspecified.
bool resolver_tridiagonal(std::vector<std::complex<double>>& dl, std::vector<std::complex<double>>& d,
                          std::vector<std::complex<double>>& du, std::vector<std::complex<double>>& b);

}  // namespace cadena
