// The making of a case from the values of the command's options.
#include "formatos/caso-opciones.h"

#include <charconv>

#include "formatos/numeros.h"

namespace formatos {
namespace {

std::string opcion_de(const std::string& clave) {
    if (clave == "tension_kv") return "--kv";
    if (clave == "frecuencia_hz") return "--frecuencia-hz";
    return "--" + clave;
}

}  // namespace

std::variant<cadena::Caso, ErrorDeUso> caso_de_opciones(const OpcionesDeCaso& o) {
    if (!o.aisladores) return ErrorDeUso{"--aisladores", "falta el numero de aisladores"};
    if (!o.C) return ErrorDeUso{"--C", "falta la capacitancia de cada aislador"};
    if (o.CT && o.m) return ErrorDeUso{"--m", "--m y --CT no pueden darse a la vez: m es CT/C"};
    if (!o.CT && !o.m) return ErrorDeUso{"--CT", "falta --CT (o --m)"};

    cadena::Caso caso;
    caso.titulo = o.titulo.value_or("caso");
    if (o.unidad) {
        const auto unidad = cadena::unidad_de(*o.unidad);
        if (!unidad) {
            return ErrorDeUso{"--unidad", "debe ser pF, nF, uF, F o pu, no \"" + *o.unidad + "\""};
        }
        caso.unidad = *unidad;
    }
    long long n = 0;
    {
        const std::string& t = *o.aisladores;
        const auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (t.empty() || error != std::errc{} || fin != t.data() + t.size()) {
            return ErrorDeUso{"--aisladores", "espera un numero entero, no \"" + t + "\""};
        }
        if (n < 1 || n > cadena::aisladores_max) {
            return ErrorDeUso{"--aisladores", "debe estar entre 1 y " +
                                                  std::to_string(cadena::aisladores_max) + ", no " + t};
        }
    }
    struct Valor {
        const char* opcion;
        const std::optional<std::string>& texto;
        double valor = 0.0;
    };
    Valor valores[] = {{"--C", o.C},   {"--CT", o.CT}, {"--m", o.m},
                       {"--CC", o.CC}, {"--G", o.G},   {"--frecuencia-hz", o.frecuencia_hz}};
    for (Valor& v : valores) {
        if (!v.texto) continue;
        const auto x = numero_de(*v.texto);
        if (!x) return ErrorDeUso{v.opcion, "espera un numero, no \"" + *v.texto + "\""};
        v.valor = *x;
    }
    const auto inner = static_cast<std::size_t>(n - 1);
    caso.C.assign(static_cast<std::size_t>(n), valores[0].valor);
    if (o.m) {
        caso.m = valores[2].valor;
        caso.CT.assign(inner, *caso.m * valores[0].valor);
    } else {
        caso.CT.assign(inner, valores[1].valor);
    }
    caso.CC.assign(inner, valores[3].valor);
    if (o.G) caso.G.assign(static_cast<std::size_t>(n), valores[4].valor);
    if (o.frecuencia_hz) caso.frecuencia_hz = valores[5].valor;
    if (const auto d = cadena::comprobar(caso)) {
        return ErrorDeUso{opcion_de(d->clave == "CT" && o.m ? "m" : d->clave), d->texto};
    }
    return cadena::en_faradios(std::move(caso));
}

}  // namespace formatos
