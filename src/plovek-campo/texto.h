// The text report of plovek-campo: what a field solve gives, for a reader.
#pragma once

#include <string>

#include "formatos/geometria.h"

namespace plovek_campo {

// For a scene: its title, conductors and mesh, the Maxwell matrix (pF), each conductor's
// potential, charge and largest surface field with where it is, and the named parts' fields.
// For a string (cadena not null): the share from the field as plovek-estudio shows a case, the
// mesh, the network of partial capacitances, the ladder of neighbours with its distance from
// the direct share, and the largest fields of its parts at the crest of the tension.
std::string texto_de_campo(const formatos::Geometria& geometria, const campo::Resultado& resultado,
                           const campo::ResultadoCadena* cadena, campo::Malla malla);

}  // namespace plovek_campo
