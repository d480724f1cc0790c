// The network of a string's field solve as a case of the string engine: its case file and the
// computed case of the field's share.
#pragma once

#include <string>

#include "estudios/resultado.h"
#include "formatos-campo/resolucion.h"

namespace formatos {

// The share of the string's field solve as a computed case of the string engine, for its
// writers: the network case (with the geometry's title), the voltages and potentials from the
// field directly, and their analysis.
estudios::Resultado reparto_directo(const Geometria& geometria, const campo::ResultadoCadena& de_cadena);

// The string's network as a case file that plovek-estudio and the module read: a comment naming
// the geometry and its mesh, then the network case with the geometry's title, every coupling in
// pF. Precondition: resolucion.de_cadena is not null.
std::string caso_de_red(const Resolucion& resolucion);

}  // namespace formatos
