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

struct Analisis {
    // The largest and the smallest insulator voltage; on a tie the insulator nearest earth.
    Aislador mas_solicitado, menos_solicitado;
    // 1 / (n x the largest insulator voltage), a fraction.
    double eficiencia = 0.0;
};

// The least stressed insulator is sought among those not in `fallados` (short-circuited, see
// fallado.h); the efficiency counts every insulator of the string as built.
// Precondition: the solution has at least one insulator not in `fallados`.
Analisis analizar(const Solucion& solucion, std::span<const int> fallados = {});

}  // namespace cadena
