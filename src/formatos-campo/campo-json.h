// The JSON object of a field solve.
#pragma once

#include <string>

#include "formatos-campo/resolucion.h"
#include "formatos/json.h"

namespace formatos {

// One JSON object on one line (ended by LF), numbers in the shortest form that reads back as the
// same double: titulo, conductores, maxwell_pF, potencial_kv, carga_nC, campo_max_kv_cm and
// campo_max_donde_mm (by conductor, the air side), campo_a ("cresta"), partes (by name:
// conductor, kv_cm and donde_mm on the air side, dielectrico_kv_cm and dielectrico_donde_mm
// where it touches a dielectric, campo_a), malla; for a
// string the keys of a computed case for the direct share come first (its titulo among them),
// and acoplamientos ([i, j, pF]) and escalera (C, CT, CC, tension_pu, desviacion_puntos) last.
std::string json_de_campo(const Resolucion& resolucion);

// The object `partes` of that JSON, with each part's margin, and into `de_corona` the key
// `corona` beside it (none for a solve without parts).
ObjetoJson json_de_partes(const Resolucion& resolucion, ObjetoJson& de_corona);

// The object `error_estimado` of that JSON.
ObjetoJson json_de_error(const campo::ErrorEstimado& error);

}  // namespace formatos
