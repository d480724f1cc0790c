// Numbers as the formats write and read them: the shortest text that reads back as the same
// double, and the number that a whole text spells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cadena/texto.h"

namespace formatos {

// The shortest text that reads back as the same double, in fixed notation while that is no
// longer than the exponent form ("100000", "1e-12").
std::string corto(double x);

// The number that the whole text spells (cadena::numero_de).
using cadena::numero_de;

}  // namespace formatos
