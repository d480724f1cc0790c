// The making of a case from the values of the command's options.
#include "formatos/caso-opciones.h"

#include <charconv>

#include "formatos/numeros.h"

namespace formatos {

using orden::ErrorDeUso;

// Only the form of the numbers is checked here; the rules of the case are left to caso_de, whose
// refusal is passed on as a usage error.
std::variant<cadena::Caso, ErrorDeUso> caso_de_opciones(const OpcionesDeCaso& o, Procedencia procedencia,
                                                        bool admite_sin_aisladores) {
    Descripcion d;
    d.procedencia = procedencia;
    d.admite_sin_aisladores = admite_sin_aisladores;
    const auto nombre = [&](std::string_view clave) {
        // The result is dereferenced untested, so `clave` must be a key that clave_de knows.
        const std::string_view opcion = clave_de(clave)->opcion;
        // Drops the two dashes, so "--titulo" would be shown as "titulo".
        return std::string(procedencia == Procedencia::campos ? opcion.substr(2) : opcion);
    };
    if (o.aisladores) {
        const std::string& t = *o.aisladores;
        long long n = 0;
        const auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), n);
        // The whole text must be consumed: "12x", an empty text and a number too large for long
        // long are all refused.
        if (t.empty() || error != std::errc{} || fin != t.data() + t.size()) {
            return ErrorDeUso{nombre("aisladores"), "espera un numero entero, no \"" + t + "\""};
        }
        d["aisladores"].dato = n;
    }
    // The order of this list decides which bad number is reported first. The pairs hold
    // references, so the texts are not copied.
    const std::pair<const char*, const std::optional<std::string>&> numeros[] = {
        {"C", o.C}, {"CT", o.CT}, {"m", o.m}, {"CC", o.CC}, {"G", o.G}, {"frecuencia_hz", o.frecuencia_hz}};
    for (const auto& [clave, texto] : numeros) {
        if (!texto) continue;
        const auto x = numero_de(*texto);
        if (!x) return ErrorDeUso{nombre(clave), "espera un numero, no \"" + *texto + "\""};
        d[clave].dato = *x;
    }
    if (o.unidad) d["unidad"].dato = *o.unidad;
    if (o.titulo) d["titulo"].dato = *o.titulo;
    auto caso = caso_de(d);
    if (auto* n = std::get_if<Negativa>(&caso)) return ErrorDeUso{n->nombre, n->texto};
    return std::get<cadena::Caso>(std::move(caso));
}

}  // namespace formatos
