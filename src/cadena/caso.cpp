// The units of a case and the check of its values.
#include "cadena/caso.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace cadena {
namespace {

struct NombreDeUnidad {
    Unidad unidad;
    std::string_view nombre;
    double factor;
    double inverso;  // 1 / factor, held exactly, so that a value turned back keeps its digits
};

constexpr std::array<NombreDeUnidad, 5> unidades{{
    {Unidad::pF, "pF", 1e-12, 1e12},
    {Unidad::nF, "nF", 1e-9, 1e9},
    {Unidad::uF, "uF", 1e-6, 1e6},
    {Unidad::F, "F", 1.0, 1.0},
    {Unidad::pu, "pu", 1.0, 1.0},
}};

// The shortest text that reads back as the value.
std::string texto_de(double x) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

std::optional<Defecto> comprobar_lista(const std::string& clave, const std::vector<double>& valores,
                                       std::size_t esperados, bool cero_admitido) {
    if (valores.size() != esperados) {
        return Defecto{clave, std::nullopt,
                       "debe tener " + std::to_string(esperados) + " valores, no " +
                           std::to_string(valores.size())};
    }
    for (std::size_t i = 0; i < valores.size(); ++i) {
        const double v = valores[i];
        if (!std::isfinite(v)) return Defecto{clave, i, "debe ser un numero finito"};
        if (v < 0.0 || (!cero_admitido && v == 0.0)) {
            return Defecto{clave, i,
                           std::string(cero_admitido ? "no puede ser negativo"
                                                     : "debe ser mayor que 0") +
                               ", no " + texto_de(v)};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string quien(const Defecto& defecto) {
    if (!defecto.elemento) return defecto.clave;
    return defecto.clave + "(" + std::to_string(*defecto.elemento + 1) + ")";
}

double factor(Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return u.factor;
    }
    return 1.0;
}

double en_unidad(double capacitancia, Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return capacitancia * u.inverso;
    }
    return capacitancia;
}

std::string_view nombre(Unidad unidad) {
    for (const auto& u : unidades) {
        if (u.unidad == unidad) return u.nombre;
    }
    return "";
}

std::optional<Unidad> unidad_de(std::string_view texto) {
    for (const auto& u : unidades) {
        if (u.nombre == texto) return u.unidad;
    }
    return std::nullopt;
}

std::optional<Defecto> comprobar(const Caso& caso) {
    const std::size_t n = caso.C.size();
    if (n < 1 || n > static_cast<std::size_t>(aisladores_max)) {
        return Defecto{"aisladores", std::nullopt,
                       "debe estar entre 1 y " + std::to_string(aisladores_max) +
                           ", no " + std::to_string(n)};
    }
    if (auto d = comprobar_lista("C", caso.C, n, false)) return d;
    if (caso.m && (!std::isfinite(*caso.m) || *caso.m < 0.0)) {
        return Defecto{"m", std::nullopt,
                       std::isfinite(*caso.m) ? "no puede ser negativo, no " + texto_de(*caso.m)
                                              : "debe ser un numero finito"};
    }
    if (auto d = comprobar_lista("CT", caso.CT, n - 1, true)) return d;
    if (auto d = comprobar_lista("CC", caso.CC, n - 1, true)) return d;
    if (!caso.G.empty()) {
        if (caso.unidad == Unidad::pu) {
            return Defecto{"G", std::nullopt, "no puede darse con la unidad pu: la fuga necesita capacitancias en faradios"};
        }
        if (auto d = comprobar_lista("G", caso.G, n, true)) return d;
    }
    if (!(std::isfinite(caso.frecuencia_hz) && caso.frecuencia_hz > 0.0)) {
        return Defecto{"frecuencia_hz", std::nullopt, "debe ser un numero mayor que 0"};
    }
    if (caso.tension_kv && !(std::isfinite(*caso.tension_kv) && *caso.tension_kv > 0.0)) {
        return Defecto{"tension_kv", std::nullopt,
                       std::isfinite(*caso.tension_kv)
                           ? "debe ser mayor que 0 kV, no " + texto_de(*caso.tension_kv)
                           : "debe ser un numero finito"};
    }
    return std::nullopt;
}

Caso en_faradios(Caso caso) {
    const double f = factor(caso.unidad);
    for (auto* lista : {&caso.C, &caso.CT, &caso.CC}) {
        for (double& v : *lista) v *= f;
    }
    for (double& g : caso.G) g *= 1e-6;
    return caso;
}

Caso con_CC(Caso caso, std::vector<double> CC) {
    caso.CC = std::move(CC);
    return caso;
}

}  // namespace cadena
