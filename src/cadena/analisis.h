// What a solution tells an engineer at a glance: the string efficiency and the most and least
// stressed insulator.
#pragma once

#include <span>

#include "cadena/resolver.h"

namespace cadena {

struct Aislador {
    int aislador = 0;        // numbered from 1 at the earthed end
    double tension_pu = 0.0;
};

// Insulator voltages within this much of an extreme, relative to it, are equal to it.
inline constexpr double empate = 1e-12;

struct Analisis {
    // The insulator of the largest and of the smallest voltage; on a tie (see empate) the one
    // nearest earth, with its own voltage.
    Aislador mas_solicitado, menos_solicitado;
    // 1 / (n x the largest insulator voltage), a fraction.
    double eficiencia = 0.0;
};

// The least stressed insulator is sought among those not in `fallados` (short-circuited, see
// fallado.h); the efficiency counts every insulator of the string as built.
// Precondition: the solution has at least one insulator not in `fallados`.
Analisis analizar(const Solucion& solucion, std::span<const int> fallados = {});

}  // namespace cadena
