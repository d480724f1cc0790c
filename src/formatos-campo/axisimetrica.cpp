// The parts of a hung string that its axisymmetric model leaves out.
#include "formatos-campo/axisimetrica.h"

#include <fmt/format.h>

namespace formatos {

// Tells whether the note on left-out parts applies to a geometry and writes that note as wrapped
// text or as JSON. A single cross-arm, conductor or tower is enough for no note, so callers test
// the optional before they use either writer.
std::optional<Omision> omision_de(const Geometria& g) {
    const auto* discos = std::get_if<campo::CadenaDeDiscos>(&g.modelo);
    if (!discos || discos->cruceta || discos->conductor || discos->torre) return std::nullopt;
    return Omision{{"cruceta", "torre", "suelo", "conductor"},
                   "la cadena se resuelve sola, girando en torno a su eje, sin cruceta, torre, suelo ni conductor: su "
                   "reparto en el lado de linea sale mayor que el de la cadena colgada, cuyo conductor descarga esos "
                   "aisladores; para este, [cadena.cruceta] y [cadena.conductor]"};
}

// The note filled to 79 columns beside its label.
std::string texto_de_omision(const Omision& o) {
    std::string s, linea = fmt::format("{:<28}", "Modelo axisimetrico:");
    std::size_t desde = 0;
    bool primera = true;
    while (desde < o.nota.size()) {
        std::size_t fin = o.nota.find(' ', desde);
        if (fin == std::string::npos) fin = o.nota.size();
        const std::string palabra = o.nota.substr(desde, fin - desde);
        // The 1 is the space before the word. A line of 70 takes a word of 8 (79 in all) but sends
        // one of 9 to the next line.
        if (!primera && linea.size() + 1 + palabra.size() > 79) {
            s += linea + "\n";
            linea = std::string(28, ' ');
            primera = true;
        }
        linea += (primera ? "" : " ") + palabra;
        primera = false;
        // After the last word this passes the end, which stops the loop.
        desde = fin + 1;
    }
    return s + linea + "\n";
}

void json_de_omision(const Omision& o, ObjetoJson& objeto) { objeto["axisimetrica"] = ObjetoJson{{"omite", o.omite}, {"nota", o.nota}}; }

}  // namespace formatos
