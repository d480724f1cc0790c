// The partial grading ring: one equal capacitance added to the conductor from the K joints
// nearest it, chosen to relieve the most stressed insulator.
#pragma once

#include <optional>

#include "cadena/caso.h"

namespace cadena {

// The relative tolerance to which the capacitance of the ring is found.
inline constexpr double tolerancia_anillo_parcial = 1e-9;

struct AnilloParcial {
    double X = 0.0;     // the capacitance added at each of the K joints, in farads or per unit
    double peor = 0.0;  // the most stressed insulator's voltage with it, pu
};

// What makes K unusable for the case: outside 1..n-1 (the key "K", the study at fault).
std::optional<Defecto> comprobar_anillo_parcial(const Caso& caso, int K);

// The case with X added to CC(k) of the joints k = n-K..n-1.
Caso con_anillo_parcial(Caso caso, int K, double X);

// The X >= 0 that minimises the most stressed insulator's voltage. The worst voltage is
// continuous in X but not smooth where the worst insulator changes, so the bracket [0, X_max]
// is scanned first (X_max doubled from the largest capacitance of the case until the worst
// insulator lies below the ring's joints, where more X only adds to it), and the best interval
// of the scan is refined by golden section until it is narrower than tolerancia_anillo_parcial
// times X (or times 1e-6 X_max for an X near 0). When no X lowers the worst voltage by more
// than 1e-12 of it (the ring cannot relieve the string), X is exactly 0.
// Precondition: comprobar(caso) and comprobar_anillo_parcial(caso, K) find no fault.
// Throws Parado when the thread's parada is raised (parada.h), between two solves.
AnilloParcial disenar_anillo_parcial(const Caso& caso, int K);

}  // namespace cadena
