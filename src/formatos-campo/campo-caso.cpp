// The network of a string's field solve as a case of the string engine: the case file that
// plovek-estudio and the module read, and the computed case of the direct share.
#include "formatos-campo/campo-caso.h"

#include <fmt/format.h>

#include "cadena/analisis.h"
#include "formatos/caso-toml.h"

namespace formatos {
namespace {

// The network case of the solve with the geometry's title, in pF as the field gives it.
cadena::Caso titulada(const Geometria& geometria, const campo::ResultadoCadena& de_cadena) {
    cadena::Caso caso = de_cadena.red;
    caso.titulo = geometria.titulo;
    return caso;
}

}  // namespace

estudios::Resultado reparto_directo(const Geometria& geometria, const campo::ResultadoCadena& de_cadena) {
    estudios::Resultado r;
    r.caso = cadena::en_faradios(titulada(geometria, de_cadena));
    r.solucion = de_cadena.reparto;
    r.analisis = cadena::analizar(r.solucion);
    return r;
}

std::string caso_de_red(const Resolucion& resolucion) {
    const campo::DatosMalla& m = resolucion.campo.malla;
    std::string nombre = resolucion.geometria.archivo;
    for (char& ch : nombre) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    }
    std::string s = "# La red de capacitancias parciales de la cadena de " + nombre + ", calculada por plovek-campo\n";
    const std::string refinada = m.refinamiento == 1 ? "" : fmt::format(" refinada x{:.3g}", m.refinamiento);
    s += "# en la malla " + std::string(campo::nombre_de_malla(m.finura)) + refinada + " de " + std::to_string(m.nodos) + " nodos y " +
         std::to_string(m.elementos) + " elementos de orden " + std::to_string(m.orden) + ".\n";
    const campo::ResultadoCadena& de_cadena = *resolucion.de_cadena;
    return s + toml_de_caso(titulada(resolucion.geometria, de_cadena), de_cadena.acoplamientos);
}

}  // namespace formatos
