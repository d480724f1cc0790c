// What a field solve gives the writers of plovek-campo's outputs, and the form of such a writer.
#pragma once

#include <string>

#include "campo/cadena.h"
#include "campo/campo.h"
#include "formatos-campo/geometria.h"

namespace formatos {

// The geometry read, the solve of its scene and, for a string, what that solve says of the
// string (its `campo` is the scene's solve).
struct Resolucion {
    const Geometria& geometria;
    const campo::Resultado& campo;
    const campo::ResultadoCadena* de_cadena = nullptr;
};

// A writer of one output: its whole text.
using EscritorDeCampo = std::string (*)(const Resolucion& resolucion);

}  // namespace formatos
