// The text report of a field solve, for a reader.
#pragma once

#include <string>

#include "formatos-campo/resolucion.h"

namespace formatos {

// For a scene: its title, conductors and mesh, the Maxwell matrix (pF), each conductor's
// potential, charge and largest surface field with where it is, and the named parts' fields.
// For a string: the share from the field as plovek-estudio shows a case, the mesh, the network
// of partial capacitances, the ladder of neighbours with its distance from the direct share, and
// the largest fields of its parts at the crest of the tension.
std::string texto_de_campo(const Resolucion& resolucion);

// `x` with `decimales` decimals, never shown as "-0.000": the field's reports' fixed numbers.
std::string fijo(double x, int decimales);

}  // namespace formatos
