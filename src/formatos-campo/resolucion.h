// What a field solve gives the writers of plovek-campo's outputs, and the form of such a writer.
#pragma once

#include <optional>
#include <string>

#include "campo/cadena.h"
#include "campo/campo.h"
#include "formatos-campo/geometria.h"

namespace formatos {

// What the corona margin is asked: a fixed limit of the field (kV/cm, crest) that replaces the
// onset, and the margin below which a part is marked.
struct OpcionesCorona {
    std::optional<double> limite_campo_kv_cm{};
    double margen = 1;
};

// The geometry read, the solve of its scene and, for a string, what that solve says of the
// string (its `campo` is the scene's solve); what the corona margin is asked.
struct Resolucion {
    const Geometria& geometria;
    const campo::Resultado& campo;
    const campo::ResultadoCadena* de_cadena = nullptr;
    OpcionesCorona corona{};
};

// A writer of one output: its whole text.
using EscritorDeCampo = std::string (*)(const Resolucion& resolucion);

}  // namespace formatos
