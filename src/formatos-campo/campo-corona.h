// The corona margin of a solve as the outputs show it: the tension it is taken at, the air, and
// each part's margin, in the text report and in the JSON object.
#pragma once

#include <optional>
#include <string>

#include "campo/corona.h"
#include "formatos-campo/resolucion.h"
#include "formatos/json.h"

namespace formatos {

// The margins of a solve's parts. For a string, at the highest voltage for equipment: the
// geometry's tension_max_linea_kv, or that of the standard series for the string's tension
// (campo::tension_max_de_equipo); the conductor's part is stranded. For a scene, at its
// potentials as given. `motivo` says why there are none (a string whose tension is not known).
struct CoronaDeSolucion {
    std::optional<campo::Corona> corona;
    std::optional<double> tension_max_linea_kv;
    std::string motivo;
};

CoronaDeSolucion corona_de(const Resolucion& resolucion);

// The text report's block of the margins, from its blank line on.
std::string texto_de_corona(const Resolucion& resolucion, const CoronaDeSolucion& corona);

// Each part's margin into the object of `partes` (by name): `margen` (null where there is none)
// and `corona` (ley, radio_mm, rugosidad, campo_kv_cm at the margin's tension, inicio_kv_cm);
// and the object `corona` of the whole: tension_max_linea_kv (for a string), densidad_relativa,
// altitud_m, temperatura_c, rugosidad, rugosidad_conductor, limite_kv_cm (when given),
// margen_pedido, margen_min, bajo_el_margen (the parts' names), campo_a; or only `motivo`.
void json_de_corona(const Resolucion& resolucion, const CoronaDeSolucion& corona, ObjetoJson& partes, ObjetoJson& objeto);

}  // namespace formatos
