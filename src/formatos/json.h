// The JSON object of a computed case, for the writers that add keys of their own to it, and the
// one line of JSON that every writer of objects makes.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "estudios/resultado.h"

namespace formatos {

using ObjetoJson = nlohmann::ordered_json;

// The object of one computed case, its keys in the order json_lines writes them (see
// escritores.h); with `resumen` the per-insulator and per-joint arrays left out.
ObjetoJson objeto_json(const estudios::Resultado& resultado, bool resumen = false);

// The object on one line ended by LF, every real number in the shortest form that reads back as
// the same double, and text that is not UTF-8 replaced, not refused.
std::string linea_json(const ObjetoJson& objeto);

}  // namespace formatos
