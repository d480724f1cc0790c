// The reader of a plovek data file: the case record and the node records, read as plovek reads
// them.
#pragma once

#include <string>
#include <string_view>

#include "formatos/rechazo.h"
#include "cadena/caso.h"

namespace formatos {

// Reads the data file `archivo` whose bytes are `texto` as one case in per unit titled with
// the file's name: CA is C of every insulator, N the number of insulators, CT and CC those of
// each inner joint. A value plovek cannot read, a file that ends before its last node record or
// a case the engine cannot take is refused with the line at fault.
Leido<cadena::Caso> leer_datos_plovek(std::string_view texto, const std::string& archivo);

}  // namespace formatos
