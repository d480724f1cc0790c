// Numbers as the formats write and read them: the shortest text that reads back as the same
// double, and the number that a whole text spells.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cadena/texto.h"

namespace formatos {

// The shortest digits that read back as the same double, in fixed notation for decimal
// exponents from -4 to 15 and in the exponent form outside them ("0.0001", "100000", "1e+16",
// "1e-05"); cadena::texto_corto, of the engine's messages, takes whichever form is shorter.
std::string corto(double x);

// The number that the whole text spells (cadena::numero_de).
using cadena::numero_de;

}  // namespace formatos
