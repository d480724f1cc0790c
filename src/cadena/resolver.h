// The solve of a string: the potential of every joint and the voltage across every insulator,
// in per unit of the conductor's potential.
#pragma once

#include <complex>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

struct Solucion {
    std::vector<double> potencial;  // n + 1 values, joint 0 (earth, 0) to joint n (conductor, 1)
    std::vector<double> tension;    // n values, |V(k) - V(k-1)| of insulator k at [k - 1]
    // With leakage, the angle of V(k) - V(k-1) relative to the conductor's potential, in degrees
    // in (-180, 180], 0 for an insulator without voltage; empty without leakage. The potentials
    // are then the magnitudes of the complex ones.
    std::vector<double> fase;
};

// Solves the nodal equations of the inner joints k = 1..n-1,
//   (C(k) + C(k+1) + CT(k) + CC(k)) V(k) - C(k) V(k-1) - C(k+1) V(k+1) = CC(k),
// with V(0) = 0 and V(n) = 1, by elimination along the band in O(n) time and memory; a network
// with couplings beyond neighbours adds them to the equations and is solved densely (red.h).
// Precondition: comprobar(caso) finds no fault.
Solucion resolver(const Caso& caso);
// The same into s, whose storage is reused: a sweep solves case after case without allocating.
void resolver(const Caso& caso, Solucion& s);

// The solution of the joints' potentials V (pu, V[0] = 0 and V[n] = 1) into s: the voltages the
// differences' magnitudes, and with complex potentials (leakage) the potentials' magnitudes and
// the voltages' angles.
void solucion_de(const std::vector<double>& V, Solucion& s);
void solucion_de(const std::vector<std::complex<double>>& V, Solucion& s);

}  // namespace cadena
