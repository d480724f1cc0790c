// The section of a field solve as a drawing.
#pragma once

#include <string>

#include "formatos-campo/resolucion.h"

namespace formatos {

// The geometry cut by the plane y = 0 (that of a string's axis and its conductor; the section
// itself, mirrored, for an axisymmetric scene) with the equipotentials every 5 % of the largest
// conductor potential and, for a string, each insulator labelled with its share: a
// self-contained SVG document. Needs the solved field (campo::Opciones::con_campo).
std::string svg_de_seccion(const Resolucion& resolucion);

}  // namespace formatos
