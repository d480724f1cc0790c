// The fit of a string to the voltages measured on its insulators: m (and CC) by least squares,
// with the zero-value insulators found and modelled short-circuited.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cadena/caso.h"

namespace cadena {

struct OpcionesDeAjuste {
    bool ajustar_CC = false;  // fit one CC of every inner joint too
    double tolerancia = 30.0;  // percent below the model that makes an insulator a suspect
};

struct Ajuste {
    double m = 0.0;
    std::optional<double> CC;      // farads or per unit as the case, when fitted
    double residuo = 0.0;          // root mean square of measured minus model over the kept ones
    std::vector<int> sospechosos;  // the suspects, in the order found
};

// What keeps the case from being fitted to `medidas` (in kV with a tension, else in pu): fewer
// than two insulators more than the parameters (the key "aisladores", the case at fault), a
// tolerance outside 0 to 100 ("tolerancia", the study), or what comprobar_medidas finds. The
// reason is whole, as in "medidas debe tener 9 valores, no 2".
std::optional<Defecto> comprobar_ajuste(const Caso& caso, std::span<const double> medidas,
                                        const OpcionesDeAjuste& opciones);

// What keeps `medidas` from being the insulator voltages of the case, in kV when it has a
// tension and in per unit otherwise: not n values ("medidas"), one that is not a finite number
// of at least 0 ("medidas" and that element), all of them 0, a sum too large for a double, or a
// sum outside 0.5 to 2 times the tension (1 pu without one), as when they are in another unit,
// which the reason names when it can tell. The reason is whole; the measurements are at fault.
std::optional<Defecto> comprobar_medidas(const Caso& caso, std::span<const double> medidas);

// The case with the fit's parameters: CT(k) = m C(k) at every inner joint, and every CC(k) the
// fitted CC when there is one.
Caso con_ajuste(Caso caso, const Ajuste& ajuste);

// Fits m >= 0 (and CC >= 0) to `medidas`, the n measured insulator voltages in a unit of which
// `unidad` is one per unit of the conductor (its tension in kV, or 1): least squares over the
// insulators kept, by Levenberg-Marquardt from the best point of a coarse grid. Then, one at a
// time, the kept insulator whose measured voltage is lowest against the model's, when it is more
// than the tolerance below it, becomes a suspect: modelled short-circuited, left out, and the fit
// made again. No suspect is taken that would leave fewer than two insulators more than the
// parameters. The residuo is in the unit of the measurements.
// Precondition: comprobar(caso) and comprobar_ajuste find no fault.
// Throws Parado when the thread's parada is raised (parada.h), between two solves.
Ajuste ajustar(const Caso& caso, std::span<const double> medidas, double unidad, const OpcionesDeAjuste& opciones);

}  // namespace cadena
