// The case given on the command line: the values of the case's options as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cadena/caso.h"
#include "formatos/descripcion.h"
#include "orden/error-de-uso.h"

namespace formatos {

struct OpcionesDeCaso {
    std::optional<std::string> aisladores, C, CT, m, CC, G, frecuencia_hz, unidad, titulo;
};

// The case of the options: --aisladores and --C required, --CT or --m (not both), --CC 0 by
// default, --G (microsiemens, every insulator) none by default, --frecuencia-hz 50 by default,
// --unidad pF by default, titled "caso" unless --titulo. A value that is not a number
// or that the case cannot take names its option; with Procedencia::campos (the page's fields),
// the field, the option without its dashes. With `admite_sin_aisladores` (for a study that
// finds n) --aisladores may be left out: the case is then one without n.
std::variant<cadena::Caso, orden::ErrorDeUso> caso_de_opciones(const OpcionesDeCaso& opciones,
                                                               Procedencia procedencia = Procedencia::opciones,
                                                               bool admite_sin_aisladores = false);

}  // namespace formatos
